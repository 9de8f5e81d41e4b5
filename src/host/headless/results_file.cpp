#include "host/headless/results_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "host/common/json_text.h"
#include "host/common/posix_files.h"
#include "host/readout/norm_judgement.h"
#include "host/readout/readout.h"
#include "platform/cp866.h"
#include "strip_rows.h"

namespace {
constexpr double kSamplesPerSecond = 172.5;
constexpr const char* kIntervalNames[kDurations] = {"P-Q", "QRS", "Q-T", "R-R"};
constexpr const char* kWaveNames[kAmplitudes] = {"P", "Q", "R", "S", "T"};

// A JSON string of code page 866 bytes, as UTF-8.
std::string Str(std::string_view cp866Text) { return JsonString(cp866::ToUtf8(cp866Text)); }
std::string Num(double v, int decimals) { return JsonFixed(v, decimals); }

int Level(const CursorMark& k, const SampleTrace& trace) {
  return k.sample >= 0 && k.sample < static_cast<int>(trace.s.size()) ? trace.s[static_cast<std::size_t>(k.sample)] : 0;
}

// Whether a measurement took a level from a sample held on the trace
// panel's edge: the wave may have gone further than the value says.
bool Clipped(const MarkPair& p, const SampleTrace& trace) {
  return p.taken && (OnHeldRow(Level(p.first, trace)) || OnHeldRow(Level(p.second, trace)));
}

std::string Bool(bool b) { return b ? "true" : "false"; }

std::string Mark(const char* role, const CursorMark& k, const SampleTrace& trace, int scale) {
  const int level = Level(k, trace);
  std::string mv = scale == 0 ? "null" : Num(static_cast<double>(kBaselineRow - level) / scale, 3);
  return std::string("{\"mark\": \"") + role + "\", \"column\": " + std::to_string(k.column) +
         ", \"row\": " + std::to_string(k.row) + ", \"sample\": " + std::to_string(k.sample) +
         ", \"time_ms\": " + Num((k.sample - 1) * 1000.0 / kSamplesPerSecond, 1) + ", \"level_mv\": " + mv +
         ", \"clipped\": " + Bool(OnHeldRow(level)) + "}";
}

std::string QtcJson(const std::optional<CorrectedQt>& qtc) {
  if (!qtc) return "null";
  return "{\"bazett\": " + Num(qtc->bazett, 1) + ", \"fridericia\": " + Num(qtc->fridericia, 1) +
         ", \"framingham\": " + Num(qtc->framingham, 1) + ", \"hodges\": " + Num(qtc->hodges, 1) + "}";
}

// Whether the value lies outside its norm (null when it is not judged) and why.
std::string Norm(const NormJudgement& n) {
  return ", \"out_of_norm\": " + (n.outside ? Bool(*n.outside) : std::string("null")) + ", \"why\": " + JsonString(n.why);
}

// The record's beat labels inside the strip, each with the strip's sample
// nearest to it.
std::string BeatsJson(const RecordStrip& strip) {
  std::string out;
  for (const BeatLabel& b : BeatsWithin(*strip.beats, strip.startSeconds, strip.startSeconds + strip.seconds)) {
    const long sample = 1 + std::lround((b.seconds - strip.startSeconds) * kSamplesPerSecond);
    out += std::string(out.empty() ? "" : ", ") + "{\"label\": " + JsonString(std::string(1, b.label)) +
           ", \"time_s\": " + Num(b.seconds, 3) + ", \"sample\": " + std::to_string(sample) + "}";
  }
  return "[" + out + "]";
}

std::string Marks(const MarkPair& p, const char* first, const char* second, const SampleTrace& trace, int scale) {
  if (!p.taken) return "[]";
  return "[" + Mark(first, p.first, trace, scale) + ", " + Mark(second, p.second, trace, scale) + "]";
}
}  // namespace

void ResultsFile::AnalysisDone(const Measurement& m, const ConfirmedHeader& h) {
  const MeasuredValues& v = m.values;
  const int scale = m.AmplitudeScale;
  const NormJudgements norms = JudgeNorms(m, SexOf(h.Sex));
  std::string e = "    {\n      \"file\": " + Str(m.CardiogramPath) + ",\n      \"header\": {";
  e += "\"date\": " + Str(h.Date) + ", \"time\": " + Str(h.Time) + ", \"name\": " + Str(h.Name) +
       ", \"sex\": " + Str(h.Sex) + ", \"age\": " + Str(h.Age) + ", \"record_number\": " + Str(h.RecordNumber) +
       ", \"doctor\": " + Str(h.Doctor) + "},\n";
  e += "      \"amplitude_scale\": " + std::to_string(scale) + ",\n      \"intervals\": [\n";
  for (int i = 0; i < kDurations; ++i)
    e += std::string("        {\"name\": \"") + kIntervalNames[i] + "\", \"text\": " + Str(v.DurationText[i]) +
         ", \"pixels\": " + std::to_string(v.DurationPixels[i]) +
         ", \"marks\": " + Marks(m.DurationMarks[i], "start", "end", m.trace, scale) +
         Norm(norms.intervals[static_cast<std::size_t>(i)]) + "}" +
         (i + 1 < kDurations ? ",\n" : "\n");
  e += "      ],\n      \"amplitudes\": [\n";
  for (int i = 0; i < kAmplitudes; ++i)
    e += std::string("        {\"name\": \"") + kWaveNames[i] + "\", \"text\": " + Str(v.AmplitudeText[i]) +
         ", \"units\": " + std::to_string(v.AmplitudeDelta[i]) +
         ", \"marks\": " + Marks(m.AmplitudeMarks[i], "isoline", "maximum", m.trace, scale) +
         ", \"clipped\": " + Bool(Clipped(m.AmplitudeMarks[i], m.trace)) +
         Norm(norms.waves[static_cast<std::size_t>(i)]) + "}" +
         (i + 1 < kAmplitudes ? ",\n" : "\n");
  e += "      ],\n      \"pulse\": {\"text\": " + Str(v.PulseText) + Norm(norms.pulse) + "},\n      \"qtc_ms\": ";
  // A skipped interval leaves no marks; then there is no Q-T or R-R to use.
  // The exact figures come from the pixel counts; the screen and the report
  // show the intervals rounded to 0.01 s, and a reader checking a threshold
  // by hand gets the figures from those texts, which can differ by several
  // milliseconds: both are given, each named.
  const QtcFigures qtc = CorrectQtOf(m);
  e += QtcJson(qtc.exact);
  e += ",\n      \"qtc_ms_from_texts\": ";
  e += QtcJson(qtc.fromTexts);
  e += ",\n      \"qtc_basis\": {\"qtc_ms\": \"Q-T and R-R exact, from their pixel counts\", "
       "\"qtc_ms_from_texts\": \"Q-T and R-R as the screen and the report show them\"}";
  // QTc judged by Bazett's exact figure against the limits for the sex of the form.
  e += ",\n      \"qtc_norm\": {\"bazett_ms\": " + (norms.qtcMs ? Num(*norms.qtcMs, 1) : std::string("null")) +
       Norm(norms.qtc) + "}";
  e += ",\n      \"report\": " + (report_.empty() ? std::string("null") : Str(report_));
  // What the readout warned of: a script must not take such a value for a sound one.
  std::string warnings;
  for (const std::string& w : AnalysisWarnings(m)) warnings += (warnings.empty() ? "" : ", ") + Str(w);
  e += ",\n      \"warnings\": [" + warnings + "]";
  if (strip_) e += ",\n      \"beats\": " + BeatsJson(*strip_);
  e += "\n";
  entries_.push_back(e);
  pdf_.emplace_back();
}

void ResultsFile::NotePdf(const PdfOutcome& o) {
  if (pdf_.empty()) return;
  std::string pdf = "{\"file\": " + (o.file.empty() ? std::string("null") : Str(o.file));
  if (!o.displaced.empty()) pdf += ", \"displaced\": " + Str(o.displaced);
  if (!o.error.empty()) pdf += ", \"error\": " + Str(o.error);
  if (o.printRequested) {
    pdf += std::string(", \"printed\": ") + (o.printError.empty() ? "true" : "false");
    if (!o.printError.empty()) pdf += ", \"print_error\": " + Str(o.printError);
  }
  pdf_.back() = pdf + "}";
}

std::string ResultsFile::Json() const {
  std::string out = "{\n  \"analyses\": [";
  for (std::size_t i = 0; i < entries_.size(); ++i) {
    out += (i ? ",\n" : "\n") + entries_[i];
    if (!pdf_[i].empty()) out.insert(out.size() - 1, ",\n      \"pdf\": " + pdf_[i]);
    out += "    }";
  }
  return out + (entries_.empty() ? "]\n}\n" : "\n  ]\n}\n");
}

bool ResultsFile::Write(const std::string& path, std::string& error) const {
  const std::string json = Json();
  auto slash = path.rfind('/');
  std::string tmp = (slash == std::string::npos ? std::string(".") : path.substr(0, slash)) + "/.velmor-results-XXXXXX";
  int fd = mkstemp(tmp.data());
  if (fd < 0) {
    error = path + ": " + std::strerror(errno);
    return false;
  }
  mode_t mask = umask(0);
  umask(mask);
  fchmod(fd, 0666 & ~mask);
  std::size_t done = 0;
  bool ok = true;
  while (ok && done < json.size()) {
    ssize_t n = write(fd, json.data() + done, json.size() - done);
    if (n < 0 && errno == EINTR) continue;
    ok = n > 0;
    if (ok) done += static_cast<std::size_t>(n);
  }
  int err = errno;
  // On the disk before it takes the name, and the name with its directory:
  // a power cut leaves the old file or the new, never an empty one.
  if (ok && fsync(fd) != 0 && errno != EINVAL) ok = false, err = errno;
  if (close(fd) != 0 && ok) ok = false, err = errno;
  if (ok && rename(tmp.c_str(), path.c_str()) != 0) ok = false, err = errno;
  if (ok && (err = SyncDirectoryOf(path)) != 0) {
    error = path + ": " + std::strerror(err);
    return false;
  }
  if (!ok) {
    unlink(tmp.c_str());
    error = path + ": " + std::strerror(err ? err : EIO);
  }
  return ok;
}
