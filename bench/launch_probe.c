/* Starts a program, waits until it writes a line holding MARK on standard
   error, then ends it with SIGTERM (which SDL turns into a quit request).
   Prints: the time from launch to that line in microseconds, the
   program's peak resident memory in kB, and the number that follows MARK
   in the line (the program's own figure; -1 when none).
   Usage: launch_probe MARK HOLD-MS PROGRAM [ARGS...] */
#define _GNU_SOURCE
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

static long long NowUs(void) {
  struct timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return t.tv_sec * 1000000LL + t.tv_nsec / 1000;
}

int main(int argc, char** argv) {
  if (argc < 4) {
    fprintf(stderr, "usage: launch_probe MARK HOLD-MS PROGRAM [ARGS...]\n");
    return 2;
  }
  const char* mark = argv[1];
  int holdMs = atoi(argv[2]);
  int pipefd[2];
  if (pipe(pipefd) != 0) return 1;
  long long start = NowUs();
  pid_t child = fork();
  if (child == 0) {
    /* The program's own output is not the probe's. */
    freopen("/dev/null", "w", stdout);
    dup2(pipefd[1], 2);
    close(pipefd[0]);
    close(pipefd[1]);
    execvp(argv[3], argv + 3);
    _exit(127);
  }
  close(pipefd[1]);
  FILE* err = fdopen(pipefd[0], "r");
  char line[512];
  long long seen = -1, own = -1;
  while (fgets(line, sizeof line, err)) {
    const char* at = strstr(line, mark);
    if (at) {
      seen = NowUs() - start;
      char* end = NULL;
      long long n = strtoll(at + strlen(mark), &end, 10);
      if (end != at + strlen(mark)) own = n;
      break;
    }
  }
  if (holdMs > 0) usleep(holdMs * 1000);
  kill(child, SIGTERM);
  int status = 0;
  struct rusage usage;
  wait4(child, &status, 0, &usage);
  if (seen < 0) {
    fprintf(stderr, "launch_probe: %s never wrote \"%s\"\n", argv[3], mark);
    return 1;
  }
  printf("%lld %ld %lld\n", seen, usage.ru_maxrss, own);
  return 0;
}
