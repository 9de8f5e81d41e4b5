#include "shell/cardiogram_file.h"

#include <algorithm>
#include <cstring>

#include "chooser/drive_list.h"
#include "chooser/file_chooser.h"
#include "platform/dos_files.h"
#include "platform/memory_arena.h"
#include "platform/pc.h"
#include "platform/runtime_error.h"
#include "records.h"
#include "shell/workstation.h"
#include "textui/check_open.h"

namespace {
constexpr std::size_t kHeaderRecord = 31;
constexpr std::size_t kSampleRecord = 4;
constexpr std::size_t kSamples = 297;
constexpr std::size_t kLoadBuffer = kSamples * kSampleRecord;  // 1188

// Every read must bring all it asks for; a short one is run-time error 100.
void ReadAll(Pc& pc, std::uint16_t handle, std::span<std::uint8_t> into) {
  std::size_t got = 0;
  if (int err = DosRead(pc, handle, into, got)) RunError(pc, err);
  if (got < into.size()) RunError(pc, 100);
}

int Digit(char c, int base) {
  int d = c >= '0' && c <= '9' ? c - '0' : c >= 'A' && c <= 'F' ? c - 'A' + 10 : c >= 'a' && c <= 'f' ? c - 'a' + 10 : 99;
  return d < base ? d : -1;
}
}  // namespace

std::int16_t ParseSampleText(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size() && text[i] == ' ') ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  int base = 10;
  if (i < text.size() && text[i] == '$') {
    base = 16;
    ++i;
  }
  if (i == text.size()) return 0;  // nothing, a sign alone or "$" alone
  long value = 0;
  for (; i < text.size(); ++i) {
    int d = Digit(text[i], base);
    if (d < 0) return 0;
    value = value * base + d;
    // Decimal must fit a 16-bit number; hexadecimal may use all 16 bits.
    if (value > (base == 16 ? 0xFFFF : 32768)) return 0;
  }
  if (base == 10 && !negative && value > 32767) return 0;
  if (base == 16) value = static_cast<std::int16_t>(static_cast<std::uint16_t>(value));
  return static_cast<std::int16_t>(negative ? -value : value);
}

void FillChooserSettings(ChooserSettings& s) {
  s.Left = 4;
  s.Right = 73;
  s.Top = 3;
  s.Bottom = 19;
  s.WindowAttr = 0x1F;
  s.HighlightAttr = 0x39;
  s.Mask = "*.car";
  s.SearchAttr = 0x37;  // all but volume labels
  s.ReturnHome = 1;
}

void NoteProgramDir(Workstation& ws) { ws.ProgramDir = ProgramDirectory(ws.pc); }

bool OpenCardiogram(Workstation& ws) {
  std::string path = FileChooser(ws.pc, ws.chooser, ws.ProgramDir);
  if (path.empty()) return false;
  std::uint8_t failed = 1;
  CheckOpen(ws.pc, path, failed);
  if (failed) return false;
  LoadCardiogram(ws, path);
  return true;
}

void LoadCardiogram(Workstation& ws, const std::string& path) {
  Pc& pc = ws.pc;
  std::uint16_t handle = 0;
  if (int err = DosOpen(pc, path, 2, handle)) RunError(pc, err);

  HeaderField* fields[] = {&ws.header.Date, &ws.header.Time,         &ws.header.Name,  &ws.header.Sex,
                           &ws.header.Age,  &ws.header.RecordNumber, &ws.header.Doctor};
  for (HeaderField* f : fields) {
    std::uint8_t record[kHeaderRecord];
    ReadAll(pc, handle, record);
    // A length above 30 lies outside the format: the record holds 30.
    f->length = std::min<std::uint8_t>(record[0], 30);
    std::memcpy(f->chars.data(), record + 1, f->chars.size());
  }

  std::span<std::uint8_t> buffer = GetMem(pc, kLoadBuffer);
  for (std::size_t i = 0; i < kSamples; ++i) ReadAll(pc, handle, buffer.subspan(i * kSampleRecord, kSampleRecord));
  if (int err = DosClose(pc, handle)) RunError(pc, err);

  for (std::size_t i = 0; i < kSamples; ++i) {
    const std::uint8_t* record = buffer.data() + i * kSampleRecord;
    std::size_t n = std::min<std::size_t>(record[0], kSampleRecord - 1);
    ws.measurement.trace.s[i + 1] = ParseSampleText(std::string_view(reinterpret_cast<const char*>(record + 1), n));
  }
  FreeMem(pc, buffer);
  ws.measurement.CardiogramPath = path;
}
