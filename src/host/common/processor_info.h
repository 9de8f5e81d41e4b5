// What the host's processor is called and how fast it runs, for the
// program's processor identification.
#pragma once
#include <string_view>

#include "platform/host_port.h"

// The kernel's processor table (/proc/cpuinfo), then the CPUID brand string;
// MHz rounded down, 0 when the host does not say.
ProcessorInfo HostProcessorInfo();
// The first processor's "model name" and "cpu MHz" in a /proc/cpuinfo text.
ProcessorInfo ParseCpuInfo(std::string_view text);
