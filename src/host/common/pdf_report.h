// The report of one analysis as a one-page PDF for the patient record: the
// strip drawn from its samples on calibrated ECG paper (1 mm and 5 mm grid,
// 25 mm/s, 10 mm/mV, a 1 mV calibration pulse), the cursor marks, every
// value beside its normal range, the pulse and QTc, the patient data, the
// source and the program. Text is in an embedded font that holds Cyrillic,
// so it can be selected and searched.
#pragma once
#include <optional>
#include <string>

#include "platform/host_port.h"
#include "records.h"

enum class Paper { A4, Letter };

struct PaperSize {
  double widthMm, heightMm;
};
PaperSize SizeOf(Paper paper);

struct PdfReportFacts {
  const Measurement& m;
  const ConfirmedHeader& header;  // as the form confirmed it (code page 866)
  // The cardiogram file's own header, when it could be read again: the
  // strip's record and start as the file keeps them.
  std::optional<PatientHeader> stored;
  std::string reportName;  // the report file this PDF goes beside (code page 866)
  LocalTime analysed;  // when the report was written, by the program's clock
  Paper paper = Paper::A4;
};

// The PDF's bytes; empty, with error set, when it cannot be made.
std::string RenderPdfReport(const PdfReportFacts& facts, std::string& error);

// How the strip is drawn vertically: the gain on paper and whether the
// cardiogram's own scale could be trusted for it. A scale that is not
// positive, or so large or small that a millivolt would not be a sensible
// height, is drawn at the importer's default with the gain unknown; a real
// scale whose trace would not fit the paper is drawn at half or a quarter
// gain, as an electrocardiograph does.
struct StripGain {
  double pixelsPerMv = 60;  // the scale the drawing uses
  double mmPerMv = 10;
  bool known = true;
};
StripGain ChooseGain(const SampleTrace& trace, int amplitudeScale);
