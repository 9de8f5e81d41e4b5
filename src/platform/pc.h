// The emulated PC: every device the program uses, and the host behind them.
// One is made by the program entry and handed to everything by reference.
// The devices are the platform's own: the app layers reach them only
// through the services, as a program reaches a PC's through its BIOS and
// DOS, and the build refuses an app file that names one of these fields.
#pragma once
#include <cstddef>
#include <cstdint>

#include "platform/clock.h"
#include "platform/cp866.h"
#include "platform/display.h"
#include "platform/dos_files.h"
#include "platform/graphics.h"
#include "platform/host_port.h"
#include "platform/host_services.h"
#include "platform/keyboard.h"
#include "platform/memory_arena.h"
#include "platform/processor.h"
#include "platform/runtime_error.h"
#include "platform/text_console.h"

struct Pc {
  explicit Pc(const HostServices& services, std::size_t heapBytes = kDefaultHeapBytes);
  HostPort& host;
  Display display;
  Console console;
  Keyboard keyboard;
  Graphics graphics;
  MemoryArena heap;
  Dos dos;
  HostPrinter* printer = nullptr;  // on the first parallel port
  std::uint64_t activity = 0;  // grows with every delay and key read
  std::uint64_t presentedVersion = ~0ull;
};

// Shows the picture to the host if it changed since it was last shown.
void PresentIfChanged(Pc& pc);
