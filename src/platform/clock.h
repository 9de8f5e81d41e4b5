// Date, time and the millisecond delay.
#pragma once
#include <cstdint>

#include "platform/host_port.h"

struct Pc;

LocalTime ReadClock(Pc& pc);
void Delay(Pc& pc, std::uint16_t ms);
