// What crosses between the program and its velmor-pdf module, in one place.
//
// The boundary is plain C: numbers, fixed arrays, pointers to bytes with
// their lengths, and functions. The program may carry a C++ runtime of its
// own, linked in, while the module (and cairo and the libraries it brings)
// uses the system's shared one. Two runtimes in one process agree on C and
// on nothing else: a std::string, an exception or a type's identity made by
// one means nothing to the other. So the program flattens what it asks for
// into the structs below, the module rebuilds its own C++ records from
// them, the PDF's bytes and any error line come back through functions the
// program gives, and no exception leaves either side.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "host/pdf/pdf_report.h"
#include "host/picture/picture.h"
#include "modules/program_module.h"

// The program's records as they cross, generated from these lists: a field
// added to a record is one edit to its list.
#define VELMOR_HEADER_FIELD_FIELDS(X, T) X(T, length, length) X(T, chars, chars)
VELMOR_MIRROR(PdfAbiHeaderField, HeaderField, VELMOR_HEADER_FIELD_FIELDS)
#define VELMOR_PATIENT_HEADER_FIELDS(X, T) \
  X(T, date, Date) X(T, time, Time) X(T, name, Name) X(T, sex, Sex) X(T, age, Age) X(T, recordNumber, RecordNumber) \
  X(T, doctor, Doctor)
VELMOR_MIRROR(PdfAbiPatientHeader, PatientHeader, VELMOR_PATIENT_HEADER_FIELDS)
VELMOR_MIRROR(PdfAbiConfirmedHeader, ConfirmedHeader, VELMOR_PATIENT_HEADER_FIELDS)
#define VELMOR_CURSOR_MARK_FIELDS(X, T) X(T, column, column) X(T, row, row) X(T, sample, sample)
VELMOR_MIRROR(PdfAbiMark, CursorMark, VELMOR_CURSOR_MARK_FIELDS)
#define VELMOR_MARK_PAIR_FIELDS(X, T) X(T, taken, taken) X(T, first, first) X(T, second, second)
VELMOR_MIRROR(PdfAbiMarkPair, MarkPair, VELMOR_MARK_PAIR_FIELDS)
#define VELMOR_MEASURED_VALUES_FIELDS(X, T)                                                                       \
  X(T, durationPixels, DurationPixels) X(T, durationSeconds, DurationSeconds) X(T, durationText, DurationText) \
  X(T, amplitudeDelta, AmplitudeDelta) X(T, amplitudeMillivolts, AmplitudeMillivolts)                        \
  X(T, amplitudeText, AmplitudeText) X(T, pulse, Pulse) X(T, pulseText, PulseText)
VELMOR_MIRROR(PdfAbiValues, MeasuredValues, VELMOR_MEASURED_VALUES_FIELDS)
#define VELMOR_MEASUREMENT_FIELDS(X, T)                                                                 \
  X(T, samples, trace.s) X(T, amplitudeScale, AmplitudeScale) X(T, values, values) X(T, goOn, GoOn) \
  X(T, cardiogramPath, CardiogramPath) X(T, durationMarks, DurationMarks) X(T, amplitudeMarks, AmplitudeMarks)
VELMOR_MIRROR(PdfAbiMeasurement, Measurement, VELMOR_MEASUREMENT_FIELDS)
#define VELMOR_LOCAL_TIME_FIELDS(X, T)                                                                          \
  X(T, year, year) X(T, month, month) X(T, day, day) X(T, dayOfWeek, dayOfWeek) X(T, hour, hour) X(T, minute, minute) \
  X(T, second, second) X(T, hundredths, hundredths)
VELMOR_MIRROR(PdfAbiTime, LocalTime, VELMOR_LOCAL_TIME_FIELDS)

enum PdfAbiPaper { kPdfAbiA4 = 0, kPdfAbiLetter = 1 };
template <>
struct Mirror<Paper> {
  using C = int;  // a PdfAbiPaper
  static void To(Paper paper, C& c) { c = paper == Paper::Letter ? kPdfAbiLetter : kPdfAbiA4; }
  static void From(C c, Paper& paper) { paper = c == kPdfAbiLetter ? Paper::Letter : Paper::A4; }
};

// LeadPage, the page of leads: each trace and each beat label by its own
// mirror; the page's own fields by theirs, its traces and labels as arrays
// beside them.
#define VELMOR_LEAD_TRACE_FIELDS(X, T)                                                                             \
  X(T, name, name) X(T, fromSeconds, fromSeconds) X(T, toSeconds, toSeconds) X(T, leftMm, leftMm) X(T, topMm, topMm) \
  X(T, widthMm, widthMm) X(T, heightMm, heightMm) X(T, baselineMm, baselineMm) X(T, rate, rate)                     \
  X(T, samplesFrom, samplesFrom) X(T, millivolts, millivolts) X(T, pulse, pulse) X(T, ownLead, ownLead)
VELMOR_MIRROR(PdfAbiLeadTrace, LeadPageTrace, VELMOR_LEAD_TRACE_FIELDS)
#define VELMOR_LEAD_BEAT_FIELDS(X, T) X(T, seconds, seconds) X(T, label, label)
VELMOR_MIRROR(PdfAbiLeadBeat, LeadPageBeat, VELMOR_LEAD_BEAT_FIELDS)
#define VELMOR_LEAD_PAGE_FIELDS(X, T)                                                                                 \
  X(T, widthMm, widthMm) X(T, heightMm, heightMm) X(T, twelveLead, twelveLead) X(T, recordName, recordName)           \
  X(T, measuredLead, measuredLead) X(T, stripStart, stripStart) X(T, stripSeconds, stripSeconds)                      \
  X(T, windowStart, windowStart) X(T, windowSeconds, windowSeconds) X(T, labelTrace, labelTrace)
struct PdfAbiLeadPage {
  VELMOR_LEAD_PAGE_FIELDS(VELMOR_MIRROR_MEMBER, LeadPage)
  const PdfAbiLeadTrace* traces;
  std::size_t traceCount;
  const PdfAbiLeadBeat* beats;
  std::size_t beatCount;
};

// PdfReportFacts: the measurement and the confirmed header it refers to,
// then its own fields, listed here, and its page of leads (null: none).
#define VELMOR_PDF_REPORT_FIELDS(X, T) \
  X(T, stored, stored) X(T, reportName, reportName) X(T, analysed, analysed) X(T, paper, paper)
struct PdfAbiReport {
  PdfAbiMeasurement m;
  PdfAbiConfirmedHeader header;
  VELMOR_PDF_REPORT_FIELDS(VELMOR_MIRROR_MEMBER, PdfReportFacts)
  const PdfAbiLeadPage* leads;
};

extern "C" {

// A Picture: width * height colour indices and the 16 colours as r, g, b.
struct PdfAbiPicture {
  int width, height;
  const std::uint8_t* index;
  std::size_t indexSize;
  std::uint8_t palette[16 * 3];
  int dpiX, dpiY;
};

// Where the module's answer goes: pdf with the PDF's bytes on success, or
// error with one line saying why not.
struct PdfAbiOut {
  ModuleSink pdf;
  ModuleSink error;
};

// The module's table, the one thing it exports: plain C like all of the
// above, since the program and the module may each run on a C++ runtime of
// their own. version comes first in every version of the table, so that a
// program can read it from a module of any other; a change to anything in
// this header raises it.
inline constexpr int kPdfModuleVersion = 3;
struct PdfModuleCalls {
  int version;
  void (*report)(const PdfAbiReport* facts, const PdfAbiOut* out);
  void (*printout)(const PdfAbiPicture* page, int paper, const PdfAbiOut* out);
};

}  // extern "C"

// The program's side: its records as the module is given them (pointing
// into them and into leads, so both must outlive the call), and the answer
// collected.
struct PdfAbiLeadsHeld {
  PdfAbiLeadPage page{};
  std::vector<PdfAbiLeadTrace> traces;
  std::vector<PdfAbiLeadBeat> beats;
};
PdfAbiReport ToAbi(const PdfReportFacts& facts, PdfAbiLeadsHeld& leads);
PdfAbiPicture ToAbi(const Picture& page);
int ToAbi(Paper paper);

class PdfAnswer {
 public:
  PdfAbiOut Out() { return {pdf_.Sink(), error_.Sink()}; }
  // The PDF's bytes; empty, with error set, when none came.
  std::string Take(std::string& error);

 private:
  std::string pdfBytes_, errorLine_;
  ModuleAnswer pdf_{pdfBytes_}, error_{errorLine_};
};

// The module's side: the program's records rebuilt as the drawing takes them.
struct PdfReportCopy {
  Measurement m;
  ConfirmedHeader header;
  LeadPage leads;
  PdfReportFacts facts{m, header, std::nullopt, {}, {}, Paper::A4};
  explicit PdfReportCopy(const PdfAbiReport& from);
  PdfReportCopy(const PdfReportCopy&) = delete;
  PdfReportCopy& operator=(const PdfReportCopy&) = delete;
};
Picture FromAbi(const PdfAbiPicture& page);
Paper PaperFromAbi(int paper);

inline constexpr ModuleFailure kPdfFailed{"the PDF could not be drawn", "an unexpected failure"};

// Runs draw (giving the PDF's bytes, or empty with its error set) and puts
// its answer to out; whatever it throws becomes the error line instead.
template <typename Draw>
void AnswerPdf(const PdfAbiOut& out, Draw draw) noexcept {
  GuardedCall(out.error, kPdfFailed, [&] {
    std::string error;
    const std::string pdf = draw(error);
    Put(pdf.empty() ? out.error : out.pdf, pdf.empty() ? error : pdf);
    return 0;
  });
}
