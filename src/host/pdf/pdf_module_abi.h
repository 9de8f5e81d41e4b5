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
#include <exception>
#include <string>

#include "host/pdf/pdf_report.h"
#include "host/picture/picture.h"
#include "modules/program_module.h"

extern "C" {

struct PdfAbiHeaderField {
  std::uint8_t length;
  char chars[30];
};

struct PdfAbiMark {
  int column, row, sample;
};

struct PdfAbiMarkPair {
  int taken;
  PdfAbiMark first, second;
};

struct PdfAbiTime {
  int year, month, day, dayOfWeek, hour, minute, second, hundredths;
};

enum PdfAbiPaper { kPdfAbiA4 = 0, kPdfAbiLetter = 1 };

// PdfReportFacts: the measurement, the confirmed header, the file's own
// header when it was read again, the report's name, the time and the paper.
struct PdfAbiReport {
  std::int16_t samples[298];
  std::int16_t amplitudeScale;
  std::int16_t durationPixels[kDurations];
  double durationSeconds[kDurations];
  ModuleText durationText[kDurations];
  std::int16_t amplitudeDelta[kAmplitudes];
  double amplitudeMillivolts[kAmplitudes];
  ModuleText amplitudeText[kAmplitudes];
  double pulse;
  ModuleText pulseText;
  int goOn;
  ModuleText cardiogramPath;
  PdfAbiMarkPair durationMarks[kDurations];
  PdfAbiMarkPair amplitudeMarks[kAmplitudes];
  ModuleText time, date, name, sex, age, recordNumber, doctor;
  int hasStored;
  PdfAbiHeaderField storedDate, storedTime, storedName, storedSex, storedAge, storedRecordNumber, storedDoctor;
  ModuleText reportName;
  PdfAbiTime analysed;
  int paper;  // a PdfAbiPaper
};

// A Picture: width * height colour indices and the 16 colours as r, g, b.
struct PdfAbiPicture {
  int width, height;
  const std::uint8_t* index;
  std::size_t indexSize;
  std::uint8_t palette[16 * 3];
  int dpiX, dpiY;
};

// Where the module's answer goes: pdf with the PDF's bytes on success, or
// error with one line saying why not. Neither may throw.
typedef void (*PdfAbiPut)(void* sink, const char* bytes, std::size_t size);
struct PdfAbiOut {
  void* sink;
  PdfAbiPut pdf;
  PdfAbiPut error;
};

// The module's table, the one thing it exports: plain C like all of the
// above, since the program and the module may each run on a C++ runtime of
// their own. version comes first in every version of the table, so that a
// program can read it from a module of any other; a change to anything in
// this header raises it.
inline constexpr int kPdfModuleVersion = 1;
struct PdfModuleCalls {
  int version;
  void (*report)(const PdfAbiReport* facts, const PdfAbiOut* out);
  void (*printout)(const PdfAbiPicture* page, int paper, const PdfAbiOut* out);
};

}  // extern "C"

// The program's side: its records as the module is given them (pointing
// into them, so they must outlive the call), and the answer collected.
PdfAbiReport ToAbi(const PdfReportFacts& facts);
PdfAbiPicture ToAbi(const Picture& page);
int ToAbi(Paper paper);

class PdfAnswer {
 public:
  PdfAbiOut Out() { return {this, Pdf, Error}; }
  // The PDF's bytes; empty, with error set, when none came.
  std::string Take(std::string& error);

 private:
  static void Pdf(void* sink, const char* bytes, std::size_t size) noexcept;
  static void Error(void* sink, const char* bytes, std::size_t size) noexcept;
  void Keep(std::string& into, const char* bytes, std::size_t size) noexcept;
  std::string pdf_, error_;
  bool lost_ = false;  // an answer came but could not be kept
};

// The module's side: the program's records rebuilt as the drawing takes them.
struct PdfReportCopy {
  Measurement m;
  ConfirmedHeader header;
  PdfReportFacts facts{m, header, std::nullopt, {}, {}, Paper::A4};
  explicit PdfReportCopy(const PdfAbiReport& from);
  PdfReportCopy(const PdfReportCopy&) = delete;
  PdfReportCopy& operator=(const PdfReportCopy&) = delete;
};
Picture FromAbi(const PdfAbiPicture& page);
Paper PaperFromAbi(int paper);

// "the PDF could not be drawn: why" to out.
void AnswerPdfFailure(const PdfAbiOut& out, const char* why) noexcept;

// Runs draw (giving the PDF's bytes, or empty with its error set) and puts
// its answer to out; whatever it throws becomes the error line instead.
template <typename Draw>
void AnswerPdf(const PdfAbiOut& out, Draw draw) noexcept {
  try {
    std::string error;
    const std::string pdf = draw(error);
    if (pdf.empty())
      out.error(out.sink, error.data(), error.size());
    else
      out.pdf(out.sink, pdf.data(), pdf.size());
  } catch (const std::exception& e) {
    AnswerPdfFailure(out, e.what());
  } catch (...) {
    AnswerPdfFailure(out, "an unexpected failure");
  }
}
