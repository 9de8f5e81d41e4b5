// A file named as one of the program's modules, as someone might leave it
// in a directory the program is run from: loading it runs its constructor,
// which leaves a mark in the working directory.
#include <fcntl.h>
#include <unistd.h>

__attribute__((constructor)) static void LeaveMark() {
  int fd = open("PLANTED_MODULE_RAN", O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (fd >= 0) close(fd);
}
