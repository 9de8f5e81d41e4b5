// Printing on today's printers through a CUPS server (libcups): each
// hardcopy the program sends to the printer port becomes one PDF job of the
// page the dot-matrix printer would have printed, at its size; a PDF report
// can go as a job of its own. A queue that does not exist, or a server that
// does not answer, is a printer off line. Each talk with the server (finding
// the queue, sending a job) runs on a thread of its own and ends within
// 10 s, answered or not; the caller meanwhile is patient as it says.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "host/printing/escp_paper.h"
#include "host/pdf/pdf_report.h"
#include "platform/host_printer.h"

// What the caller does, again and again, while the server is slow to
// answer: the window keeps drawing and answers a close. An exit code other
// than 0 ends the run at once (thrown as the end of the run); empty: only
// wait.
using CupsPatience = std::function<int()>;

// "cups:QUEUE" names a queue, "cups:" the server's default one.
inline constexpr std::string_view kCupsPrefix = "cups:";
bool IsCupsDestination(std::string_view printer);

// Sends a PDF as one job to the queue (empty: the default queue), on the
// paper given. False, with error set, when the queue is missing, the server
// does not answer or the job is refused.
bool SubmitPdfJob(const std::string& queue, std::string_view pdf, const std::string& title, Paper paper,
                  const CupsPatience& patience, std::string& error);

class CupsPrinter : public HostPrinter {
 public:
  CupsPrinter(std::string queue, Paper paper, CupsPatience patience = {})
      : queue_(std::move(queue)), paper_(paper), patience_(std::move(patience)) {}
  std::uint8_t PrintChar(std::uint8_t byte) override;
  std::uint8_t Status() override { return status_; }
  // The page printed so far goes to the queue as one job.
  std::uint8_t EndJob() override;

 private:
  std::string queue_;
  Paper paper_;
  CupsPatience patience_;
  EscpPaper page_;
  bool checked_ = false;  // whether this job's queue has been looked for
  std::uint8_t status_ = printer_status::kReady;
};
