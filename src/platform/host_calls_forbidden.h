// Included ahead of every platform and app source by the build: the emulated
// PC reaches the host only through HostPort and HostFileSystem, so the host's
// own exit, clock, files and environment are unusable here. (The word
// "time" cannot be poisoned: the standard library names a locale facet so.)
#pragma once
#include <cstdio>
#include <cstdlib>
#include <ctime>

#pragma GCC poison exit quick_exit _Exit system getenv fopen freopen opendir clock_gettime gettimeofday localtime gmtime
