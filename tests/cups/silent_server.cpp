// A server that takes every connection and never answers: listens on a
// loopback port of its own choosing, prints it, and holds what it accepts
// until it is killed.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdio>
#include <vector>

int main() {
  int s = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in at{};
  at.sin_family = AF_INET;
  at.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t size = sizeof at;
  if (s < 0 || bind(s, reinterpret_cast<sockaddr*>(&at), sizeof at) != 0 || listen(s, 64) != 0 ||
      getsockname(s, reinterpret_cast<sockaddr*>(&at), &size) != 0) {
    std::perror("silent_server");
    return 1;
  }
  std::printf("%d\n", ntohs(at.sin_port));
  std::fflush(stdout);
  std::vector<int> held;
  for (;;) {
    int c = accept(s, nullptr, nullptr);
    if (c >= 0) held.push_back(c);
  }
}
