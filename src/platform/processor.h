// Processor identification: a name and a clock in whole MHz.
#pragma once
#include <cstdint>
#include <string>

struct Pc;

std::string ProcessorName(Pc& pc);  // code page 866
std::uint16_t ProcessorMhz(Pc& pc);
