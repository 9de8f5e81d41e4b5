// velmor.js: the workstation in a web page. Drive C: lives in the page's
// memory: C:\SAMPLES holds the sample cardiograms (and the files the user
// adds), C:\VELMOR is the program's own directory, where reports and
// printouts land for the page to offer.
#include <sys/stat.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "host/common/civil_time.h"
#include "host/common/analysis_fanout.h"
#include "host/printing/file_printer.h"
#include "host/printing/pdf_report_writer.h"
#include "host/common/host_options.h"
#include "host/common/posix_files.h"
#include "host/printing/print_watch.h"
#include "host/readout/readout.h"
#include "host/readout/report_notice.h"
#include "host/web/browser_calls.h"
#include "host/web/page_records.h"
#include "host/web/web_pdf.h"
#include "host/web/web_host.h"
#include "platform/pc.h"
#include "shell/main_loop.h"

namespace {

// The whole run; what it made is gone when it returns, its last printout's
// picture kept.
int Run(std::optional<std::time_t> clockStart) {
  for (const char* dir : {"/C", "/C/SAMPLES", "/C/VELMOR"}) mkdir(dir, 0777);
  HostOptions options;
  options.drives = {{'C', "/C"}};
  options.home = "/C/VELMOR";
  options.cwd = "/C/SAMPLES";

  WebHost host(clockStart);
  PosixFiles hostFiles;
  // Every record file added to the page shows as a folder of strips.
  PageRecords files(hostFiles);
  // The printer's spool file and the pictures of its printouts land in the
  // program's own directory, where the page offers them.
  std::unique_ptr<FilePrinter> sink = MakeHostPrinter(options);
  // The readout under the canvas, and for screen readers its sentences and
  // the text screen's rows.
  ReadoutKeeper readout;
  readout.onChange = [](const Readout& now) { BrowserReadout(now.line.c_str()); };
  readout.onSay = [](const Utterance& u) { BrowserSay(u.text.c_str(), u.language.c_str()); };
  readout.onRows = [](const std::vector<std::string>& rows) {
    std::string all;
    for (const std::string& row : rows) all += row + "\n";
    BrowserScreenRows(all.c_str());
  };
  // A cardiogram loaded since the last picture is told first: the readout
  // names the beat under the cursor in a record's strip, and the page shows
  // the record's overview beside the canvas.
  host.onNewPicture = [&readout, &files](const Display& d) {
    if (auto loaded = files.TakeLoaded()) {
      BrowserRecordStrip(*loaded ? 1 : 0);
      readout.NoteStrip(std::move(*loaded));
    }
    readout.NoteDisplay(d);
  };
  PrintWatch printer(*sink, [&] { readout.NoteMessage("printout: " + PrintoutPlace(*sink, options.printer)); });
  ReportNotice notice("velmor");
  // The PDF report beside each report, made by the page (web_pdf.h).
  // With a record's strip, the PDF ends in the page of the record's leads.
  PdfReportSettings pdfSettings;
  pdfSettings.render = [&files](const PdfReportFacts& facts, std::string& error) {
    return RenderPagePdf(facts, files.LastWasRecord(), error);
  };
  PdfReportWriter pdf(pdfSettings);
  pdf.onOutcome = [&readout](const PdfOutcome& o) {
    if (std::string line = PdfAliasReadout(o); !line.empty()) readout.NoteMessage(line);
  };
  AnalysisFanout analyses;
  analyses.Add(notice);
  analyses.Add(readout);
  analyses.Add(pdf);
  Pc pc({host, &files, &printer});
  if (std::string fault = MountHostDrives(pc, options); !fault.empty()) {
    BrowserConsoleLine(("velmor: " + fault).c_str());
    return 1;
  }
  const int code = RunWorkstation(pc, &analyses);
  PresentIfChanged(pc);
  host.Flush();
  return code;
}

}  // namespace

int main() {
  char clock[64];
  BrowserClockParameter(clock, sizeof clock);
  std::optional<std::time_t> clockStart;
  if (std::time_t t; clock[0] && ParseCivilTime(clock, 'T', t))
    clockStart = t;
  else if (clock[0])
    BrowserConsoleLine(("velmor: clock wants YYYY-MM-DDTHH:MM:SS, not \"" + std::string(clock) + "\"; the local time is used").c_str());
  const int code = Run(clockStart);
  BrowserProgramEnded(code);
  return code;
}
