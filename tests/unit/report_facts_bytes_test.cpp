// The page hands a report's facts from its workstation program to its
// records program as bytes: every field must come back as it went, and
// bytes that are not a whole report's must be refused.
#include <gtest/gtest.h>

#include "host/pdf/report_facts_bytes.h"

TEST(ReportFactsBytes, EveryFieldComesBackAndAPartIsRefused) {
  Measurement m;
  for (std::size_t i = 0; i < m.trace.s.size(); ++i) m.trace.s[i] = static_cast<std::int16_t>(100 + i % 37);
  m.AmplitudeScale = 40;
  m.values.DurationText = {"0.15", "0.10", "0.36", "0.80"};
  m.values.AmplitudeMillivolts[2] = 1.2;
  m.values.PulseText = " 75";
  m.CardiogramPath = "C:\\SAMPLES\\NORM75.CAR";
  m.DurationMarks[3] = {true, {44, 10, 19}, {182, 11, 88}};
  m.AmplitudeMarks[4].taken = true;
  ConfirmedHeader header{"09:58", "05.03.98", "\x88\xa2\xa0\xad\xae\xa2", "\xac\xe3\xa6", "54", "1234/98", ""};
  PdfReportFacts facts{m, header, PatientHeader{}, "1234_98.inf", {1998, 3, 5, 4, 9, 58, 7, 0}, Paper::Letter};
  facts.stored->Name.length = 3;
  facts.stored->Name.chars[0] = 'A';

  const std::string bytes = ReportFactsBytes(facts);
  ReportFactsHeld back;
  ASSERT_TRUE(ReportFactsFromBytes(bytes, back));
  // Written again, the facts read back are the same bytes: no field lost.
  EXPECT_EQ(ReportFactsBytes(back.facts), bytes);
  EXPECT_EQ(back.m.CardiogramPath, m.CardiogramPath);
  EXPECT_EQ(back.m.DurationMarks[3].second.sample, 88);
  EXPECT_EQ(back.header.Name, header.Name);
  ASSERT_TRUE(back.facts.stored.has_value());
  EXPECT_EQ(back.facts.stored->Name.Text(), std::string("A\0\0", 3));
  EXPECT_EQ(back.facts.analysed.second, 7);
  EXPECT_EQ(back.facts.paper, Paper::Letter);
  EXPECT_EQ(back.facts.leads, nullptr);

  facts.stored.reset();
  ReportFactsHeld none;
  ASSERT_TRUE(ReportFactsFromBytes(ReportFactsBytes(facts), none));
  EXPECT_FALSE(none.facts.stored.has_value());

  for (const std::string& wrong : {bytes.substr(0, bytes.size() - 1), bytes + "x", std::string()}) {
    ReportFactsHeld refused;
    EXPECT_FALSE(ReportFactsFromBytes(wrong, refused)) << wrong.size();
  }
}
