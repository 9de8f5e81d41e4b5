// A record crossing a module's plain C table arrives whole, and a reader
// that throws fails with a line instead of unwinding into the program.
#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <new>
#include <stdexcept>

#include "formats/memory_record.h"
#include "formats/record_module_export.h"

namespace {

bool ClaimsNothing(const std::string&) { return false; }

bool OpenFull(const std::string& path, EcgRecord& record, std::string&) {
  auto samples = std::make_shared<SignalSamples>(SignalSamples{{0.5f, -1.25f, 2.0f}, {1, 2, 3}});
  RecordFacts facts{"Иванов И. И.", "М", "54", "", "Петров", CivilTime{2026, 12, 31, 23, 59, 58.5}, true};
  record = MemoryRecord(path, {{"II", 500, 3, "mV"}, {"V1", 500, 3, "mV"}}, facts, samples);
  record.verify = [](std::string& error) { return error = "checksum of signal 2 differs", false; };
  record.warning = "read as plain EDF";
  record.beats = [](std::vector<BeatLabel>& beats, std::string&) {
    beats = {{0.25, 'N'}, {1.125, 'V'}, {2.5, 'Q'}};
    return true;
  };
  return true;
}

bool OpenDamagedBeats(const std::string& path, EcgRecord& record, std::string& error) {
  OpenFull(path, record, error);
  record.verify = nullptr;
  record.beats = [](std::vector<BeatLabel>&, std::string& why) { return why = "a beat without a time", false; };
  return true;
}

bool OpenUnlabelled(const std::string& path, EcgRecord& record, std::string& error) {
  OpenFull(path, record, error);
  record.beats = nullptr;
  return true;
}

bool OpenRefused(const std::string& path, EcgRecord&, std::string& error) {
  return error = path + ": not a record", false;
}

bool OpenThrowing(const std::string&, EcgRecord&, std::string&) { throw std::bad_alloc(); }

bool OpenReaderThrowing(const std::string& path, EcgRecord& record, std::string& error) {
  OpenFull(path, record, error);
  record.read = [](int, long long, std::span<double>, std::string&) -> bool { throw std::runtime_error("bad lead"); };
  return true;
}

}  // namespace

TEST(RecordModules, ARecordCrossesTheTableWhole) {
  const RecordModuleCalls& calls = RecordModuleTable<ClaimsNothing, OpenFull>::calls;
  EXPECT_EQ(calls.version, kRecordModuleVersion);
  EcgRecord r;
  std::string error;
  ASSERT_TRUE(OpenThroughModule(calls, "/tmp/dir/rec.xml", r, error)) << error;
  EXPECT_EQ(r.name, "rec");
  ASSERT_EQ(r.signals.size(), 2u);
  EXPECT_EQ(r.signals[1].label, "V1");
  EXPECT_EQ(r.signals[1].rate, 500);
  EXPECT_EQ(r.signals[1].length, 3);
  EXPECT_EQ(r.signals[1].unit, "mV");
  EXPECT_EQ(r.signals[0].label, "II");
  EXPECT_EQ(r.facts.name, "Иванов И. И.");
  EXPECT_EQ(r.facts.sex, "М");
  EXPECT_EQ(r.facts.age, "54");
  EXPECT_EQ(r.facts.doctor, "Петров");
  EXPECT_EQ(r.facts.recordNumber, "rec");
  ASSERT_TRUE(r.facts.start);
  const CivilTime& t = r.facts.start.value();
  EXPECT_EQ((std::array{t.year, t.month, t.day, t.hour, t.minute}), (std::array{2026, 12, 31, 23, 59}));
  EXPECT_EQ(t.second, 58.5);
  EXPECT_TRUE(r.facts.startHasDate);
  EXPECT_EQ(r.warning, "read as plain EDF");

  // Reading goes back to the module's record, which outlives the first copy.
  EcgRecord copy = r;
  r = EcgRecord{};
  double out[3] = {};
  ASSERT_TRUE(copy.read(0, 0, out, error)) << error;
  EXPECT_EQ(out[1], -1.25);
  EXPECT_FALSE(copy.read(0, 2, out, error));
  EXPECT_EQ(error, "samples past the end of the record");
  ASSERT_TRUE(copy.verify);
  EXPECT_FALSE(copy.verify(error));
  EXPECT_EQ(error, "checksum of signal 2 differs");
  ASSERT_TRUE(copy.beats);
  std::vector<BeatLabel> beats = {{9, 'A'}};
  ASSERT_TRUE(copy.beats(beats, error)) << error;
  EXPECT_EQ(beats, (std::vector<BeatLabel>{{0.25, 'N'}, {1.125, 'V'}, {2.5, 'Q'}}));
}

TEST(RecordModules, WhatARecordLacksStaysLackingAndDamagedBeatsComeBackAsALine) {
  EcgRecord r;
  std::string error;
  ASSERT_TRUE(OpenThroughModule(RecordModuleTable<ClaimsNothing, OpenDamagedBeats>::calls, "x.xml", r, error));
  EXPECT_FALSE(r.verify);
  ASSERT_TRUE(r.beats);
  std::vector<BeatLabel> beats = {{1, 'N'}};
  EXPECT_FALSE(r.beats(beats, error));
  EXPECT_EQ(error, "a beat without a time");
  EXPECT_TRUE(beats.empty());

  ASSERT_TRUE(OpenThroughModule(RecordModuleTable<ClaimsNothing, OpenUnlabelled>::calls, "x.xml", r, error));
  EXPECT_FALSE(r.beats);
}

TEST(RecordModules, FailuresAndThrowsComeBackAsLines) {
  EcgRecord r;
  std::string error;
  EXPECT_FALSE(OpenThroughModule(RecordModuleTable<ClaimsNothing, OpenRefused>::calls, "x.dcm", r, error));
  EXPECT_EQ(error, "x.dcm: not a record");
  EXPECT_FALSE(OpenThroughModule(RecordModuleTable<ClaimsNothing, OpenThrowing>::calls, "x.dcm", r, error));
  EXPECT_EQ(error, "the reader failed: std::bad_alloc");

  ASSERT_TRUE(OpenThroughModule(RecordModuleTable<ClaimsNothing, OpenReaderThrowing>::calls, "x.dcm", r, error));
  double out[1];
  EXPECT_FALSE(r.read(0, 0, out, error));
  EXPECT_EQ(error, "the reader failed: bad lead");
}
