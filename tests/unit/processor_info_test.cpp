#include "host/common/processor_info.h"

#include <gtest/gtest.h>

namespace {

struct CpuInfoCase {
  const char* text;
  const char* name;
  unsigned mhz;
};

// The first processor's block wins; MHz is rounded down, never up; missing
// fields stay empty so that the caller can look elsewhere.
TEST(ParseCpuInfo, ReadsTheFirstProcessor) {
  const CpuInfoCase cases[] = {
      {"processor\t: 0\nmodel name\t: AMD EPYC 7B13\ncpu MHz\t\t: 2445.999\n\n"
       "processor\t: 1\nmodel name\t: Other\ncpu MHz\t\t: 1000.000\n",
       "AMD EPYC 7B13", 2445},
      {"model name\t: Intel(R) Core(TM) i5 CPU   \ncpu MHz : 800\n", "Intel(R) Core(TM) i5 CPU", 800},
      {"processor\t: 0\nBogoMIPS\t: 48.00\nFeatures\t: fp asimd\n", "", 0},
      {"", "", 0},
  };
  for (const auto& c : cases) {
    ProcessorInfo info = ParseCpuInfo(c.text);
    EXPECT_EQ(info.name, c.name) << c.text;
    EXPECT_EQ(info.mhz, c.mhz) << c.text;
  }
}

TEST(HostProcessorInfo, AlwaysNamesSomething) { EXPECT_FALSE(HostProcessorInfo().name.empty()); }

}  // namespace
