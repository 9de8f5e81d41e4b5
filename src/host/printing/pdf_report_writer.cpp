#include "host/printing/pdf_report_writer.h"

#include <array>
#include <cstdio>
#include <span>

#include "measure/report_file.h"
#include "platform/clock.h"
#include "platform/cp866.h"
#include "platform/dos_files.h"
#include "platform/pc.h"

namespace {
constexpr int kHeaderBytes = 7 * 31;

std::string DosProblem(int error) {
  switch (error) {
    case 3: return "no such directory, or a name the file system refuses";
    case 4: return "too many open files";
    case 5: return "access denied";
    case 29: case 101: return "the disk is full or cannot be written";
    default: return "DOS error " + std::to_string(error);
  }
}

// The cardiogram file's own seven header fields, read again: the form may
// have replaced what the report shows, but the source is what the file says.
std::optional<PatientHeader> StoredHeader(Pc& pc, const std::string& path) {
  std::uint16_t handle = 0;
  if (path.empty() || DosOpen(pc, path, 0, handle) != 0) return std::nullopt;
  std::array<std::uint8_t, kHeaderBytes> bytes{};
  std::size_t got = 0;
  const int error = DosRead(pc, handle, bytes, got);
  DosClose(pc, handle);
  if (error != 0 || got != bytes.size()) return std::nullopt;
  PatientHeader h;
  HeaderField* fields[] = {&h.Date, &h.Time, &h.Name, &h.Sex, &h.Age, &h.RecordNumber, &h.Doctor};
  for (int i = 0; i < 7; ++i) {
    fields[i]->length = bytes[static_cast<std::size_t>(31 * i)];
    for (int k = 0; k < 30; ++k) fields[i]->chars[static_cast<std::size_t>(k)] = static_cast<char>(bytes[static_cast<std::size_t>(31 * i + 1 + k)]);
  }
  return h;
}

// Writes the bytes to a new temporary file in the current directory and
// moves it over name; on any fault the temporary file is removed and the
// name left as it was. Returns 0 or the DOS error.
int WriteWhole(Pc& pc, const std::string& name, const std::string& bytes) {
  std::uint16_t handle = 0;
  std::string temporary;
  int error = 80;
  for (int n = 0; n < 1000 && error == kDosFileExists; ++n) {
    temporary = TemporaryName(kPdfTemporaryStem, n);
    error = DosCreateNew(pc, temporary, handle);
  }
  if (error != 0) return error;
  std::size_t put = 0;
  error = DosWrite(pc, handle, std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()), put);
  if (error == 0 && put != bytes.size()) error = 101;
  const int closed = DosClose(pc, handle);
  if (error == 0) error = closed;
  if (error == 0) error = DosReplace(pc, temporary, name);
  if (error != 0) DosDelete(pc, temporary);
  return error;
}

// Whether a file of that name exists and is not a PDF report of this record
// number: anything else (a user's own PDF, another record's, one too large
// to be a report) is never replaced. A file that cannot be opened for
// reading is left to the replace to judge.
bool PdfHeldByAnother(Pc& pc, const std::string& name, std::string_view recordNumber) {
  constexpr std::size_t kLargestReport = 8u << 20;
  std::uint16_t handle = 0;
  if (DosOpen(pc, name, 0, handle) != 0) return false;
  std::string bytes;
  std::array<std::uint8_t, 32768> chunk{};
  std::size_t got = 0;
  int error = 0;
  while ((error = DosRead(pc, handle, chunk, got)) == 0 && got > 0 && bytes.size() <= kLargestReport)
    bytes.append(reinterpret_cast<const char*>(chunk.data()), got);
  DosClose(pc, handle);
  return error != 0 || bytes.size() > kLargestReport || !IsPdfReportOf(bytes, recordNumber);
}

std::string CurrentDosDir(const Pc& pc) {
  const int drive = DosCurrentDrive(pc);
  const std::string dir = DosCurrentDir(pc, drive);
  return std::string(1, static_cast<char>('A' + drive)) + ":\\" + dir + (dir.empty() ? "" : "\\");
}
}  // namespace

std::string PdfReportName(std::string_view reportName) {
  std::string name(reportName);
  if (name.size() >= 4 && name.ends_with(".inf")) name.resize(name.size() - 4);
  return name + ".pdf";
}

std::string PdfAliasReadout(const PdfOutcome& o) {
  if (o.displaced.empty() || o.file.empty()) return {};
  const auto bare = [](const std::string& path) { return cp866::ToUtf8(path.substr(path.rfind('\\') + 1)); };
  return "report written: " + cp866::ToUtf8(o.report) + ", its PDF as " + bare(o.file) + " (" + bare(o.displaced) +
         " is not this program's PDF of this record)";
}

void PdfReportWriter::KeepBesideReport(Pc& pc, const std::string& report, const Measurement& m,
                                       const ConfirmedHeader& header) {
  // The name beside the report, unless a file this program did not write
  // for this record holds it: then the next free alias of it.
  const std::string wanted = PdfReportName(report);
  const std::string name = FreeAlias(
      wanted, [&](const std::string& n) { return PdfHeldByAnother(pc, n, header.RecordNumber); });
  const std::string shown = cp866::ToUtf8(CurrentDosDir(pc) + name);
  PdfOutcome outcome;
  outcome.report = report;
  if (name != wanted) outcome.displaced = CurrentDosDir(pc) + wanted;
  PdfReportFacts facts{m, header, StoredHeader(pc, m.CardiogramPath), report, ReadClock(pc), settings_.paper};
  facts.leads = leads_.get();
  std::string pdf = settings_.render(facts, outcome.error);
  if (!pdf.empty()) {
    if (int error = WriteWhole(pc, name, pdf); error != 0)
      outcome.error = DosProblem(error);
    else
      outcome.file = CurrentDosDir(pc) + name;
  }
  if (!outcome.error.empty()) std::fprintf(stderr, "velmor: the PDF report %s was not written: %s\n", shown.c_str(), outcome.error.c_str());
  else if (!outcome.displaced.empty())
    std::fprintf(stderr, "velmor: PDF report written as %s: %s is not this program's PDF of this record number\n",
                 shown.c_str(), cp866::ToUtf8(outcome.displaced).c_str());
  if (settings_.print && !pdf.empty()) {
    outcome.printRequested = true;
    if (!settings_.print(pdf, cp866::ToUtf8(name), outcome.printError))
      std::fprintf(stderr, "velmor: the PDF report %s was not printed: %s\n", shown.c_str(), outcome.printError.c_str());
  }
  if (onOutcome) onOutcome(outcome);
}
