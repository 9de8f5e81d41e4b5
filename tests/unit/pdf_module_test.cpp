// The velmor-pdf module as the program reaches it: only a table of the
// program's own version is taken, and the module's answers, a PDF or an
// error line, come back across its plain C calls.
#include <gtest/gtest.h>

#include <string>

#include "host/pdf/pdf_module_abi.h"
#include "host/pdf/printout_pdf.h"
#include "modules/program_module.h"

// Three tests look at the PDF module from the caller's end and share no state. The first loads
// modules by name and reads the table pointer and error text the loader leaves. The second renders
// a tiny picture through the ordinary call. The third flattens a report with ToAbi, rebuilds it
// with PdfReportCopy and compares the two ends field by field, then does the same for a report
// with its optional parts left out.
TEST(PdfModuleTest, ATableOfAnotherVersionIsRefusedWithOneLine) {
  const ProgramModule<PdfModuleCalls> other("velmor-pdf-other-version", kPdfModuleVersion);
  EXPECT_EQ(other.calls, nullptr);
  EXPECT_EQ(other.error, "the program's module velmor-pdf-other-version.so is not of this program's version");

  const ProgramModule<PdfModuleCalls> pdf("velmor-pdf", kPdfModuleVersion);
  // An ASSERT, because the next line reads the version through this pointer; on failure the
  // loader's own error is printed.
  ASSERT_NE(pdf.calls, nullptr) << pdf.error;
  EXPECT_EQ(pdf.calls->version, kPdfModuleVersion);
}

TEST(PdfModuleTest, ThePdfAndTheErrorLineComeBackFromTheModule) {
  Picture page;
  page.width = 16;
  page.height = 2;
  page.dpiX = page.dpiY = 72;
  // One palette index a pixel, row by row: 16 * 2 = 32 of them, so index 5 is the sixth pixel of
  // the top row.
  page.index.assign(32, 0);
  page.index[5] = 1;
  std::string error;
  const std::string pdf = RenderPrintoutPdf(page, Paper::Letter, error);
  EXPECT_EQ(pdf.substr(0, 5), "%PDF-");
  // Letter is 8.5 by 11 inches, at 72 points an inch 612 by 792: the box follows the paper, not
  // the 16 by 2 picture.
  EXPECT_NE(pdf.find("/MediaBox [ 0 0 612 792 ]"), std::string::npos);
  EXPECT_EQ(error, "");

  // The same error string is used again, so the good call's result has to be checked before this
  // one overwrites it.
  EXPECT_EQ(RenderPrintoutPdf(Picture{}, Paper::A4, error), "");
  EXPECT_EQ(error, "the printout has no page to print");
}

namespace {
// Builds a field from its text and a one-byte length. The copy does not check bounds, so the text
// must fit both chars and that byte; "IVANOV" gives length 6.
HeaderField Field(const std::string& text) {
  HeaderField f;
  f.length = static_cast<std::uint8_t>(text.size());
  std::copy(text.begin(), text.end(), f.chars.begin());
  return f;
}

// First is paired with first and second with second, so two marks that changed places fail. EXPECT
// lets the remaining marks be compared after a mismatch.
void ExpectSameMarks(const MarkPair& a, const MarkPair& b) {
  EXPECT_EQ(a.taken, b.taken);
  for (auto [x, y] : {std::pair{a.first, b.first}, std::pair{a.second, b.second}}) {
    EXPECT_EQ(x.column, y.column);
    EXPECT_EQ(x.row, y.row);
    EXPECT_EQ(x.sample, y.sample);
  }
}
}  // namespace

// Every field of a report, each with a value of its own, arrives on the
// module's side as it left the program's: a field the table's lists leave
// out, or carry into the wrong place, shows here.
TEST(PdfModuleTest, AFullReportCrossesTheTableWhole) {
  Measurement m;
  // Runs from 25 to 240 and starts again after 216 samples, so neighbours always differ and a
  // trace shifted by one sample is noticed.
  for (std::size_t i = 0; i < m.trace.s.size(); ++i) m.trace.s[i] = static_cast<std::int16_t>(25 + i % 216);
  m.AmplitudeScale = 40;
  // Each value depends on i, so entries in the wrong slot differ: i = 2 gives 12 pixels, 0.375 s,
  // "0.22" and marks from 102, 202, 302 to 112, 212, 312.
  for (int i = 0; i < kDurations; ++i) {
    m.values.DurationPixels[i] = static_cast<std::int16_t>(10 + i);
    m.values.DurationSeconds[i] = 0.125 * (i + 1);
    m.values.DurationText[i] = "0." + std::to_string(i) + "2";
    m.DurationMarks[i] = {true, {100 + i, 200 + i, 300 + i}, {110 + i, 210 + i, 310 + i}};
  }
  // Negative values show a lost sign, and the taken flag alternates: i = 1 gives -6, -0.5, "-0.1"
  // and a pair that is not taken.
  for (int i = 0; i < kAmplitudes; ++i) {
    m.values.AmplitudeDelta[i] = static_cast<std::int16_t>(-5 - i);
    m.values.AmplitudeMillivolts[i] = -0.25 * (i + 1);
    m.values.AmplitudeText[i] = "-0." + std::to_string(i);
    m.AmplitudeMarks[i] = {i % 2 == 0, {1 + i, 2 + i, 3 + i}, {4 + i, 5 + i, 6 + i}};
  }
  m.values.Pulse = 72.5;
  m.values.PulseText = "72";
  m.GoOn = false;
  m.CardiogramPath = "C:\\SAMPLES\\NORM75.CAR";
  const ConfirmedHeader header{"10:15", "04.01.27", "Иванов И. И.", "М", "54", "1234/98", "Петров"};
  // Differs from the confirmed header in every field, so mixing up the two headers would show. The
  // order differs too: here the date comes before the time.
  PatientHeader stored{Field("03.01.27"), Field("09:00"), Field("IVANOV"), Field("M"),
                       Field("53"),       Field("77"),    Field("PETROV")};
  LeadPage leads;
  // A landscape A4 sheet, while the facts ask for Letter paper, so the page's size has to travel
  // by itself.
  leads.widthMm = 297, leads.heightMm = 210, leads.twelveLead = true;
  leads.recordName = "ecg.hea", leads.measuredLead = "aVR";
  leads.stripStart = 1.5, leads.stripSeconds = 1.7, leads.windowStart = 0.5, leads.windowSeconds = 10;
  leads.labelTrace = 1;
  // One trace has three samples and the other none, with opposite flags, so an empty sample list
  // is carried over as well.
  leads.traces = {{"I", 0.5, 3, 29, 25, 62.5, 40, 50, 500, 0.502, {0.25f, -1.5f, 3.0f}, true, false},
                  {"aVR", 3, 5.5, 91.5, 25, 62.5, 40, 50, 250, 3.004, {}, false, true}};
  leads.beats = {{0.8, 'N'}, {1.6, 'V'}};
  const PdfReportFacts facts{m, header, stored, "1234_98.TXT", LocalTime{2027, 1, 4, 1, 10, 15, 30, 45}, Paper::Letter,
                             &leads};

  // Declared ahead of flat and therefore destroyed after it; ToAbi is given it to fill in along
  // with the facts.
  PdfAbiLeadsHeld held;
  const PdfAbiReport flat = ToAbi(facts, held);
  const PdfReportCopy copy(flat);
  const Measurement& n = copy.m;
  // Exact equality, for the floating-point values below too: the crossing is expected to hand
  // numbers over, not to recompute them.
  EXPECT_EQ(n.trace.s, m.trace.s);
  EXPECT_EQ(n.AmplitudeScale, 40);
  EXPECT_EQ(n.values.DurationPixels, m.values.DurationPixels);
  EXPECT_EQ(n.values.DurationSeconds, m.values.DurationSeconds);
  EXPECT_EQ(n.values.DurationText, m.values.DurationText);
  EXPECT_EQ(n.values.AmplitudeDelta, m.values.AmplitudeDelta);
  EXPECT_EQ(n.values.AmplitudeMillivolts, m.values.AmplitudeMillivolts);
  EXPECT_EQ(n.values.AmplitudeText, m.values.AmplitudeText);
  EXPECT_EQ(n.values.Pulse, 72.5);
  EXPECT_EQ(n.values.PulseText, "72");
  EXPECT_FALSE(n.GoOn);
  EXPECT_EQ(n.CardiogramPath, m.CardiogramPath);
  for (int i = 0; i < kDurations; ++i) ExpectSameMarks(n.DurationMarks[i], m.DurationMarks[i]);
  for (int i = 0; i < kAmplitudes; ++i) ExpectSameMarks(n.AmplitudeMarks[i], m.AmplitudeMarks[i]);

  const ConfirmedHeader& h = copy.header;
  // The outer parentheses keep the commas inside the braces from splitting the macro's arguments.
  EXPECT_EQ((std::array{h.Time, h.Date, h.Name, h.Sex, h.Age, h.RecordNumber, h.Doctor}),
            (std::array{header.Time, header.Date, header.Name, header.Sex, header.Age, header.RecordNumber,
                        header.Doctor}));
  ASSERT_TRUE(copy.facts.stored);
  const PatientHeader& s = *copy.facts.stored;
  EXPECT_EQ((std::array{s.Date.Text(), s.Time.Text(), s.Name.Text(), s.Sex.Text(), s.Age.Text(),
                        s.RecordNumber.Text(), s.Doctor.Text()}),
            (std::array<std::string, 7>{"03.01.27", "09:00", "IVANOV", "M", "53", "77", "PETROV"}));
  EXPECT_EQ(copy.facts.reportName, "1234_98.TXT");
  const LocalTime& t = copy.facts.analysed;
  EXPECT_EQ((std::array{t.year, t.month, t.day, t.dayOfWeek, t.hour, t.minute, t.second, t.hundredths}),
            (std::array{2027, 1, 4, 1, 10, 15, 30, 45}));
  EXPECT_EQ(copy.facts.paper, Paper::Letter);
  // Compares addresses: the rebuilt facts must point at the copy's own page, not at the caller's
  // leads.
  ASSERT_EQ(copy.facts.leads, &copy.leads);
  const LeadPage& l = copy.leads;
  EXPECT_EQ((std::array{l.widthMm, l.heightMm, l.stripStart, l.stripSeconds, l.windowStart, l.windowSeconds}),
            (std::array{297.0, 210.0, 1.5, 1.7, 0.5, 10.0}));
  EXPECT_TRUE(l.twelveLead);
  EXPECT_EQ(l.recordName, "ecg.hea");
  EXPECT_EQ(l.measuredLead, "aVR");
  EXPECT_EQ(l.labelTrace, 1);
  ASSERT_EQ(l.traces.size(), 2u);
  for (std::size_t i = 0; i < 2; ++i) {
    const LeadPageTrace &a = l.traces[i], &b = leads.traces[i];
    EXPECT_EQ(a.name, b.name);
    EXPECT_EQ((std::array{a.fromSeconds, a.toSeconds, a.leftMm, a.topMm, a.widthMm, a.heightMm, a.baselineMm, a.rate,
                          a.samplesFrom}),
              (std::array{b.fromSeconds, b.toSeconds, b.leftMm, b.topMm, b.widthMm, b.heightMm, b.baselineMm, b.rate,
                          b.samplesFrom}));
    EXPECT_EQ(a.millivolts, b.millivolts);
    EXPECT_EQ(a.pulse, b.pulse);
    EXPECT_EQ(a.ownLead, b.ownLead);
  }
  ASSERT_EQ(l.beats.size(), 2u);
  EXPECT_EQ(l.beats[1].seconds, 1.6);
  EXPECT_EQ(l.beats[1].label, 'V');

  // A report without the file's own header or a page of leads arrives without them.
  const PdfReportFacts bare{m, header, std::nullopt, "", {}, Paper::A4};
  // The header is given as nullopt and the leads are not given, so both optional parts are absent.
  PdfAbiLeadsHeld none;
  const PdfReportCopy bareCopy(ToAbi(bare, none));
  EXPECT_FALSE(bareCopy.facts.stored);
  EXPECT_EQ(bareCopy.facts.leads, nullptr);
  EXPECT_EQ(bareCopy.facts.paper, Paper::A4);
}
