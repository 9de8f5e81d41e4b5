// How measured numbers are written on the screens and in the report.
#pragma once
#include <string>
#include <string_view>

#include "platform/cp866.h"

// Two decimals, a point, a minus sign when negative, no leading blanks:
// 0.23, -1.16, 0.00.
std::string TwoDecimalText(double value);
// Beats per minute rounded to a whole number, right-aligned in three
// characters and cut to three: " 75", "100", "882" for 8827.3.
std::string PulseFieldText(double pulse);
// What stands for an amplitude when the trace has no scale to convert it
// with: "no data", as Russian tables write it.
inline constexpr std::string_view kNoValueText = "н/д"_cp;
