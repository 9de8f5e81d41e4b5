// The report of one analysis as a one-page PDF for the patient record: the
// strip drawn from its samples on calibrated ECG paper (1 mm and 5 mm grid,
// 25 mm/s, 10 mm/mV, a 1 mV calibration pulse), the cursor marks, every
// value beside its normal range, the pulse and QTc, the patient data, the
// source and the program. Text is in an embedded font that holds Cyrillic,
// so it can be selected and searched.
#pragma once
#include <optional>
#include <string>
#include <string_view>

#include "host/common/paper.h"
#include "host/pdf/lead_page.h"
#include "platform/host_port.h"
#include "records.h"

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
  // For a strip of a record with more than one lead, the record around it:
  // a second page, landscape, of its leads at the first page's scale.
  const LeadPage* leads = nullptr;
};

// The PDF's bytes; empty, with error set, when it cannot be made.
std::string RenderPdfReport(const PdfReportFacts& facts, std::string& error);

// Every PDF report names the record number it was made for in its document
// information, as its keywords: "VelmorRecordNumber=hex:" and the number's
// bytes in hex digits (so any number reads back exactly as the form
// confirmed it, and the entry is plain ASCII, written as it stands). A PDF
// found under the name a report's PDF would take is replaced only when it
// is one of these for the same number.
inline std::string PdfRecordKeywords(std::string_view recordNumber) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  std::string keywords = "VelmorRecordNumber=hex:";
  for (unsigned char c : recordNumber) keywords += {kDigits[c >> 4], kDigits[c & 15]};
  return keywords;
}
// Whether a file's bytes are a PDF report of this record number: its
// keywords as the PDF's document information holds them.
inline bool IsPdfReportOf(std::string_view bytes, std::string_view recordNumber) {
  const std::string entry = "/Keywords (" + PdfRecordKeywords(recordNumber) + ")";
  return bytes.starts_with("%PDF-") && bytes.find(entry) != std::string_view::npos;
}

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
