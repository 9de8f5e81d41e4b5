// The page's reading of EDF and BDF files from their own bytes against the
// desktop's through EDFlib: every fixture, written by EDFlib and then
// damaged or changed field by field, must give the same record (signals,
// facts, warning, every sample) or the same refusal, word for word.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "formats/edf_direct_record.h"
#include "formats/record_files.h"
#include "scenario/import_run.h"

namespace {
using importing::Scratch;

// An EDF+ or BDF+ file from EDFlib: two signals (one 100/s, one 50/s), a
// patient, a start a fraction of a second past the whole second.
std::string EdflibFile(const Scratch& s, int filetype, bool patient) {
  const std::string path = (s / "made").string();
  const bool bdf = filetype == EDFLIB_FILETYPE_BDFPLUS;
  int h = edfopen_file_writeonly(path.c_str(), filetype, 2);
  EXPECT_GE(h, 0);
  const int rates[2] = {100, 50};
  for (int k = 0; k < 2; ++k) {
    edf_set_samplefrequency(h, k, rates[k]);
    edf_set_physical_maximum(h, k, bdf ? 8388.607 : 3276.7);
    edf_set_physical_minimum(h, k, bdf ? -8388.608 : -3276.8);
    edf_set_digital_maximum(h, k, bdf ? 8388607 : 32767);
    edf_set_digital_minimum(h, k, bdf ? -8388608 : -32768);
    edf_set_physical_dimension(h, k, k == 0 ? "uV" : "mV");
    edf_set_label(h, k, k == 0 ? "ECG II" : "ECG V5");
  }
  if (patient) {
    edf_set_startdatetime(h, 2024, 3, 5, 23, 59, 58);
    edf_set_subsecond_starttime(h, 1234500);
    edf_set_patientname(h, "Ivanov Ivan");
    edf_set_gender(h, 1);
    edf_set_birthdate(h, 1970, 3, 6);
    edf_set_patientcode(h, "1234/24");
    edf_set_technician(h, "Petrova A.S.");
    edf_set_admincode(h, "ADM 7");
  }
  for (int second = 0; second < 3; ++second) {
    for (int k = 0; k < 2; ++k) {
      std::vector<double> v(static_cast<std::size_t>(rates[k]));
      for (std::size_t i = 0; i < v.size(); ++i) v[i] = 800 * std::sin(0.05 * static_cast<double>(i + second * 7 + k));
      EXPECT_EQ(edfwrite_physical_samples(h, v.data()), 0);
    }
  }
  EXPECT_EQ(edfclose_file(h), 0);
  return scenario::ReadFile(s / "made");
}

// Plain EDF (or BDF) of an EDF+ file: its annotation signal, the last,
// taken out of the header and of every data record, the reserved field
// blank.
std::string WithoutAnnotations(const std::string& plus) {
  const std::size_t ns = static_cast<std::size_t>(std::stoi(plus.substr(252, 4)));
  const std::size_t width = plus[0] == '0' ? 2 : 3;
  const std::size_t widths[] = {16, 80, 8, 8, 8, 8, 8, 80, 8, 32};
  std::string header = plus.substr(0, 256);
  std::size_t at = 256;
  for (std::size_t w : widths) {
    header += plus.substr(at, w * (ns - 1));
    at += w * ns;
  }
  std::vector<std::size_t> bytes;
  std::size_t record = 0;
  for (std::size_t i = 0; i < ns; ++i) {
    bytes.push_back(static_cast<std::size_t>(std::stoi(plus.substr(256 + 216 * ns + 8 * i, 8))) * width);
    record += bytes.back();
  }
  std::string data;
  for (std::size_t r = 256 * (ns + 1); r + record <= plus.size(); r += record) data += plus.substr(r, record - bytes.back());
  auto field = [&](std::size_t off, std::size_t w, std::string text) {
    text.resize(w, ' ');
    header.replace(off, w, text);
  };
  field(184, 8, std::to_string(256 * ns));
  field(192, 44, "");
  field(252, 4, std::to_string(ns - 1));
  return header + data;
}

// Field offsets of the header and, for signal fields, of their block.
std::string Field(std::string bytes, std::size_t at, std::size_t width, const std::string& text) {
  std::string padded = text;
  padded.resize(width, ' ');
  return bytes.replace(at, width, padded);
}
std::string SignalField(const std::string& bytes, std::size_t block, std::size_t width, std::size_t signal,
                        const std::string& text) {
  const std::size_t ns = static_cast<std::size_t>(std::stoi(bytes.substr(252, 4)));
  return Field(bytes, 256 + block * ns + width * signal, width, text);
}

struct Opened {
  bool ok = false;
  EcgRecord record;
  std::string error;
};

Opened Open(bool desktop, const std::string& path) {
  Opened o;
  o.ok = desktop ? OpenEdfRecord(path, o.record, o.error) : OpenEdfRecordDirect(path, o.record, o.error);
  return o;
}

void ExpectSame(const std::string& what, const std::string& path) {
  SCOPED_TRACE(what);
  const Opened a = Open(true, path), b = Open(false, path);
  ASSERT_EQ(a.ok, b.ok) << "EDFlib: " << a.error << "; our own: " << b.error;
  if (!a.ok) {
    EXPECT_EQ(a.error, b.error);
    return;
  }
  ASSERT_EQ(a.record.signals.size(), b.record.signals.size());
  const RecordFacts &f = a.record.facts, &g = b.record.facts;
  EXPECT_EQ(f.name, g.name);
  EXPECT_EQ(f.sex, g.sex);
  EXPECT_EQ(f.age, g.age);
  EXPECT_EQ(f.recordNumber, g.recordNumber);
  EXPECT_EQ(f.doctor, g.doctor);
  ASSERT_EQ(f.start.has_value(), g.start.has_value());
  if (f.start) {
    EXPECT_EQ(f.start->year, g.start->year);
    EXPECT_EQ(f.start->month, g.start->month);
    EXPECT_EQ(f.start->day, g.start->day);
    EXPECT_EQ(f.start->hour, g.start->hour);
    EXPECT_EQ(f.start->minute, g.start->minute);
    EXPECT_DOUBLE_EQ(f.start->second, g.start->second);
  }
  EXPECT_EQ(a.record.warning, b.record.warning);
  for (std::size_t k = 0; k < a.record.signals.size(); ++k) {
    const EcgSignal &x = a.record.signals[k], &y = b.record.signals[k];
    EXPECT_EQ(x.label, y.label);
    EXPECT_EQ(x.unit, y.unit);
    EXPECT_DOUBLE_EQ(x.rate, y.rate);
    ASSERT_EQ(x.length, y.length);
    std::vector<double> p(static_cast<std::size_t>(x.length)), q(p.size());
    std::string e1, e2;
    ASSERT_TRUE(a.record.read(static_cast<int>(k), 0, p, e1)) << e1;
    ASSERT_TRUE(b.record.read(static_cast<int>(k), 0, q, e2)) << e2;
    EXPECT_EQ(0, std::memcmp(p.data(), q.data(), p.size() * sizeof(double))) << "samples of signal " << k + 1;
    // A stretch from the middle, across data records.
    std::vector<double> r(37), t(37);
    ASSERT_TRUE(b.record.read(static_cast<int>(k), x.length / 3, t, e2)) << e2;
    ASSERT_TRUE(a.record.read(static_cast<int>(k), x.length / 3, r, e1)) << e1;
    EXPECT_EQ(0, std::memcmp(r.data(), t.data(), r.size() * sizeof(double)));
  }
}

TEST(EdfDirect, ReadsAndRefusesEveryFixtureAsEdflibDoes) {
  Scratch s;
  const std::string plus = EdflibFile(s, EDFLIB_FILETYPE_EDFPLUS, true);
  const std::string bdfPlus = EdflibFile(s, EDFLIB_FILETYPE_BDFPLUS, true);
  const std::string plain = WithoutAnnotations(plus);
  const std::string bdf = WithoutAnnotations(bdfPlus);
  const std::string unknown = EdflibFile(s, EDFLIB_FILETYPE_EDFPLUS, false);
  // The first data record's time-keeping TAL, and the second's.
  const std::size_t firstTal = plus.find("+0.1234500\x14\x14"), secondTal = plus.find("+1.1234500\x14\x14");
  ASSERT_NE(firstTal, std::string::npos);
  ASSERT_NE(secondTal, std::string::npos);
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"EDF+ from EDFlib", plus},
      {"BDF+ from EDFlib", bdfPlus},
      {"plain EDF", plain},
      {"plain BDF", bdf},
      {"EDF+ with every subfield unknown", unknown},
      {"tagged EDF+C with no annotation signal", Field(plain, 192, 44, "EDF+C")},
      {"plain EDF with an exponent in its duration", Field(plain, 244, 8, "10e-1")},
      {"an underscore in the patient code", Field(plus, 8, 80, "12_34 M 06-MAR-1970 Ivanov_Ivan")},
      {"three patient subfields", Field(plus, 8, 80, "1234 M 06-MAR-1970")},
      {"a lower-case sex", Field(plus, 8, 80, "1234 m 06-MAR-1970 N")},
      {"a sex that is none", Field(plus, 8, 80, "1234 Q 06-MAR-1970 N")},
      {"a birth month that is none", Field(plus, 8, 80, "1234 M 06-XXX-1970 N")},
      {"a lower-case birth month", Field(plus, 8, 80, "1234 F 06-mar-1970 N")},
      {"two spaces between subfields", Field(plus, 8, 80, "1234  F 06-MAR-1970 N")},
      {"more patient subfields", Field(plus, 8, 80, "1234 F 06-MAR-1970 N more_stuff here")},
      {"a recording without Startdate", Field(plus, 88, 80, "Begin 05-MAR-2024 X X X")},
      {"a Startdate that is not the start", Field(plus, 88, 80, "Startdate 06-MAR-2024 X X X")},
      {"a Startdate of another century", Field(plus, 88, 80, "Startdate 05-MAR-1924 X X X")},
      {"an unknown Startdate", Field(plus, 88, 80, "Startdate X X X X")},
      {"three recording subfields", Field(plus, 88, 80, "Startdate 05-MAR-2024 X")},
      {"a control character in the header", Field(plus, 8, 80, "1234 M 06-MAR-1970 N\x01")},
      {"a Latin-1 letter in the header", Field(plus, 8, 80, "1234 M 06-MAR-1970 N\xe9")},
      {"-1 data records", Field(plus, 236, 8, "-1")},
      {"+3 data records", Field(plus, 236, 8, "+3")},
      {"3.0 data records", Field(plus, 236, 8, "3.0")},
      {"a count with a space before it", Field(plus, 236, 8, " 3")},
      {"a signal count with a space before it", Field(plus, 252, 4, " 3")},
      {"ten bytes too many", plus + std::string(10, '\0')},
      {"ten bytes too few", plus.substr(0, plus.size() - 10)},
      {"version 1", Field(plus, 0, 8, "1")},
      {"day 32", Field(plus, 168, 8, "32.03.24")},
      {"hour 25", Field(plus, 176, 8, "25.59.58")},
      {"a duration of 0", Field(plus, 244, 8, "0")},
      {"a duration of 0.5 in EDF+", Field(plus, 244, 8, "0.5")},
      {"an exponent in EDF+'s duration", Field(plus, 244, 8, "1e0")},
      {"a duration of 1.00000", Field(plus, 244, 8, "1.00000")},
      {"EDF+D", Field(plus, 192, 44, "EDF+D")},
      {"EDF+C and more", Field(plus, 192, 44, "EDF+C extra")},
      {"an EDF file tagged BDF+C", Field(plus, 192, 44, "BDF+C")},
      {"EDF+ read as plain EDF", Field(plus, 192, 44, "")},
      {"a digital maximum beyond 16 bits", SignalField(plus, 128, 8, 0, "40000")},
      {"a digital maximum of 32767.0", SignalField(plus, 128, 8, 0, "32767.0")},
      {"a digital minimum equal to the maximum", SignalField(plus, 120, 8, 0, "32767")},
      {"a physical minimum equal to the maximum", SignalField(plus, 104, 8, 0, "3276.7")},
      {"a physical maximum of 1E3", SignalField(plus, 112, 8, 0, "1E3")},
      {"a physical minimum that is no number", SignalField(plus, 104, 8, 0, "1x")},
      {"no samples in a data record", SignalField(plus, 216, 8, 0, "0")},
      {"no unit", SignalField(plus, 96, 8, 0, "")},
      {"a wrong header size", Field(plus, 184, 8, "700")},
      {"200 bytes", plus.substr(0, 200)},
      {"a header cut short", plus.substr(0, 300)},
      {"a header and no data", plus.substr(0, 1024)},
      {"a TAL that does not begin with its onset", std::string(plus).replace(firstTal, 1, "x")},
      {"a time-keeping TAL one second late", std::string(plus).replace(secondTal, 2, "+2")},
      {"garbage after the time-keeping TAL", std::string(plus).replace(firstTal + 12, 2, "ab")},
  };
  for (const auto& [what, bytes] : cases) {
    s.Write("case.edf", bytes);
    ExpectSame(what, (s / "case.edf").string());
  }
}
}  // namespace
