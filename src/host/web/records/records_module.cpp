// records.js: the record folders of the web page in a program of their own,
// loaded by the page only once a record is added, so that the workstation's
// program carries none of the readers and their libraries to its first
// picture. It keeps its own copy of the added files (the page writes each
// into both programs' file systems) and answers the workstation's file
// calls on paths in and at records (page_records.h is the other side).
//
// Each call answers with a text in a buffer the caller gives: an entry is
// "K STAMP NAME\n", K being d (directory) or r (regular file).
//
// It also keeps the record strip the workstation read last, for what the
// page shows beside the screen: where the strip lies and the beats about it
// (the readout's), and the overview panel, drawn by the desktop's code. And
// it lays the PDF report out, with that strip's record's leads, as the
// desktop's velmor-pdf module does.
#include <emscripten.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "formats/record_registry.h"
#include "host/common/posix_files.h"
#include "host/overview/overview_picture.h"
#include "host/pdf/recorded_drawing.h"
#include "host/pdf/report_facts_bytes.h"
#include "host/printing/pdf_report_writer.h"
#include "host/picture/even_scale.h"
#include "host/records/record_folders.h"
#include "host/records/record_tree.h"
#include "strips/scale_cache.h"

// The share of a record's weighing done, told to the page's worker.
EM_JS(void, RecordsWeighed, (double share), {
  if (Module.onWeighed) Module.onWeighed(share);
});

namespace {

// The overview panel as last drawn: at whole pixels a millimetre, then
// scaled to the box the page gives it, kept until the strip or the box
// changes.
struct Panel {
  const RecordStrip* of = nullptr;
  int ppm = 0;
  Picture drawn;
  ScaleAxis xs, ys;
  std::vector<std::uint32_t> scaled;
  std::vector<std::uint8_t> rgba;
};

struct Records {
  PosixFiles host;
  RecordFolders folders{host, "velmor"};
  std::shared_ptr<const RecordStrip> strip;  // the last the workstation read
  int serial = 0;                            // counts the strips it read
  Panel panel;
  std::map<std::string, std::string> weighed;  // RecordsWeigh's answers, by path
  std::string report;  // the last report laid out (RecordsReport)

  Records() {
    folders.onStrip = [this](std::shared_ptr<const RecordStrip> s) {
      strip = std::move(s);
      ++serial;
    };
  }
};

Records& TheRecords() {
  static Records records;
  return records;
}

std::string EntryLine(const HostEntry& e) {
  // "f": a record file shown as a folder; "d" a folder, "r" a strip.
  const char* kind = e.kind != HostKind::Directory ? "r " : e.fileFolder ? "f " : "d ";
  return std::string(kind) + std::to_string(e.stamp) + " " + e.name + "\n";
}

// Copies text into out (size bytes); the length it needs, so that a caller
// whose buffer was too small can ask again.
int Answer(const std::string& text, char* out, int size) {
  if (static_cast<int>(text.size()) < size) std::memcpy(out, text.c_str(), text.size() + 1);
  return static_cast<int>(text.size());
}

// What weighing a record comes to: "" when it has no strip to weigh,
// "scale S FIT SAMPLES" once weighed, "error TEXT" when it cannot be read.
std::string Weigh(const std::string& path) {
  const auto slash = path.rfind('/');
  if (!IsRecordFile(path, slash == std::string::npos ? path : path.substr(slash + 1))) return "";
  EcgRecord record;
  std::string error;
  if (!OpenRecord(path, record, error)) return "error " + error;
  if (PlanRecordTree(record).signals.empty()) return "";
  ScaleChoice choice;
  if (!RecordScale(path, record, choice, error, [](double share) { RecordsWeighed(share); })) return "error " + error;
  char figures[96];
  std::snprintf(figures, sizeof figures, "scale %d %.9f %lld", choice.scale, choice.fitShare, choice.samples);
  return figures;
}

}  // namespace

extern "C" {

// Whether the path is a record file or lies inside one.
EMSCRIPTEN_KEEPALIVE int RecordsClaims(const char* path) { return TheRecords().folders.Virtual(path) ? 1 : 0; }

// The entries of a folder inside a record.
EMSCRIPTEN_KEEPALIVE int RecordsList(const char* dir, char* out, int size) {
  std::string text;
  TheRecords().folders.EachEntry(dir, [&](HostEntry&& e) { text += EntryLine(e); });
  return Answer(text, out, size);
}

// The entry at a path in or at a record ("" when there is none).
EMSCRIPTEN_KEEPALIVE int RecordsStat(const char* path, char* out, int size) {
  auto e = TheRecords().folders.Stat(path);
  return Answer(e ? EntryLine(*e) : "", out, size);
}

// Opens a strip: a handle, or minus the DOS error.
EMSCRIPTEN_KEEPALIVE int RecordsOpen(const char* path) {
  int handle = 0;
  const int error = TheRecords().folders.Open(path, false, handle);
  return error ? -error : handle;
}

// Reads up to size bytes of an open strip; how many came, or minus the DOS error.
EMSCRIPTEN_KEEPALIVE int RecordsRead(int handle, std::uint8_t* into, int size) {
  std::size_t got = 0;
  const int error = TheRecords().folders.Read(handle, {into, static_cast<std::size_t>(size)}, got);
  return error ? -error : static_cast<int>(got);
}

EMSCRIPTEN_KEEPALIVE int RecordsClose(int handle) { return TheRecords().folders.Close(handle); }

// Which strip was read last: 0 before any, a new number for each other.
EMSCRIPTEN_KEEPALIVE int RecordsStripSerial() { return TheRecords().strip ? TheRecords().serial : 0; }

// Where that strip lies and the record's beats about it, as the readout
// takes them: "START\n", then "SECONDS LABEL\n" for each beat.
EMSCRIPTEN_KEEPALIVE int RecordsStripPlace(char* out, int size) {
  std::string text;
  if (const auto& strip = TheRecords().strip) {
    const StripInRecord place = ReadoutPlace(*strip);
    char line[64];
    std::snprintf(line, sizeof line, "%.17g\n", place.startSeconds);
    text += line;
    for (const BeatMark& b : place.beats) {
      std::snprintf(line, sizeof line, "%.17g %c\n", b.seconds, b.label);
      text += line;
    }
  }
  return Answer(text, out, size);
}

// The PDF report laid out from its facts (ReportFactsBytes's length bytes),
// with the page of the last strip's record's leads when withLeads, as
// RecordedReportJson gives it; RecordsReportText has the text, kept until
// the next call. Minus one when the bytes are not a report's facts.
EMSCRIPTEN_KEEPALIVE int RecordsReport(const char* facts, int length, int withLeads) {
  Records& r = TheRecords();
  ReportFactsHeld held;
  if (length < 0 || !ReportFactsFromBytes({facts, static_cast<std::size_t>(length)}, held)) return -1;
  const std::shared_ptr<const LeadPage> leads =
      withLeads ? LeadPageOf(r.strip.get(), PdfReportWriter::LeadSheetOf(held.facts.paper), "velmor") : nullptr;
  held.facts.leads = leads.get();
  r.report = RecordedReportJson(held.facts);
  return static_cast<int>(r.report.size());
}

EMSCRIPTEN_KEEPALIVE const char* RecordsReportText() { return TheRecords().report.c_str(); }

// The overview of that strip's record in a width x height box, as RGBA
// pixels row by row; null when no strip was read. Drawn again only for
// another strip or another height.
EMSCRIPTEN_KEEPALIVE const std::uint8_t* RecordsOverview(int width, int height) {
  Records& r = TheRecords();
  if (!r.strip || width <= 0 || height <= 0) return nullptr;
  Panel& p = r.panel;
  const int ppm = OverviewPixelsPerMmFor(height);
  if (p.of != r.strip.get() || p.ppm != ppm) {
    std::string error;
    if (!DrawOverview(*r.strip, ppm, p.drawn, error) && p.of != r.strip.get())
      std::fprintf(stderr, "velmor: %s: %s\n", r.strip->fileName.c_str(), error.c_str());
    p.of = r.strip.get();
    p.ppm = ppm;
  }
  if (p.xs.source != p.drawn.width || p.xs.target != width) p.xs = MakeScaleAxis(p.drawn.width, width);
  if (p.ys.source != p.drawn.height || p.ys.target != height) p.ys = MakeScaleAxis(p.drawn.height, height);
  const std::size_t count = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
  p.scaled.resize(count);
  ScaleRegion(p.drawn, p.xs, p.ys, 0, 0, width, height, p.scaled.data(), static_cast<std::size_t>(width));
  p.rgba.resize(count * 4);
  std::uint8_t* o = p.rgba.data();
  for (const std::uint32_t xrgb : p.scaled) {
    *o++ = static_cast<std::uint8_t>(xrgb >> 16);
    *o++ = static_cast<std::uint8_t>(xrgb >> 8);
    *o++ = static_cast<std::uint8_t>(xrgb);
    *o++ = 255;
  }
  return p.rgba.data();
}

EMSCRIPTEN_KEEPALIVE int RecordsRealPath(const char* path, char* out, int size) {
  return Answer(TheRecords().folders.RealPath(path), out, size);
}

// A record's scale wants it read whole, which a day-long record takes
// seconds for. The page has that done by a copy of this program in a worker
// (RecordsWeigh), where it can take its time and tell its progress, and
// hands the figures to this one (RecordsKeepScale) before the workstation
// sees the record: the record's first listing then finds its scale kept.
// The answer of Weigh, above; asked again, the same answer, not a second
// weighing.
EMSCRIPTEN_KEEPALIVE int RecordsWeigh(const char* path, char* out, int size) {
  auto& weighed = TheRecords().weighed;
  auto it = weighed.find(path);
  if (it == weighed.end()) it = weighed.emplace(path, Weigh(path)).first;
  return Answer(it->second, out, size);
}

// Keeps a record's scale as weighed elsewhere for the record's files here;
// 1 when kept.
EMSCRIPTEN_KEEPALIVE int RecordsKeepScale(const char* path, int scale, double fitShare, double samples) {
  EcgRecord record;
  std::string error;
  if (!OpenRecord(path, record, error)) return 0;
  const ScaleChoice choice{scale, fitShare, static_cast<long long>(samples)};
  return KeepScale(ScaleCacheDirectory(), RecordIdentity(path, record), path, choice) ? 1 : 0;
}

}  // extern "C"

int main() { return 0; }
