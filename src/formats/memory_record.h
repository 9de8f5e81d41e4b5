// A record whose signals are held whole in memory, in millivolts: for the
// formats that must be decoded at opening (aECG's lists of digits, SCP-ECG's
// Huffman codes), served from memory afterwards.
#pragma once
#include <memory>
#include <string>
#include <vector>

#include "formats/ecg_record.h"

using SignalSamples = std::vector<std::vector<float>>;

// The record read from path: named after the file, its record number the
// file's name where it has none; samples[i] is signals[i]'s.
EcgRecord MemoryRecord(const std::string& path, std::vector<EcgSignal> signals, RecordFacts facts,
                       std::shared_ptr<const SignalSamples> samples);
