#include "host/printing/cups_printer.h"

#include "host/printing/cups_library.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <memory>
#include <mutex>
#include <thread>

#include "host/pdf/printout_pdf.h"
#include "platform/runtime_error.h"

namespace {
using Clock = std::chrono::steady_clock;
// All of one talk with the server (finding the queue, and sending a job)
// ends within this, answered or not; the talk itself gives up a little
// sooner, so that an answer that comes at the last moment is still heard.
constexpr auto kServerPatience = std::chrono::seconds(10);
constexpr auto kTalkDeadline = std::chrono::milliseconds(9500);
constexpr double kPollSeconds = 0.25;
// How often the caller's patience is asked while it waits.
constexpr auto kPatienceStep = std::chrono::milliseconds(20);

const char* Media(Paper paper) { return paper == Paper::Letter ? "na_letter_8.5x11in" : "iso_a4_210x297mm"; }

std::string Shown(const std::string& queue) { return queue.empty() ? "the default CUPS queue" : "CUPS queue " + queue; }

// One talk with the server, on a thread of its own: what the caller asked
// for, and what came of it. Shared by the two threads, so that a caller who
// stops waiting leaves the talk to end by itself.
struct Talk {
  CupsCalls cups;  // a copy: the talk may outlive the caller
  std::string queue;
  std::string pdf;  // empty: only look for the queue
  std::string title;
  Paper paper = Paper::A4;
  Clock::time_point deadline;
  std::atomic<bool> abandoned{false};

  std::mutex lock;
  std::condition_variable ended;
  bool done = false;
  bool ok = false;
  std::string error;

  bool TimedOut() const { return abandoned || Clock::now() >= deadline; }
  // The server as a person would name it: its socket, or its host and port.
  std::string Server() const {
    std::string where = cups.server() ? cups.server() : "";
    return where.starts_with('/') ? where : where + ":" + std::to_string(cups.port());
  }
  std::string NoAnswer() const {
    return Shown(queue) + ": the CUPS server " + Server() + " did not answer within " +
           std::to_string(std::chrono::duration_cast<std::chrono::seconds>(kServerPatience).count()) + " s";
  }
};

// Told by libcups each time it has waited a poll's length for the server:
// whether to wait on.
int KeepWaiting(http_t*, void* talk) { return !static_cast<Talk*>(talk)->TimedOut(); }

// The talk itself, on its own connection, whose every wait asks
// KeepWaiting; true, or false with error set.
bool Converse(Talk& t, std::string& error) {
  const CupsCalls& cups = t.cups;
  const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(t.deadline - Clock::now()).count();
  http_t* http = cups.connect(cups.server(), cups.port(), nullptr, AF_UNSPEC, cups.encryption(), 1,
                              static_cast<int>(std::max<long long>(left, 1)), nullptr);
  if (!http) {
    error = t.TimedOut() ? t.NoAnswer()
                         : Shown(t.queue) + ": the CUPS server " + t.Server() + " cannot be reached (" +
                               cups.lastErrorString() + ")";
    return false;
  }
  cups.setTimeout(http, kPollSeconds, KeepWaiting, &t);
  // A question any server answers at once: one that does not is not asked
  // more (finding a queue would try the server again and again).
  ipp_t* answer = cups.doRequest(http, cups.newRequest(IPP_OP_CUPS_GET_DEFAULT), "/");
  if (answer) cups.deleteIpp(answer);
  cups_dest_t* dest = nullptr;
  if (!t.TimedOut()) dest = cups.getNamedDest(http, t.queue.empty() ? nullptr : t.queue.c_str(), nullptr);
  if (!dest) {
    error = t.TimedOut() ? t.NoAnswer() : Shown(t.queue) + ": " + cups.lastErrorString();
    cups.close(http);
    return false;
  }
  bool ok = true;
  if (!t.pdf.empty()) {
    cups_option_t* options = nullptr;
    int count = cups.addOption("media", Media(t.paper), 0, &options);
    cups_dinfo_t* info = cups.copyDestInfo(http, dest);
    int job = 0;
    ok = info && cups.createDestJob(http, dest, info, &job, t.title.c_str(), count, options) == IPP_STATUS_OK;
    if (ok)
      ok = cups.startDestDocument(http, dest, info, job, t.title.c_str(), CUPS_FORMAT_PDF, count, options, 1) ==
           HTTP_STATUS_CONTINUE;
    if (ok) ok = cups.writeRequestData(http, t.pdf.data(), t.pdf.size()) == HTTP_STATUS_CONTINUE;
    // The document is finished even after a failed write, so the connection
    // is left ready for the next request.
    if (job > 0 && cups.finishDestDocument(http, dest, info) != IPP_STATUS_OK) ok = false;
    if (!ok) {
      error = t.TimedOut() ? t.NoAnswer()
                           : Shown(t.queue) + ": the job was not taken (" + cups.lastErrorString() + ")";
      if (job > 0) cups.cancelDestJob(http, dest, job);
    }
    cups.freeDestInfo(info);
    cups.freeOptions(count, options);
  }
  cups.freeDests(1, dest);
  cups.close(http);
  return ok;
}

// Runs the talk on a thread of its own and waits for it at most the
// server's patience, asking patience meanwhile; a patience that says the
// run ends ends it here.
bool Talked(const std::shared_ptr<Talk>& talk, const CupsPatience& patience, std::string& error) {
  const auto start = Clock::now();
  talk->deadline = start + kTalkDeadline;
  std::thread([talk] {
    std::string why;
    const bool ok = Converse(*talk, why);
    std::lock_guard<std::mutex> hold(talk->lock);
    talk->ok = ok;
    talk->error = why;
    talk->done = true;
    talk->ended.notify_all();
  }).detach();
  const auto giveUp = start + kServerPatience;
  std::unique_lock<std::mutex> hold(talk->lock);
  while (!talk->done) {
    if (Clock::now() >= giveUp) {
      // Left to end by itself: its own waits end by its deadline.
      talk->abandoned = true;
      error = talk->NoAnswer();
      return false;
    }
    if (!patience) {
      talk->ended.wait_until(hold, giveUp);
      continue;
    }
    hold.unlock();
    const int code = patience();
    hold.lock();
    if (code != 0) {
      talk->abandoned = true;
      throw ProgramExit{code};
    }
    if (!talk->done) talk->ended.wait_for(hold, kPatienceStep);
  }
  if (!talk->ok) error = talk->error;
  return talk->ok;
}

std::shared_ptr<Talk> NewTalk(const CupsCalls& cups, const std::string& queue) {
  auto talk = std::make_shared<Talk>();
  talk->cups = cups;
  talk->queue = queue;
  return talk;
}
}  // namespace

bool IsCupsDestination(std::string_view printer) { return printer.starts_with(kCupsPrefix); }

bool SubmitPdfJob(const std::string& queue, std::string_view pdf, const std::string& title, Paper paper,
                  const CupsPatience& patience, std::string& error) {
  const CupsCalls* cups = LoadCups(error);
  if (!cups) return false;
  auto talk = NewTalk(*cups, queue);
  talk->pdf = std::string(pdf);
  talk->title = title;
  talk->paper = paper;
  return Talked(talk, patience, error);
}

std::uint8_t CupsPrinter::PrintChar(std::uint8_t byte) {
  if (status_ != printer_status::kReady) return status_;
  // Off line from the first byte when there is no queue to print on, as a
  // printer that is switched off answers.
  if (!checked_) {
    checked_ = true;
    std::string error;
    const CupsCalls* cups = LoadCups(error);
    if (!cups || !Talked(NewTalk(*cups, queue_), patience_, error)) {
      std::fprintf(stderr, "velmor: %s\n", error.c_str());
      return status_ = printer_status::kOffline;
    }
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
  if (pdf.empty() || !SubmitPdfJob(queue_, pdf, "Velmor printout", paper_, patience_, error)) {
    std::fprintf(stderr, "velmor: %s\n", error.c_str());
    status_ = printer_status::kOffline;
  }
  return status_;
}
