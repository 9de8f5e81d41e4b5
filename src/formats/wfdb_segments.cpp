// A multi-segment WFDB record: segments one after another, each a
// single-segment record beside the header or "~", a stretch with no signal.
// A layout segment (the first, of no samples) names the record's signals;
// the other segments may hold any of them, found by their names. Without
// one every segment holds the first's signals in its order. A segment is
// opened when a read reaches it, so a record of many segments holds one
// segment's files open at a time.
#include <algorithm>
#include <cmath>
#include <span>
#include <string>
#include <memory>
#include <vector>

#include "formats/fail.h"
#include "formats/wfdb_record.h"

namespace {
struct Segment {
  std::string header;     // its header's path; empty for "~"
  long long start = 0;    // its first frame in the record
  long long frames = 0;
  std::vector<int> signalOf;  // for each signal of the record, its number in the segment, or -1
};

struct Segments {
  std::vector<Segment> list;
  std::vector<EcgSignal> signals;
  int spf = 1;  // samples a frame, the same for every signal (checked)
  // The segment last read, kept open for the next read.
  std::size_t openIndex = static_cast<std::size_t>(-1);
  EcgRecord open;

  bool Open(std::size_t k, std::string& error) {
    if (k == openIndex) return true;
    openIndex = static_cast<std::size_t>(-1);
    open = EcgRecord{};
    WfdbHeader h;
    if (!ReadWfdbHeader(list[k].header, h, error) || !OpenWfdbSingle(list[k].header, h, open, error)) return false;
    openIndex = k;
    return true;
  }
};

std::string Label(const WfdbSignalSpec& s) { return s.description.empty() ? s.file : s.description; }

// The segment that holds frame `frame`: the last one starting at or before it.
std::size_t SegmentAt(const Segments& s, long long frame) {
  std::size_t lo = 0, hi = s.list.size();
  while (hi - lo > 1) {
    std::size_t mid = (lo + hi) / 2;
    (s.list[mid].start <= frame ? lo : hi) = mid;
  }
  return lo;
}

// Samples [first, first + out.size()) of one signal; where a segment does
// not hold the signal, the level before it is kept, as for a sample marked
// as no reading.
bool Read(Segments& s, int signal, long long first, std::span<double> out, std::string& error) {
  double last = 0;
  bool haveLast = false;
  std::size_t done = 0;
  while (done < out.size()) {
    const long long at = first + static_cast<long long>(done);
    const std::size_t k = SegmentAt(s, at / s.spf);
    const Segment& seg = s.list[k];
    const long long segFirst = at - seg.start * s.spf;
    const long long n = std::min(static_cast<long long>(out.size() - done), seg.frames * s.spf - segFirst);
    auto piece = out.subspan(done, static_cast<std::size_t>(n));
    const int inSegment = seg.header.empty() ? -1 : seg.signalOf[static_cast<std::size_t>(signal)];
    if (inSegment >= 0) {
      if (!s.Open(k, error)) return false;
      if (!s.open.read(inSegment, segFirst, piece, error)) return Fail(error, seg.header + ": " + error);
      last = piece.back();
      haveLast = true;
    } else {
      if (!haveLast) {
        // The level before: the last sample of the nearest earlier segment
        // that holds the signal.
        for (std::size_t j = k; j-- > 0;) {
          const Segment& before = s.list[j];
          const int b = before.header.empty() ? -1 : before.signalOf[static_cast<std::size_t>(signal)];
          if (b < 0 || before.frames == 0) continue;
          double v = 0;
          if (!s.Open(j, error)) return false;
          if (!s.open.read(b, before.frames * s.spf - 1, std::span<double>(&v, 1), error))
            return Fail(error, before.header + ": " + error);
          last = v;
          break;
        }
        haveLast = true;
      }
      for (double& v : piece) v = last;
    }
    done += static_cast<std::size_t>(n);
  }
  return true;
}
}  // namespace

bool OpenWfdbSegments(const std::string& headerPath, const WfdbHeader& header, EcgRecord& record, std::string& error) {
  const auto slash = headerPath.rfind('/');
  const std::string dir = slash == std::string::npos ? "" : headerPath.substr(0, slash + 1);
  auto s = std::make_shared<Segments>();
  std::vector<WfdbSignalSpec> layout;
  bool byName = false;
  long long frames = 0;
  std::vector<std::string> comments = header.comments;
  for (std::size_t k = 0; k < header.segments.size(); ++k) {
    const WfdbSegment& line = header.segments[k];
    Segment seg;
    seg.start = frames;
    seg.frames = line.frames;
    if (line.record != "~") {
      seg.header = dir + line.record + ".hea";
      WfdbHeader h;
      if (!ReadWfdbHeader(seg.header, h, error)) return false;
      if (!h.segments.empty()) return Fail(error, seg.header + ": a segment that is itself a multi-segment record");
      if (std::fabs(h.frequency - header.frequency) > 1e-9 * header.frequency)
        return Fail(error, seg.header + ": a segment at " + std::to_string(h.frequency) + " frames a second in a record at " +
                               std::to_string(header.frequency));
      if (k == 0 && line.frames == 0) {
        // The layout segment: the record's signals, and no samples.
        layout = h.signals;
        byName = true;
        if (comments.empty()) comments = h.comments;
        continue;
      }
      if (h.frames != 0 && h.frames != line.frames)
        return Fail(error, seg.header + ": " + std::to_string(h.frames) + " samples a signal, where " + headerPath +
                               " gives the segment " + std::to_string(line.frames));
      if (layout.empty()) layout = h.signals;  // the first segment sets the layout
      if (comments.empty()) comments = h.comments;
      // Opened once here, so that a missing or short signal file is found
      // before anything is read.
      EcgRecord opened;
      if (!OpenWfdbSingle(seg.header, h, opened, error)) return false;
      for (std::size_t i = 0; i < layout.size(); ++i) {
        int found = -1;
        if (byName) {
          for (std::size_t j = 0; j < h.signals.size() && found < 0; ++j)
            if (Label(h.signals[j]) == Label(layout[i])) found = static_cast<int>(j);
        } else if (h.signals.size() != layout.size()) {
          return Fail(error, seg.header + ": " + std::to_string(h.signals.size()) + " signals in a record of " +
                                 std::to_string(layout.size()) + " without a layout segment");
        } else {
          found = static_cast<int>(i);
        }
        if (found >= 0) {
          const WfdbSignalSpec& sig = h.signals[static_cast<std::size_t>(found)];
          if (sig.samplesPerFrame != layout[i].samplesPerFrame)
            return Fail(error, seg.header + ": signal " + Label(sig) + " at another rate than the record's");
          if (opened.signals[static_cast<std::size_t>(found)].length < line.frames * sig.samplesPerFrame)
            return Fail(error, seg.header + ": holds fewer samples than " + headerPath + " gives the segment");
        }
        seg.signalOf.push_back(found);
      }
    }
    if (frames > (1LL << 48) - seg.frames) return Fail(error, headerPath + ": its segments hold too many samples");
    frames += seg.frames;
    if (seg.frames > 0) s->list.push_back(seg);
  }
  if (layout.empty()) return Fail(error, headerPath + ": no segment names the record's signals");
  if (header.segmentSignals != 0 && static_cast<std::size_t>(header.segmentSignals) != layout.size())
    return Fail(error, headerPath + ": the record line announces " + std::to_string(header.segmentSignals) +
                           " signals, its layout has " + std::to_string(layout.size()));
  if (header.frames != 0 && header.frames != frames)
    return Fail(error, headerPath + ": the record line gives " + std::to_string(header.frames) +
                           " samples a signal, its segments " + std::to_string(frames));
  const bool anySamples =
      std::any_of(s->list.begin(), s->list.end(), [](const Segment& seg) { return !seg.header.empty(); });
  if (!anySamples) return Fail(error, headerPath + ": the record holds no samples");
  s->spf = layout[0].samplesPerFrame;
  for (const WfdbSignalSpec& l : layout)
    if (l.samplesPerFrame != s->spf)
      return Fail(error, headerPath + ": signals at different rates are not supported in a multi-segment record");

  record = EcgRecord{};
  record.name = header.record;
  for (const WfdbSignalSpec& l : layout) {
    EcgSignal sig;
    sig.label = Label(l);
    sig.rate = header.frequency * s->spf;
    sig.length = frames * s->spf;
    sig.unit = l.units;
    record.signals.push_back(sig);
  }
  s->signals = record.signals;
  record.facts.start = header.start;
  record.facts.startHasDate = header.startHasDate;
  record.facts.recordNumber = header.record;
  WfdbCommentFacts(comments, record.facts.age, record.facts.sex);
  record.read = [s](int signal, long long first, std::span<double> out, std::string& err) {
    if (first < 0 || first + static_cast<long long>(out.size()) > s->signals[static_cast<std::size_t>(signal)].length)
      return err = "samples past the end of the record", false;
    return Read(*s, signal, first, out, err);
  };
  record.verify = [s](std::string& err) {
    for (std::size_t k = 0; k < s->list.size(); ++k)
      if (!s->list[k].header.empty() && (!s->Open(k, err) || (s->open.verify && !s->open.verify(err)))) return false;
    return true;
  };
  return true;
}
