// What a record looks like as folders: one folder per signal (none when the
// record has a single usable signal), time folders while a level holds more
// entries than a chooser page shows, and the strips themselves, named by
// where they start in the record. Works on the signals' rates and lengths
// alone, so that laying out a day-long record costs nothing.
#pragma once
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "formats/ecg_record.h"

// Strips start a tenth of a second apart: 17 and a quarter of the
// workstation's samples, counted in quarters. Each beat is so sampled at
// four instants a quarter of a sample apart in four neighbouring strips, and
// every start is a whole hundredth of a second, as its name says. The
// cursors reach samples 5 to 279 of a strip (274 samples from first to
// last), so some strip holds both of two beats within reach while they lie
// up to 274 - 17.25 samples (1.49 s) apart.
inline constexpr long long kFolderStep = 69;

// A level holds at most this many entries before it is grouped in time
// folders: one chooser page.
inline constexpr long long kFolderEntries = 75;

struct SignalFolder {
  int signal = 0;        // in the record's signals
  std::string hostName;  // the folder's name; empty: the record's only signal
  long long strips = 0;  // how many strips the signal gives
  int topLevel = 0;      // 0: strips right in the folder; 1..4: 10 s, minute, hour, day folders
};

struct RecordTree {
  std::vector<SignalFolder> signals;  // the usable ones
};

// The folders of a record: signals that hold at least one whole strip, in
// millivolts, at a rate the strip maker takes.
RecordTree PlanRecordTree(const EcgRecord& record);

// One place in the tree. level 0 is a strip (unit its number, from 0);
// levels 1-4 are time folders (unit counts 10 s, minutes, hours or days from
// the record's start); a signal's own folder is its topLevel + 1; signal -1
// is the record's own folder.
struct TreeNode {
  int signal = -1;  // index into RecordTree::signals
  int level = 0;
  long long unit = 0;
};

inline bool IsStrip(const TreeNode& n) { return n.signal >= 0 && n.level == 0; }

// The node that the host names below the record's file lead to, or nothing.
std::optional<TreeNode> FindTreeNode(const RecordTree& tree, const std::vector<std::string>& parts);
// The entries of a folder node, by host name, in start order; dir tells
// folders from strips.
void EachTreeChild(const RecordTree& tree, const TreeNode& node,
                   const std::function<void(std::string name, bool dir, const TreeNode& child)>& take);
// Where a strip starts, in quarters of the workstation's samples from the
// record's start, and in seconds.
inline long long StripStart(long long strip) { return strip * kFolderStep; }
inline double StripSeconds(long long strip) { return static_cast<double>(strip) / 10; }
