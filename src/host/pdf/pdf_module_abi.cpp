#include "host/pdf/pdf_module_abi.h"

#include <algorithm>
#include <cstdio>
#include <new>

namespace {


PdfAbiHeaderField Field(const HeaderField& f) {
  PdfAbiHeaderField out{f.length, {}};
  std::copy(f.chars.begin(), f.chars.end(), out.chars);
  return out;
}
HeaderField Field(const PdfAbiHeaderField& f) {
  HeaderField out;
  out.length = f.length;
  std::copy(std::begin(f.chars), std::end(f.chars), out.chars.begin());
  return out;
}

PdfAbiMarkPair Marks(const MarkPair& p) {
  return {p.taken ? 1 : 0, {p.first.column, p.first.row, p.first.sample}, {p.second.column, p.second.row, p.second.sample}};
}
MarkPair Marks(const PdfAbiMarkPair& p) {
  return {p.taken != 0, {p.first.column, p.first.row, p.first.sample}, {p.second.column, p.second.row, p.second.sample}};
}

}  // namespace

// The program's side.

PdfAbiReport ToAbi(const PdfReportFacts& f) {
  PdfAbiReport out{};
  const Measurement& m = f.m;
  std::copy(m.trace.s.begin(), m.trace.s.end(), out.samples);
  out.amplitudeScale = m.AmplitudeScale;
  for (int i = 0; i < kDurations; ++i) {
    out.durationPixels[i] = m.values.DurationPixels[i];
    out.durationSeconds[i] = m.values.DurationSeconds[i];
    out.durationText[i] = ToModuleText(m.values.DurationText[i]);
    out.durationMarks[i] = Marks(m.DurationMarks[i]);
  }
  for (int i = 0; i < kAmplitudes; ++i) {
    out.amplitudeDelta[i] = m.values.AmplitudeDelta[i];
    out.amplitudeMillivolts[i] = m.values.AmplitudeMillivolts[i];
    out.amplitudeText[i] = ToModuleText(m.values.AmplitudeText[i]);
    out.amplitudeMarks[i] = Marks(m.AmplitudeMarks[i]);
  }
  out.pulse = m.values.Pulse;
  out.pulseText = ToModuleText(m.values.PulseText);
  out.goOn = m.GoOn ? 1 : 0;
  out.cardiogramPath = ToModuleText(m.CardiogramPath);
  const ConfirmedHeader& h = f.header;
  out.time = ToModuleText(h.Time);
  out.date = ToModuleText(h.Date);
  out.name = ToModuleText(h.Name);
  out.sex = ToModuleText(h.Sex);
  out.age = ToModuleText(h.Age);
  out.recordNumber = ToModuleText(h.RecordNumber);
  out.doctor = ToModuleText(h.Doctor);
  out.hasStored = f.stored ? 1 : 0;
  if (f.stored) {
    const PatientHeader& s = *f.stored;
    out.storedDate = Field(s.Date);
    out.storedTime = Field(s.Time);
    out.storedName = Field(s.Name);
    out.storedSex = Field(s.Sex);
    out.storedAge = Field(s.Age);
    out.storedRecordNumber = Field(s.RecordNumber);
    out.storedDoctor = Field(s.Doctor);
  }
  out.reportName = ToModuleText(f.reportName);
  const LocalTime& t = f.analysed;
  out.analysed = {t.year, t.month, t.day, t.dayOfWeek, t.hour, t.minute, t.second, t.hundredths};
  out.paper = ToAbi(f.paper);
  return out;
}

PdfAbiPicture ToAbi(const Picture& page) {
  PdfAbiPicture out{page.width, page.height, page.index.data(), page.index.size(), {}, page.dpiX, page.dpiY};
  for (std::size_t i = 0; i < page.palette.size(); ++i) {
    out.palette[3 * i] = page.palette[i].r;
    out.palette[3 * i + 1] = page.palette[i].g;
    out.palette[3 * i + 2] = page.palette[i].b;
  }
  return out;
}

int ToAbi(Paper paper) { return paper == Paper::Letter ? kPdfAbiLetter : kPdfAbiA4; }

void PdfAnswer::Keep(std::string& into, const char* bytes, std::size_t size) noexcept {
  try {
    into.assign(bytes, size);
  } catch (...) {
    lost_ = true;
  }
}

void PdfAnswer::Pdf(void* sink, const char* bytes, std::size_t size) noexcept {
  auto* answer = static_cast<PdfAnswer*>(sink);
  answer->Keep(answer->pdf_, bytes, size);
}

void PdfAnswer::Error(void* sink, const char* bytes, std::size_t size) noexcept {
  auto* answer = static_cast<PdfAnswer*>(sink);
  answer->Keep(answer->error_, bytes, size);
}

std::string PdfAnswer::Take(std::string& error) {
  if (lost_) {
    error = "the PDF could not be drawn: there was no memory to keep it";
    return {};
  }
  if (!pdf_.empty()) return std::move(pdf_);
  error = error_.empty() ? "the PDF could not be drawn: its module gave no answer" : std::move(error_);
  return {};
}

// The module's side.

PdfReportCopy::PdfReportCopy(const PdfAbiReport& from) {
  std::copy(std::begin(from.samples), std::end(from.samples), m.trace.s.begin());
  m.AmplitudeScale = from.amplitudeScale;
  for (int i = 0; i < kDurations; ++i) {
    m.values.DurationPixels[i] = from.durationPixels[i];
    m.values.DurationSeconds[i] = from.durationSeconds[i];
    m.values.DurationText[i] = FromModuleText(from.durationText[i]);
    m.DurationMarks[i] = Marks(from.durationMarks[i]);
  }
  for (int i = 0; i < kAmplitudes; ++i) {
    m.values.AmplitudeDelta[i] = from.amplitudeDelta[i];
    m.values.AmplitudeMillivolts[i] = from.amplitudeMillivolts[i];
    m.values.AmplitudeText[i] = FromModuleText(from.amplitudeText[i]);
    m.AmplitudeMarks[i] = Marks(from.amplitudeMarks[i]);
  }
  m.values.Pulse = from.pulse;
  m.values.PulseText = FromModuleText(from.pulseText);
  m.GoOn = from.goOn != 0;
  m.CardiogramPath = FromModuleText(from.cardiogramPath);
  header.Time = FromModuleText(from.time);
  header.Date = FromModuleText(from.date);
  header.Name = FromModuleText(from.name);
  header.Sex = FromModuleText(from.sex);
  header.Age = FromModuleText(from.age);
  header.RecordNumber = FromModuleText(from.recordNumber);
  header.Doctor = FromModuleText(from.doctor);
  if (from.hasStored) {
    PatientHeader s;
    s.Date = Field(from.storedDate);
    s.Time = Field(from.storedTime);
    s.Name = Field(from.storedName);
    s.Sex = Field(from.storedSex);
    s.Age = Field(from.storedAge);
    s.RecordNumber = Field(from.storedRecordNumber);
    s.Doctor = Field(from.storedDoctor);
    facts.stored = s;
  }
  facts.reportName = FromModuleText(from.reportName);
  const PdfAbiTime& t = from.analysed;
  facts.analysed = {t.year, t.month, t.day, t.dayOfWeek, t.hour, t.minute, t.second, t.hundredths};
  facts.paper = PaperFromAbi(from.paper);
}

Picture FromAbi(const PdfAbiPicture& page) {
  Picture out;
  out.width = page.width;
  out.height = page.height;
  if (page.indexSize) out.index.assign(page.index, page.index + page.indexSize);
  for (std::size_t i = 0; i < out.palette.size(); ++i)
    out.palette[i] = {page.palette[3 * i], page.palette[3 * i + 1], page.palette[3 * i + 2]};
  out.dpiX = page.dpiX;
  out.dpiY = page.dpiY;
  return out;
}

Paper PaperFromAbi(int paper) { return paper == kPdfAbiLetter ? Paper::Letter : Paper::A4; }

void AnswerPdfFailure(const PdfAbiOut& out, const char* why) noexcept {
  char line[512];
  const int n = std::snprintf(line, sizeof line, "the PDF could not be drawn: %s", why);
  out.error(out.sink, line, n < 0 ? 0 : std::min(static_cast<std::size_t>(n), sizeof line - 1));
}
