// One item a line: the page's numbers, its two names, then for each trace
// its numbers with its count of samples, its name, and its samples on one
// line; then each beat. Numbers are written to be read back exactly.
#include "host/pdf/lead_page_text.h"

#include <cstdio>
#include <cstdlib>
#include <string_view>

namespace {
void Number(std::string& out, double v) {
  char buf[32];
  std::snprintf(buf, sizeof buf, " %.17g", v);
  out += buf;
}

// Reads the line's numbers in turn; any missing, or not a number, fails it.
struct Numbers {
  const char* at;
  bool ok = true;
  double Next() {
    char* end = nullptr;
    const double v = std::strtod(at, &end);
    if (end == at) ok = false;
    at = end;
    return v;
  }
};
// The text's lines in turn, without their ends, as std::getline gives them
// (the page's program carries no streams: they would double its size).
struct Lines {
  std::string_view rest;
  bool Next(std::string& line) {
    if (rest.empty()) return false;
    const std::size_t end = rest.find('\n');
    line.assign(rest.substr(0, end));
    rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
    return true;
  }
};
}  // namespace

std::string LeadPageText(const LeadPage& p) {
  std::string out = "leadpage";
  for (double v : {p.widthMm, p.heightMm, p.twelveLead ? 1.0 : 0.0, p.stripStart, p.stripSeconds, p.windowStart,
                   p.windowSeconds, static_cast<double>(p.labelTrace), static_cast<double>(p.traces.size()),
                   static_cast<double>(p.beats.size())})
    Number(out, v);
  out += "\n" + p.recordName + "\n" + p.measuredLead + "\n";
  for (const LeadPageTrace& t : p.traces) {
    for (double v : {t.fromSeconds, t.toSeconds, t.leftMm, t.topMm, t.widthMm, t.heightMm, t.baselineMm, t.rate,
                     t.samplesFrom, t.pulse ? 1.0 : 0.0, t.ownLead ? 1.0 : 0.0,
                     static_cast<double>(t.millivolts.size())})
      Number(out, v);
    out += "\n" + t.name + "\n";
    for (float v : t.millivolts) {
      char buf[32];
      std::snprintf(buf, sizeof buf, " %.9g", static_cast<double>(v));
      out += buf;
    }
    out += "\n";
  }
  for (const LeadPageBeat& b : p.beats) {
    Number(out, b.seconds);
    out += " " + std::string(1, b.label) + "\n";
  }
  return out;
}

std::optional<LeadPage> LeadPageFromText(const std::string& text) {
  Lines in{text};
  std::string line;
  if (!in.Next(line) || line.rfind("leadpage ", 0) != 0) return std::nullopt;
  LeadPage p;
  Numbers n{line.c_str() + 8};
  p.widthMm = n.Next(), p.heightMm = n.Next(), p.twelveLead = n.Next() != 0;
  p.stripStart = n.Next(), p.stripSeconds = n.Next(), p.windowStart = n.Next(), p.windowSeconds = n.Next();
  p.labelTrace = static_cast<int>(n.Next());
  const double traces = n.Next(), beats = n.Next();
  if (!n.ok || traces < 0 || traces > 64 || beats < 0 || beats > 1e6) return std::nullopt;
  if (!in.Next(p.recordName) || !in.Next(p.measuredLead)) return std::nullopt;
  for (int i = 0; i < static_cast<int>(traces); ++i) {
    LeadPageTrace t;
    if (!in.Next(line)) return std::nullopt;
    Numbers m{line.c_str()};
    t.fromSeconds = m.Next(), t.toSeconds = m.Next(), t.leftMm = m.Next(), t.topMm = m.Next();
    t.widthMm = m.Next(), t.heightMm = m.Next(), t.baselineMm = m.Next(), t.rate = m.Next();
    t.samplesFrom = m.Next(), t.pulse = m.Next() != 0, t.ownLead = m.Next() != 0;
    const double count = m.Next();
    if (!m.ok || count < 0 || count > 1e7 || !in.Next(t.name) || !in.Next(line)) return std::nullopt;
    Numbers s{line.c_str()};
    t.millivolts.reserve(static_cast<std::size_t>(count));
    for (int k = 0; k < static_cast<int>(count); ++k) t.millivolts.push_back(static_cast<float>(s.Next()));
    if (!s.ok) return std::nullopt;
    p.traces.push_back(std::move(t));
  }
  for (int i = 0; i < static_cast<int>(beats); ++i) {
    if (!in.Next(line)) return std::nullopt;
    Numbers b{line.c_str()};
    const double seconds = b.Next();
    if (!b.ok || *b.at != ' ' || !b.at[1]) return std::nullopt;
    p.beats.push_back({seconds, b.at[1]});
  }
  return p;
}
