#include "measure/number_text.h"

#include <cstdio>

std::string TwoDecimalText(double value) {
  char text[64];
  std::snprintf(text, sizeof text, "%.2f", value);
  return text;
}

std::string PulseFieldText(double pulse) {
  char text[64];
  std::snprintf(text, sizeof text, "%3.0f", pulse);
  return std::string(text).substr(0, 3);
}
