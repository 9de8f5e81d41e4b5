#include "host/printing/cups_printer.h"

#include "host/printing/cups_library.h"

#include <cstdio>

#include "host/pdf/printout_pdf.h"

namespace {
const char* Media(Paper paper) { return paper == Paper::Letter ? "na_letter_8.5x11in" : "iso_a4_210x297mm"; }

std::string Shown(const std::string& queue) { return queue.empty() ? "the default CUPS queue" : "CUPS queue " + queue; }

// The destination, or nullptr with error set: a queue the server lacks, a
// server that cannot be reached and a missing libcups all end here.
cups_dest_t* FindDest(const CupsCalls* cups, const std::string& queue, std::string& error) {
  if (!cups) return nullptr;
  cups_dest_t* dest = cups->getNamedDest(CUPS_HTTP_DEFAULT, queue.empty() ? nullptr : queue.c_str(), nullptr);
  if (!dest) error = Shown(queue) + ": " + cups->lastErrorString();
  return dest;
}
}  // namespace

bool IsCupsDestination(std::string_view printer) { return printer.starts_with(kCupsPrefix); }

bool SubmitPdfJob(const std::string& queue, std::string_view pdf, const std::string& title, Paper paper,
                  std::string& error) {
  const CupsCalls* cups = LoadCups(error);
  cups_dest_t* dest = FindDest(cups, queue, error);
  if (!dest) return false;
  cups_option_t* options = nullptr;
  int count = cups->addOption("media", Media(paper), 0, &options);
  cups_dinfo_t* info = cups->copyDestInfo(CUPS_HTTP_DEFAULT, dest);
  int job = 0;
  bool ok =
      info && cups->createDestJob(CUPS_HTTP_DEFAULT, dest, info, &job, title.c_str(), count, options) == IPP_STATUS_OK;
  if (ok)
    ok = cups->startDestDocument(CUPS_HTTP_DEFAULT, dest, info, job, title.c_str(), CUPS_FORMAT_PDF, count, options,
                                 1) == HTTP_STATUS_CONTINUE;
  if (ok) ok = cups->writeRequestData(CUPS_HTTP_DEFAULT, pdf.data(), pdf.size()) == HTTP_STATUS_CONTINUE;
  // The document is finished even after a failed write, so the connection
  // is left ready for the next job.
  if (job > 0 && cups->finishDestDocument(CUPS_HTTP_DEFAULT, dest, info) != IPP_STATUS_OK) ok = false;
  if (!ok) {
    error = Shown(queue) + ": the job was not taken (" + cups->lastErrorString() + ")";
    if (job > 0) cups->cancelDestJob(CUPS_HTTP_DEFAULT, dest, job);
  }
  cups->freeDestInfo(info);
  cups->freeOptions(count, options);
  cups->freeDests(1, dest);
  return ok;
}

std::uint8_t CupsPrinter::PrintChar(std::uint8_t byte) {
  if (status_ != printer_status::kReady) return status_;
  // Off line from the first byte when there is no queue to print on, as a
  // printer that is switched off answers.
  if (!checked_) {
    checked_ = true;
    std::string error;
    const CupsCalls* cups = LoadCups(error);
    cups_dest_t* dest = FindDest(cups, queue_, error);
    if (!dest) {
      std::fprintf(stderr, "velmor: %s\n", error.c_str());
      return status_ = printer_status::kOffline;
    }
    cups->freeDests(1, dest);
  }
  page_.Feed(byte);
  return status_;
}

std::uint8_t CupsPrinter::EndJob() {
  if (status_ != printer_status::kReady || !page_.Printed()) return status_;
  const Picture page = page_.Page();
  page_.NewPage();
  checked_ = false;
  std::string error;
  const std::string pdf = RenderPrintoutPdf(page, paper_, error);
  if (pdf.empty() || !SubmitPdfJob(queue_, pdf, "Velmor printout", paper_, error)) {
    std::fprintf(stderr, "velmor: %s\n", error.c_str());
    status_ = printer_status::kOffline;
  }
  return status_;
}
