// What the host gives the emulated PC when it is made: its picture, keys,
// clock and console, its files and its printer. The PC keeps these for its
// whole life; nothing is plugged in afterwards.
#pragma once

class HostPort;
class HostFileSystem;
class HostPrinter;

struct HostServices {
  HostPort& port;
  HostFileSystem* files = nullptr;  // none: no drives can be mounted
  HostPrinter* printer = nullptr;   // none: nothing hangs on the printer port
};
