#include "measure/report_file.h"

#include <algorithm>
#include <array>
#include <source_location>

#include "platform/cp866.h"
#include "platform/dos_files.h"
#include "platform/dos_names.h"
#include "platform/runtime_error.h"

namespace {
constexpr int kDiskWriteError = 101;

std::string Rule() {
  std::string line;
  for (int i = 0; i < 78; ++i) line += "═"_cp;
  return line;
}

// The run-time check after a file operation: a failure gives back the
// temporary file, then stops with its number.
void Check(Pc& pc, int error, std::string_view temporary,
           std::source_location where = std::source_location::current()) {
  if (error == 0) return;
  if (!temporary.empty()) DosDelete(pc, temporary);
  RunError(pc, error, where);
}

// A name of our own beside the report, never one a file already has.
std::string CreateTemporary(Pc& pc, std::uint16_t& handle) {
  int error = 0;
  for (int n = 0; n < 1000; ++n) {
    std::string name = TemporaryName(kReportTemporaryStem, n);
    error = DosCreateNew(pc, name, handle);
    if (error == 0) return name;
    if (error != kDosFileExists) break;
  }
  Check(pc, error, {});
  return {};
}

// The first two lines of a report, which name the record it was written for.
std::string RecordLines(std::string_view recordNumber) {
  return Rule() + "\r\n" + std::string("Номер истории болезни или амбулаторной карты - "_cp) + std::string(recordNumber) +
         "\r\n";
}

// Whether a file of that name exists and is not a report of this record: a
// file that cannot be opened for reading is left to the replace to judge.
bool HeldByAnother(Pc& pc, const std::string& name, const std::string& ours) {
  std::uint16_t handle = 0;
  if (DosOpen(pc, name, 0, handle) != 0) return false;
  std::string head(ours.size(), '\0');
  std::size_t got = 0;
  const int error = DosRead(pc, handle, {reinterpret_cast<std::uint8_t*>(head.data()), head.size()}, got);
  DosClose(pc, handle);
  return error == 0 && (got != head.size() || head != ours);
}

// Different record numbers can make one name ("7/98" and "7.98" both give
// 7_98.inf): a report never replaces another record's, but takes the first
// of 7_98~1.inf, 7_98~2.inf, ... that is free or already this record's.
std::string ReportTarget(Pc& pc, std::string_view recordNumber) {
  const std::string ours = RecordLines(recordNumber);
  return FreeAlias(ReportFileName(recordNumber),
                   [&](const std::string& name) { return HeldByAnother(pc, name, ours); });
}
}  // namespace

std::string FreeAlias(const std::string& name, const std::function<bool(const std::string&)>& heldByAnother) {
  if (!heldByAnother(name)) return name;
  const std::size_t dot = name.rfind('.');
  const std::string stem = name.substr(0, dot), extension = dot == std::string::npos ? "" : name.substr(dot);
  for (int n = 1; n < 1000; ++n) {
    std::string alias = stem + "~" + std::to_string(n) + extension;
    if (!heldByAnother(alias)) return alias;
  }
  return name;  // a thousand others: the replace stops as it would
}

std::string TemporaryName(std::string_view stem, int n) {
  return std::string(stem) + std::to_string(1000 + n).substr(1) + ".TMP";
}

bool IsTemporaryName(std::string_view stem, std::string_view hostName) {
  if (hostName.size() != stem.size() + 7 || !hostName.starts_with(stem) || !hostName.ends_with(".TMP")) return false;
  return std::all_of(hostName.begin() + static_cast<std::ptrdiff_t>(stem.size()), hostName.end() - 4,
                     [](char c) { return c >= '0' && c <= '9'; });
}

std::string ReportFileName(std::string_view recordNumber) {
  std::string name(recordNumber);
  for (char& c : name)
    if (!DosNameChar(static_cast<std::uint8_t>(c))) c = '_';
  return name + ".inf";
}

std::string ReportText(const ConfirmedHeader& h, const MeasuredValues& v) {
  const std::string rule = Rule();
  const std::array<std::string, 20> lines = {
      rule,
      std::string("Номер истории болезни или амбулаторной карты - "_cp) + h.RecordNumber,
      std::string("Ф.И.О обследуемого - "_cp) + h.Name,
      std::string("Дата        - "_cp) + h.Date,
      std::string("Время       - "_cp) + h.Time,
      std::string("Пол         - "_cp) + h.Sex,
      std::string("Возраст     - "_cp) + h.Age,
      std::string("Ф.И.О врача - "_cp) + h.Doctor,
      std::string("Характеристики по длительности:"_cp),
      "P - Q     = " + v.DurationText[0],
      "Q - R - S = " + v.DurationText[1],
      "Q - T     = " + v.DurationText[2],
      "R - R     = " + v.DurationText[3],
      std::string("Характеристики по Амплитуде:"_cp),
      std::string("Зубец - P = "_cp) + v.AmplitudeText[0],
      std::string("Зубец - Q = "_cp) + v.AmplitudeText[1],
      std::string("Зубец - R = "_cp) + v.AmplitudeText[2],
      std::string("Зубец - S = "_cp) + v.AmplitudeText[3],
      std::string("Зубец - T = "_cp) + v.AmplitudeText[4],
      rule,
  };
  std::string text;
  for (const auto& line : lines) text += line + "\r\n";
  return text;
}

std::string WriteReport(Pc& pc, const ConfirmedHeader& header, const MeasuredValues& values) {
  const std::string target = ReportTarget(pc, header.RecordNumber);
  std::uint16_t handle = 0;
  const std::string temporary = CreateTemporary(pc, handle);
  const std::string text = ReportText(header, values);
  // One write a line, each checked, as the lines are written.
  for (std::size_t start = 0; start < text.size();) {
    std::size_t end = text.find('\n', start) + 1;
    std::span<const std::uint8_t> line(reinterpret_cast<const std::uint8_t*>(text.data()) + start, end - start);
    std::size_t put = 0;
    int error = DosWrite(pc, handle, line, put);
    if (error == 0 && put != line.size()) error = kDiskWriteError;
    if (error) DosClose(pc, handle);
    Check(pc, error, temporary);
    start = end;
  }
  Check(pc, DosClose(pc, handle), temporary);
  Check(pc, DosReplace(pc, temporary, target), temporary);
  return target;
}
