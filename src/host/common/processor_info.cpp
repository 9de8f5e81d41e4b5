#include "host/common/processor_info.h"

#include <cstdio>
#include <cstdlib>
#include <string>

#if defined(__x86_64__) || defined(__i386__)
#include <cpuid.h>
#endif

namespace {
// A file of the kernel's whole, empty when it cannot be read. Read with
// stdio: the C++ streams would set up their locales at start for this
// alone.
std::string FileText(const char* path) {
  std::string text;
  if (std::FILE* f = std::fopen(path, "re")) {
    char block[4096];
    std::size_t n;
    while ((n = std::fread(block, 1, sizeof block, f)) > 0) text.append(block, n);
    std::fclose(f);
  }
  return text;
}


std::string_view Trim(std::string_view s) {
  const char* blanks = " \t\r\n";
  auto first = s.find_first_not_of(blanks);
  if (first == std::string_view::npos) return {};
  auto last = s.find_last_not_of(blanks);
  return s.substr(first, last - first + 1);
}

// The brand string the processor itself reports, or "" where it has none.
std::string CpuidBrand() {
#if defined(__x86_64__) || defined(__i386__)
  unsigned a = 0, b = 0, c = 0, d = 0;
  if (!__get_cpuid(0x80000000u, &a, &b, &c, &d) || a < 0x80000004u) return {};
  char brand[49] = {};
  for (unsigned leaf = 0; leaf < 3; ++leaf) {
    unsigned r[4];
    __get_cpuid(0x80000002u + leaf, &r[0], &r[1], &r[2], &r[3]);
    for (int k = 0; k < 4; ++k)
      for (int byte = 0; byte < 4; ++byte) brand[leaf * 16 + k * 4 + byte] = static_cast<char>(r[k] >> (8 * byte));
  }
  return std::string(Trim(brand));
#else
  return {};
#endif
}

}  // namespace

ProcessorInfo ParseCpuInfo(std::string_view text) {
  ProcessorInfo info;
  bool haveName = false, haveMhz = false;
  while (!text.empty() && !(haveName && haveMhz)) {
    auto end = text.find('\n');
    std::string_view line = text.substr(0, end);
    text = end == std::string_view::npos ? std::string_view{} : text.substr(end + 1);
    // A blank line ends the first processor's block; later blocks repeat it.
    if (Trim(line).empty() && (haveName || haveMhz)) break;
    auto colon = line.find(':');
    if (colon == std::string_view::npos) continue;
    auto key = Trim(line.substr(0, colon));
    auto value = Trim(line.substr(colon + 1));
    if (key == "model name" && !haveName) {
      info.name = std::string(value);
      haveName = true;
    } else if (key == "cpu MHz" && !haveMhz) {
      // Whole MHz, rounded down: "2445.412" is 2445.
      info.mhz = static_cast<unsigned>(std::strtoul(std::string(value).c_str(), nullptr, 10));
      haveMhz = true;
    }
  }
  return info;
}

ProcessorInfo HostProcessorInfo() {
  ProcessorInfo info = ParseCpuInfo(FileText("/proc/cpuinfo"));
  if (info.name.empty()) info.name = CpuidBrand();
  if (info.mhz == 0) {
    // Kernels without "cpu MHz" (virtual machines, other architectures)
    // may still tell the highest clock, in kHz.
    const std::string khz = FileText("/sys/devices/system/cpu/cpu0/cpufreq/cpuinfo_max_freq");
    if (!khz.empty()) info.mhz = static_cast<unsigned>(std::strtoul(khz.c_str(), nullptr, 10) / 1000);
  }
  if (info.name.empty()) info.name = "Unknown processor";
  return info;
}
