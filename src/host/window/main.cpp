// velmor: the workstation in a window.
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "host/common/analysis_fanout.h"
#include "host/printing/host_outputs.h"
#include "host/common/host_options.h"
#include "host/common/posix_files.h"
#include "host/printing/print_watch.h"
#include "host/readout/readout.h"
#include "host/readout/speech_out.h"
#include "host/printing/report_leftovers.h"
#include "host/readout/report_notice.h"
#include "host/common/user_folder.h"
#include "host/common/program_about.h"
#include "cli/quote.h"
#include "host/overview/overview_picture.h"
#include "host/records/record_folders.h"
#include "host/window/window_host.h"
#include "platform/pc.h"
#include "shell/main_loop.h"

namespace {
// Exit code for a refused command line, a fault in the options and a host drive that cannot be
// mounted.
constexpr int kBadOption = 2;
constexpr int kNoDisplay = 1;

const ProgramAbout kAbout = {
    "velmor",
    "The Velmor electrocardiograph workstation in a window. Alt+Enter toggles full\n"
    "screen, Alt+R the readout under the picture, Alt+O the overview of a record\n"
    "beside it; closing the window ends the run with exit code 255.",
    "[options]",
};

// Which display the window tried, in the user's terms; empty when none is set.
std::string DisplayTried() {
  // A variable set to an empty string counts as unset; with both set, the two names are joined by
  // "or".
  const char* x = std::getenv("DISPLAY");
  const char* wayland = std::getenv("WAYLAND_DISPLAY");
  std::string tried;
  if (x && *x) tried = "X display " + Quoted(x);
  if (wayland && *wayland) tried += (tried.empty() ? "" : " or ") + std::string("Wayland display ") + Quoted(wayland);
  return tried;
}
}  // namespace

int main(int argc, char** argv) {
  const auto processStart = LatencyTrace::ProcessStart();
  HostOptions options;
  bool readoutShown = true, speak = false, overview = true;
  // The handlers write to the locals above by reference, so they may run only while main's frame
  // lives. An empty Refusal means the option was accepted.
  std::vector<CommandOption> table = {
      {"--no-readout", OptionTakes::kNothing,
       [&](const std::string&) {
         readoutShown = false;
         return Refusal();
       },
       "  --no-readout     start with the readout under the picture hidden (Alt+R shows it)\n"},
      {"--no-overview", OptionTakes::kNothing,
       [&](const std::string&) {
         overview = false;
         return Refusal();
       },
       "  --no-overview    no overview of a record beside the picture (Alt+O hides and\n"
       "                   shows it otherwise)\n"},
      {"--speak", OptionTakes::kNothing,
       [&](const std::string&) {
         speak = true;
         return Refusal();
       },
       "  --speak          say the readout and the text screens through speech-dispatcher\n"},
  };
  AddHostOptions(table, options);
  AddAboutOptions(table, kAbout);
  const CommandLineRead read = ReadCommandLine({argv + 1, argv + argc}, table, UnknownOption);
  if (read.answered) return 0;
  if (!read.refusal.empty()) {
    std::fprintf(stderr, "velmor: %s\n", read.refusal.c_str());
    return kBadOption;
  }
  // Checked once the whole line is read, so the order of the options does not matter here.
  if (Refusal fault = HostOptionsFault(options); !fault.empty()) {
    std::fprintf(stderr, "velmor: %s\n", fault.c_str());
    return kBadOption;
  }

  // Unlike the faults above, a notice is only printed and the run goes on.
  if (std::string notice = SettleUserFolder(options); !notice.empty())
    std::fprintf(stderr, "velmor: %s\n", notice.c_str());

  // The files first, so that a bad mount fails before any window shows.
  WindowHost host;
  PosixFiles hostFiles;
  RecordFolders files(hostFiles, "velmor");
  // While a CUPS server is slow to answer, the window draws and answers a
  // close (which ends the run as it always does).
  const CupsPatience patience = [&host] { return host.Delay(20); };
  // Each call of patience runs the window's events for 20 ms and gives 255 once the window is
  // closed, else 0.
  std::unique_ptr<HostPrinter> sink = MakeOptionsPrinter(options, patience);
  ReadoutKeeper readout;
  std::optional<SpeechOut> speech;
  if (speak) {
    speech.emplace([](const std::string& why) { std::fprintf(stderr, "velmor: %s\n", why.c_str()); });
    // Set only when speech holds a value, which the dereference in the handler needs.
    readout.onSay = [&speech](const Utterance& u) { speech->Say(u); };
  }
  // SetStatus ignores an unchanged line and otherwise only marks the strip for redrawing; the
  // drawing waits for the host's next present.
  readout.onChange = [&host](const Readout& now) { host.SetStatus(now.line); };
  // The host calls this just before it draws a new version of the display, so a line set during
  // the call appears together with the picture it describes.
  host.onNewPicture = [&readout](const Display& d) { readout.NoteDisplay(d); };
  // Both switches are set before host.Open, which sizes the first window by them: it adds the
  // strip's height and the overview panel's width only when they are wanted.
  host.ShowStatus(readoutShown);
  host.AllowOverview(overview);

  // The Pc below is given this watcher, not the sink itself.
  PrintWatch printer(*sink, [&] { readout.NoteMessage("printout: " + PrintoutPlace(*sink, options.printer)); });
  ReportNotice notice("velmor");
  std::unique_ptr<PdfReportWriter> pdf = MakePdfReports(options, patience);
  AnalysisFanout analyses;
  analyses.Add(notice);
  analyses.Add(readout);
  // pdf can be null, so each later use tests it, also inside onStrip.
  if (pdf) {
    analyses.Add(*pdf);
    pdf->onOutcome = [&readout](const PdfOutcome& o) {
      if (std::string line = PdfAliasReadout(o); !line.empty()) readout.NoteMessage(line);
    };
  }
  // A null strip means there is none to show: the readout gets nullopt and the host drops its
  // overview. The move into SetOverview has to stay last, since the lines before it still read
  // strip.
  files.onStrip = [&host, &readout, &pdf](std::shared_ptr<const RecordStrip> strip) {
    readout.NoteStrip(strip ? std::optional(ReadoutPlace(*strip)) : std::nullopt);
    if (pdf) pdf->NoteLeads(LeadPageOf(strip.get(), pdf->LeadSheet(), "velmor"));
    host.SetOverview(std::move(strip));
  };
  // Declared after the host, files and printer it is given, so that it is destroyed before them.
  Pc pc({host, &files, &printer});
  if (std::string fault = MountHostDrives(pc, options); !fault.empty()) {
    std::fprintf(stderr, "velmor: %s\n", fault.c_str());
    return kBadOption;
  }
  const ReportLeftovers leftovers(DosProgramHostDir(pc));
  std::string error;
  // The start time taken at the top of main becomes the zero of the latency trace.
  if (!host.Open(error, processStart)) {
    const std::string tried = DisplayTried();
    if (tried.empty())
      std::fprintf(stderr, "velmor: no display can be opened: neither DISPLAY nor WAYLAND_DISPLAY is set (%s)\n",
                   error.c_str());
    else
      std::fprintf(stderr, "velmor: cannot open the %s (%s)\n", tried.c_str(), error.c_str());
    return kNoDisplay;
  }
  // Closing the window gives 255, which also passes the test below, but HoldAfterStop returns at
  // once when the window is closed. Other codes than 0 keep the text screen up until a key is
  // pressed or the window is closed.
  const int code = RunWorkstation(pc, &analyses);
  // A stop the user did not ask for stays on the screen until it is seen.
  if (code != 0) host.HoldAfterStop(pc.display);
  return code;
}
