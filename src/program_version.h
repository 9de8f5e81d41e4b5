// The product's name and version, for every program: the workstation's
// banner and title, each program's --version, and the PDF report.
#pragma once
#include <string_view>

inline constexpr std::string_view kProgramName = "Velmor";
inline constexpr std::string_view kVersion = "1.7";
