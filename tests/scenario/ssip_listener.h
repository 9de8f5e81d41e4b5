// A stand-in speech server for the tests: listens on a Unix socket of its
// own, speaks enough of SSIP (speech-dispatcher's protocol) for libspeechd,
// and keeps every message it is asked to say with the language and
// priority set for it. It can hang up after a number of messages, as a
// server that dies does.
#pragma once
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace scenario {

struct Spoken {
  std::string text, language, priority;
};

class SsipListener {
 public:
  // hangUpAfter: messages taken before the listener closes every
  // connection and stops listening (0: never).
  SsipListener(const std::filesystem::path& socketPath, int hangUpAfter = 0)
      : path_(socketPath), hangUpAfter_(hangUpAfter) {
    fd_ = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    std::strncpy(addr.sun_path, path_.c_str(), sizeof addr.sun_path - 1);
    ok_ = fd_ >= 0 && bind(fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0 && listen(fd_, 4) == 0;
    if (ok_) thread_ = std::thread([this] { Serve(); });
  }
  ~SsipListener() {
    stop_ = true;
    if (fd_ >= 0) shutdown(fd_, SHUT_RDWR);
    if (thread_.joinable()) thread_.join();
    if (fd_ >= 0) close(fd_);
    std::error_code ignored;
    std::filesystem::remove(path_, ignored);
  }
  bool Ok() const { return ok_; }
  std::string Address() const { return "unix_socket:" + path_.string(); }
  std::vector<Spoken> Messages() {
    std::lock_guard<std::mutex> held(lock_);
    return spoken_;
  }

 private:
  static bool Send(int c, const std::string& s) { return write(c, s.data(), s.size()) == static_cast<ssize_t>(s.size()); }

  void Serve() {
    while (!stop_) {
      const int c = accept(fd_, nullptr, nullptr);
      if (c < 0) return;
      Talk(c);
      close(c);
      if (hungUp_) return;
    }
  }

  // One client, command by command; SPEAK takes lines up to a lone ".".
  void Talk(int c) {
    std::string buffer, language, priority = "text";
    bool data = false;
    std::string message;
    char chunk[4096];
    for (;;) {
      std::size_t end;
      while ((end = buffer.find("\r\n")) == std::string::npos) {
        const ssize_t n = read(c, chunk, sizeof chunk);
        if (n <= 0) return;
        buffer.append(chunk, static_cast<std::size_t>(n));
      }
      std::string line = buffer.substr(0, end);
      buffer.erase(0, end + 2);
      if (data) {
        if (line != ".") {
          if (line.rfind("..", 0) == 0) line.erase(0, 1);
          message += (message.empty() ? "" : "\n") + line;
          continue;
        }
        data = false;
        int taken;
        {
          std::lock_guard<std::mutex> held(lock_);
          spoken_.push_back({message, language, priority});
          taken = static_cast<int>(spoken_.size());
        }
        message.clear();
        if (hangUpAfter_ > 0 && taken >= hangUpAfter_) {
          hungUp_ = true;
          return;
        }
        if (!Send(c, "225-" + std::to_string(taken) + "\r\n225 OK MESSAGE QUEUED\r\n")) return;
        continue;
      }
      std::string upper = line;
      std::transform(upper.begin(), upper.end(), upper.begin(), [](unsigned char ch) { return std::toupper(ch); });
      if (upper == "SPEAK") {
        data = true;
        if (!Send(c, "230 OK RECEIVING DATA\r\n")) return;
      } else if (upper == "QUIT") {
        Send(c, "231 HAPPY HACKING\r\n");
        return;
      } else {
        if (upper.rfind("SET SELF LANGUAGE ", 0) == 0) language = line.substr(18);
        if (upper.rfind("SET SELF PRIORITY ", 0) == 0) {
          priority = line.substr(18);
          std::transform(priority.begin(), priority.end(), priority.begin(), [](unsigned char ch) { return std::tolower(ch); });
        }
        if (!Send(c, "200 OK\r\n")) return;
      }
    }
  }

  std::filesystem::path path_;
  int hangUpAfter_;
  int fd_ = -1;
  bool ok_ = false;
  std::atomic<bool> stop_{false}, hungUp_{false};
  std::thread thread_;
  std::mutex lock_;
  std::vector<Spoken> spoken_;
};

}  // namespace scenario
