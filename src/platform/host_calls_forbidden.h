// Included ahead of every platform and app source by the build: the emulated
// PC reaches the host only through HostPort and HostFileSystem, so the host's
// own exit, clock, files, console streams, processes and environment are
// unusable here. (The word "time" cannot be poisoned: the standard library
// names a locale facet so.)
//
// A poisoned name is an error wherever it appears after this point, in a
// header too, so the standard headers that mention one of them in passing
// are read first; after that, host streams, <filesystem> and the <chrono>
// clocks fail to compile whether or not their header was already read.
// Host headers included by name (SDL, POSIX) are refused by the layer check
// of the build (cmake/check_layer.cmake).
#pragma once
#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <deque>
#include <map>
#include <memory>
#include <optional>
#include <source_location>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

// Process, environment and host clock.
#pragma GCC poison exit quick_exit _Exit atexit system getenv popen fork clock_gettime gettimeofday localtime gmtime
// Host files and directories.
#pragma GCC poison fopen freopen opendir readdir getcwd chdir mkdir rmdir unlink lstat fstat
// Host console streams.
#pragma GCC poison printf puts fputs fwrite fread fprintf cout cerr clog cin
// <fstream>, <filesystem> and the <chrono> clocks.
#pragma GCC poison ifstream ofstream fstream basic_ifstream basic_ofstream basic_fstream basic_filebuf filesystem
#pragma GCC poison system_clock steady_clock high_resolution_clock file_clock
// Threads and sleeping.
#pragma GCC poison usleep nanosleep sleep_for sleep_until
// SDL.
#pragma GCC poison SDL_Init SDL_main SDL_GetTicks SDL_Delay SDL_PollEvent
