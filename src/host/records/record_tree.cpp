#include "host/records/record_tree.h"

#include <array>
#include <cmath>
#include <cstdio>
#include <set>

#include "strips/strips.h"
#include "platform/cp866.h"

namespace {
// The span of one folder of each level, in quarters of the workstation's
// samples (690 a second): 10 s, a minute, an hour, a day. Level 0 is one
// strip's step.
constexpr std::array<long long, 5> kSpan = {kFolderStep, 6900, 41400, 2484000, 59616000};
constexpr int kTopmost = 4;

// Folders of a level a signal of n strips needs (strips themselves at 0).
long long Units(long long strips, int level) {
  if (level == 0) return strips;
  return (strips - 1) * kFolderStep / kSpan[static_cast<std::size_t>(level)] + 1;
}

std::string FolderName(std::string_view label, std::set<std::string>& taken, std::size_t number) {
  // One of the twelve leads takes its short name, so that aVR, aVL and aVF
  // do not alias alike. Any other label is bytes: what is not whole UTF-8
  // becomes "_", as do a slash and control characters, so that the host
  // name is one the DOS view can alias.
  std::string name = LeadFolderName(label);
  const bool lead = !name.empty();
  for (std::size_t i = 0; !lead && i < label.size();) {
    const std::size_t from = i;
    const char32_t c = cp866::NextUtf8(label, i);
    const bool whole = static_cast<unsigned char>(label[from]) < 0xF8 &&
                       (c != 0xFFFD || label.substr(from, i - from) == "\xEF\xBF\xBD");
    if (!whole || c == '/' || c < 0x20 || c == 0x7F)
      name += '_';
    else
      name += label.substr(from, i - from);
  }
  while (!name.empty() && name.back() == ' ') name.pop_back();
  if (name.empty()) name = "SIGNAL";
  // A name that begins with a point would be hidden, or be "." or "..".
  if (name[0] == '.') name[0] = '_';
  if (taken.count(name)) name += "_" + std::to_string(number);
  taken.insert(name);
  return name;
}

std::string Printed(const char* format, long long a, long long b = 0, long long c = 0) {
  char buf[48];
  std::snprintf(buf, sizeof buf, format, a, b, c);
  return buf;
}

// An entry's name says where it starts: strips to the hundredth of a second
// within their hour, folders to their own unit.
std::string NodeName(int level, long long unit) {
  switch (level) {
    case 0: {
      long long hundredths = StripStart(unit) * 10 / 69, seconds = hundredths / 100;
      return Printed("%02lldM%02lldS%02lld.CAR", seconds / 60 % 60, seconds % 60, hundredths % 100);
    }
    case 1: return Printed("%02lldM%02lldS", unit / 6 % 60, unit % 6 * 10);
    case 2: return Printed("%02lldH%02lldM", unit / 60, unit % 60);
    case 3: return Printed("%02lldH", unit);
    default: return Printed("%02lldD", unit);
  }
}

// Children of a folder at level (1..kTopmost + 1) holding units [from, to].
void Children(int signal, int level, long long from, long long to,
              const std::function<void(std::string, bool, const TreeNode&)>& take) {
  for (long long u = from; u <= to; ++u) take(NodeName(level - 1, u), level - 1 > 0, TreeNode{signal, level - 1, u});
}
}  // namespace

RecordTree PlanRecordTree(const EcgRecord& record) {
  RecordTree tree;
  std::set<std::string> taken;
  for (std::size_t i = 0; i < record.signals.size(); ++i) {
    const EcgSignal& sig = record.signals[i];
    if (!GivesStrips(sig)) continue;
    SignalFolder f;
    f.signal = static_cast<int>(i);
    f.strips = (LastQuarter(sig) - (kStripSamples - 1) * kQuarters) / kFolderStep + 1;
    while (f.topLevel < kTopmost && Units(f.strips, f.topLevel) > kFolderEntries) ++f.topLevel;
    f.hostName = FolderName(sig.label, taken, i + 1);
    tree.signals.push_back(std::move(f));
  }
  if (tree.signals.size() == 1) tree.signals[0].hostName.clear();
  return tree;
}

void EachTreeChild(const RecordTree& tree, const TreeNode& node,
                   const std::function<void(std::string name, bool dir, const TreeNode& child)>& take) {
  if (node.signal < 0) {
    for (std::size_t i = 0; i < tree.signals.size(); ++i)
      take(tree.signals[i].hostName, true, TreeNode{static_cast<int>(i), tree.signals[i].topLevel + 1, 0});
    return;
  }
  const SignalFolder& s = tree.signals[static_cast<std::size_t>(node.signal)];
  if (node.level <= 0 || node.level > s.topLevel + 1) return;
  const long long last = Units(s.strips, node.level - 1) - 1;
  if (node.level == s.topLevel + 1) return Children(node.signal, node.level, 0, last, take);
  const long long span = kSpan[static_cast<std::size_t>(node.level)];
  const long long below = kSpan[static_cast<std::size_t>(node.level - 1)];
  // The units below whose start lies within this folder.
  auto firstStarting = [&](long long at) { return (at + below - 1) / below; };
  long long from = firstStarting(node.unit * span), to = std::min(last, firstStarting((node.unit + 1) * span) - 1);
  Children(node.signal, node.level, from, to, take);
}

std::optional<TreeNode> FindTreeNode(const RecordTree& tree, const std::vector<std::string>& parts) {
  std::optional<TreeNode> at;
  if (tree.signals.size() == 1 && tree.signals[0].hostName.empty())
    at = TreeNode{0, tree.signals[0].topLevel + 1, 0};
  else
    at = TreeNode{-1, 0, 0};
  for (const std::string& part : parts) {
    std::optional<TreeNode> next;
    EachTreeChild(tree, *at, [&](std::string name, bool, const TreeNode& child) {
      if (!next && name == part) next = child;
    });
    if (!next) return std::nullopt;
    at = next;
  }
  return at;
}
