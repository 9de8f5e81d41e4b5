// The patient data form and the confirm menu, checked on the text screen,
// and what the analysis does with each answer of the menu.
#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "cardiogram_drive.h"
#include "platform/graphics.h"
#include "platform/text_console.h"
#include "shell/patient_form.h"
#include "shell/start_analysis.h"
#include "test_host.h"
#include "shell/workstation.h"

namespace {

// Plays whole sessions of the patient form by queueing keys beforehand, running the form or the
// analysis around it, and then reading the text cells, the confirmed values and the pixels left
// behind. FormFixture holds a workstation with a stored header and a fixed set of clock parts.
// Each pass takes seven answers and then a key for the confirm menu, so the queue must follow that
// order exactly. Later tests go through AnalyseCardiogram and StartAnalysis, where the keys left
// in the queue show which screens were reached.
constexpr std::uint8_t kWhiteOnBlue = 0x1F, kCyanOnBlue = 0x1B, kYellowOnBlue = 0x1E;

// Builds a counted field from code page 866 bytes. The length is taken from the whole text but at
// most 30 bytes are copied, so cp must not be longer than 30.
HeaderField Field(std::string_view cp) {
  HeaderField f;
  f.length = static_cast<std::uint8_t>(cp.size());
  for (std::size_t i = 0; i < cp.size() && i < 30; ++i) f.chars[i] = cp[i];
  return f;
}

struct FormFixture {
  TestPc t;
  // t must stay declared before ws, since members are built in that order and ws is made from
  // t.pc.
  Workstation ws{t.pc};
  // The clock when item 2 was chosen: 5 March 1998, 09:58.
  CurrentDateParts parts = MakeDateParts(LocalTime{1998, 3, 5, 4, 9, 58, 12, 34});

  FormFixture() {
    // The stored time and date differ from the clock parts (10:15 against 09:58), so a test can
    // tell which of the two was taken.
    ws.header.Time = Field("10:15");
    ws.header.Date = Field("01:02:1997");
    ws.header.Name = Field("Петров П.П."_cp);
    ws.header.Sex = Field("м"_cp);
    ws.header.Age = Field("54");
    ws.header.RecordNumber = Field("1234");
    ws.header.Doctor = Field("Сидоров"_cp);
  }
  // One answer per field, each ended with Enter.
  void Answer(std::initializer_list<const char*> answers) {
    // Nothing is read yet, the keys only queue up. An empty answer is a bare Enter. A pass needs
    // all seven, or the key meant for the menu would end up in a field.
    for (const char* a : answers) {
      t.host.Type(a);
      t.host.Press(13);
    }
  }
  // Leaves the form at the confirm menu; the test has to queue the menu's key itself.
  void EnterAll() { Answer({"", "", "", "", "", "", ""}); }
  // Text of cells from a 1-based column and row, as code page 866 bytes.
  std::string Cells(int col, int row, int count) const {
    // Columns and rows count from 1 and cells from 0, 80 to a row: column 30 of row 7 is cell 6 *
    // 80 + 29 = 509.
    std::string s;
    for (int i = 0; i < count; ++i)
      s += static_cast<char>(PeekChar(t.pc, (row - 1) * 80 + col - 1 + i));
    return s;
  }
  std::uint8_t AttrAt(int col, int row) const { return PeekAttr(t.pc, (row - 1) * 80 + col - 1); }
  void ExpectText(int col, int row, std::string_view text, std::uint8_t attr) const {
    EXPECT_EQ(Cells(col, row, static_cast<int>(text.size())), std::string(text))
        << "at column " << col << ", row " << row;
    for (int i = 0; i < static_cast<int>(text.size()); ++i)
      EXPECT_EQ(AttrAt(col + i, row), attr) << "at column " << col + i << ", row " << row;
  }
};

// Adds 16 characters around the value, which is what makes a full field of 30 a line of 46.
std::string Stored(std::string_view value) {
  return std::string("Установленно: ("_cp) + std::string(value) + ")";
}

TEST(PatientForm, EnterEverywhereKeepsTheStoredValuesAndShowsTheForm) {
  FormFixture f;
  f.EnterAll();
  f.t.host.Press(13);  // "ДА"
  EXPECT_EQ(PatientForm(f.ws, f.parts), FormOutcome::GoOn);

  const ConfirmedHeader& c = f.ws.confirmed;
  const PatientHeader& h = f.ws.header;
  // A bare Enter keeps even the stored time; the clock's 09:58 is not taken.
  EXPECT_EQ(c.Time, h.Time.Text());
  EXPECT_EQ(c.Date, h.Date.Text());
  EXPECT_EQ(c.Name, h.Name.Text());
  EXPECT_EQ(c.Sex, h.Sex.Text());
  EXPECT_EQ(c.Age, h.Age.Text());
  EXPECT_EQ(c.RecordNumber, h.RecordNumber.Text());
  EXPECT_EQ(c.Doctor, h.Doctor.Text());

  f.ExpectText(31, 4, "ВВОД  ДАННЫХ"_cp, kWhiteOnBlue);
  struct Row {
    int row;
    std::string_view prompt;
    std::string value;
  };
  const Row rows[] = {
      {7, "Введите текущее время:"_cp, h.Time.Text()},
      {9, "Введите текущую дату:"_cp, h.Date.Text()},
      {11, "Введите Ф.И.О:"_cp, h.Name.Text()},
      {13, "Введите пол:"_cp, h.Sex.Text()},
      {15, "Введите возраст:"_cp, h.Age.Text()},
      {17, "Введите учетный номер:"_cp, h.RecordNumber.Text()},
      {19, "Введите Ф.И.О врача:"_cp, h.Doctor.Text()},
  };
  for (const Row& r : rows) {
    f.ExpectText(7, r.row, r.prompt, kWhiteOnBlue);
    f.ExpectText(7, r.row + 1, Stored(r.value), kCyanOnBlue);
    // The accepted value stands on the prompt's own row from column 30, with the stored one on the
    // row below the prompt.
    f.ExpectText(30, r.row, r.value, kYellowOnBlue);
  }
  // The background of ░ and the box with its shadow.
  EXPECT_EQ(PeekChar(f.t.pc, 0), 176);
  EXPECT_EQ(PeekAttr(f.t.pc, 0), 0x0F);
  EXPECT_EQ(f.Cells(3, 2, 1), "╔"_cp);
  EXPECT_EQ(f.Cells(76, 23, 1), "╝"_cp);
  EXPECT_EQ(f.AttrAt(77, 10), 0x07);
  EXPECT_FALSE(CursorVisible(f.t.pc.display));
}

TEST(PatientForm, ConfirmMenuBoxAndItems) {
  FormFixture f;
  f.EnterAll();
  f.t.host.Press(13);
  PatientForm(f.ws, f.parts);
  EXPECT_EQ(f.Cells(53, 5, 1), "╔"_cp);
  EXPECT_EQ(f.Cells(69, 5, 1), "╗"_cp);
  EXPECT_EQ(f.Cells(53, 9, 1), "╚"_cp);
  EXPECT_EQ(f.Cells(69, 9, 1), "╝"_cp);
  EXPECT_EQ(f.Cells(53, 7, 1), "║"_cp);
  EXPECT_EQ(f.Cells(55, 5, 13), std::string(" Все верно ? "_cp));
  // The bar starts on the first item, so this row alone has the bar's colour.
  f.ExpectText(54, 6, "      ДА       "_cp, 0x2F);
  f.ExpectText(54, 7, "      НЕТ      "_cp, kYellowOnBlue);
  f.ExpectText(54, 8, "     ВЫХОД     "_cp, kYellowOnBlue);
  // The confirm menu puts its items into the workstation's MainMenuItems, counted from 1, and they
  // are still there after the form returns.
  EXPECT_EQ(f.ws.MainMenuItems[1], std::string("      ДА       "_cp));
  EXPECT_EQ(f.ws.MainMenuItems[3], std::string("     ВЫХОД     "_cp));
}

TEST(PatientForm, TimeAndDateTakeTheClockWhateverIsTypedAndBlanksAreAnAnswer) {
  FormFixture f;
  // Time and date get text that is neither, the name gets three blanks, and age and doctor a bare
  // Enter, so each way of answering is met in one pass.
  f.Answer({"12:30:45xyz", "abcdefghijkl", "   ", "ж", "", "77/5", ""});
  f.t.host.Press(13);
  EXPECT_EQ(PatientForm(f.ws, f.parts), FormOutcome::GoOn);
  const ConfirmedHeader& c = f.ws.confirmed;
  EXPECT_EQ(c.Time, "09:58");
  EXPECT_EQ(c.Date, "05:03:1998");
  EXPECT_EQ(c.Name, "   ");
  EXPECT_EQ(c.Sex, std::string("ж"_cp));
  EXPECT_EQ(c.Age, "54");
  EXPECT_EQ(c.RecordNumber, "77/5");

  // The value overwrites the typed text only as far as it reaches.
  EXPECT_EQ(f.Cells(30, 7, 11), "09:58:45xyz");
  // The date was typed from column 29 and is written from column 30.
  EXPECT_EQ(f.Cells(29, 9, 12), "a05:03:1998l");
  // The first typed letter lies left of the written date and keeps the colour of the input.
  EXPECT_EQ(f.AttrAt(29, 9), kYellowOnBlue);
}

TEST(PatientForm, BlankTimeStillTakesTheClock) {
  FormFixture f;
  // A single blank counts as typed, so the time comes from the clock, while the date, answered
  // with Enter, keeps its stored value: the two are decided separately.
  f.Answer({" ", "", "", "", "", "", ""});
  f.t.host.Press(13);
  PatientForm(f.ws, f.parts);
  EXPECT_EQ(f.ws.confirmed.Time, "09:58");
  EXPECT_EQ(f.ws.confirmed.Date, "01:02:1997");
}

TEST(PatientForm, ClockPartsHaveTwoDigitsAndTheWholeYear) {
  CurrentDateParts p = MakeDateParts(LocalTime{2024, 11, 9, 6, 0, 7, 59, 99});
  EXPECT_EQ(p.Day, "09");
  EXPECT_EQ(p.Month, "11");
  EXPECT_EQ(p.Year, "2024");
  EXPECT_EQ(p.Hour, "00");
  EXPECT_EQ(p.Minute, "07");
  // The year is not padded to four digits, unlike the other parts, which are filled up to two.
  EXPECT_EQ(MakeDateParts(LocalTime{987, 1, 31, 0, 23, 59, 0, 0}).Year, "987");
}

TEST(PatientForm, ThirtyCharacterFieldMakesA46CharacterLineLeftOfTheMenu) {
  FormFixture f;
  const std::string thirty(30, 'W');
  f.ws.header.Time = Field(thirty);
  f.ws.header.Name = Field(thirty);
  f.EnterAll();
  f.t.host.Press(13);
  PatientForm(f.ws, f.parts);
  // Row 8 is the stored time, beside the menu, and row 12 the stored name, below it. From column 7
  // a line of 46 ends at column 52, one short of the menu's border.
  for (int row : {8, 12}) {
    SCOPED_TRACE("row " + std::to_string(row));
    f.ExpectText(7, row, Stored(thirty), kCyanOnBlue);
    EXPECT_EQ(Stored(thirty).size(), 46u);
  }
  // Row 8 lies under the confirm menu's box, whose left border is column 53.
  EXPECT_EQ(f.Cells(53, 8, 1), "║"_cp);
  EXPECT_EQ(f.Cells(53, 12, 1), " ");
}

TEST(PatientForm, NoBringsBackTheStoredValuesAndForgetsTheAnswers) {
  FormFixture f;
  f.Answer({"1", "1", "Иванов", "ж", "33", "999", "Врач"});
  f.t.host.Extended(80);  // down to "НЕТ"
  f.t.host.Press(13);
  EXPECT_EQ(PatientForm(f.ws, f.parts), FormOutcome::Again);
  // The answers are already in confirmed when "НЕТ" is chosen; it is the next pass that replaces
  // them.
  EXPECT_EQ(f.ws.confirmed.Name, std::string("Иванов"_cp));

  // The clock has moved on since item 2 was chosen; the form does not ask it.
  f.t.host.clock = LocalTime{1999, 12, 31, 5, 23, 45, 0, 0};
  // The typed time must come from the parts passed in, 09:58, and not from the host's new 23:45.
  f.Answer({"x", "", "", "", "", "", ""});
  f.t.host.Press(13);
  EXPECT_EQ(PatientForm(f.ws, f.parts), FormOutcome::GoOn);
  EXPECT_EQ(f.ws.confirmed.Name, f.ws.header.Name.Text());
  EXPECT_EQ(f.ws.confirmed.Doctor, f.ws.header.Doctor.Text());
  EXPECT_EQ(f.ws.confirmed.Time, "09:58");
  EXPECT_EQ(f.ws.confirmed.Date, "01:02:1997");
  f.ExpectText(7, 12, Stored(f.ws.header.Name.Text()), kCyanOnBlue);
}

struct MenuCase {
  const char* name;
  std::vector<KeyEvent> keys;
  FormOutcome outcome;
  bool graphicsShown;
};

TEST(Analysis, ConfirmMenuAnswers) {
  const KeyEvent enter{KeyEvent::Kind::Char, 13}, esc{KeyEvent::Kind::Char, 27},
      down{KeyEvent::Kind::Extended, 80}, up{KeyEvent::Kind::Extended, 72};
  const MenuCase cases[] = {
      {"yes", {enter}, FormOutcome::GoOn, true},
      {"Esc means yes", {esc}, FormOutcome::GoOn, true},
      {"exit", {down, down, enter}, FormOutcome::BackToMainLoop, false},
      {"exit, going up", {up, enter}, FormOutcome::BackToMainLoop, false},
      {"no", {down, enter}, FormOutcome::Again, false},
  };
  for (const MenuCase& c : cases) {
    SCOPED_TRACE(c.name);
    {
      // A scope of its own: the run through the analysis below starts with a fresh screen and an
      // empty key queue.
      FormFixture f;
      f.EnterAll();
      for (const KeyEvent& k : c.keys) f.t.host.keys.push_back(k);
      EXPECT_EQ(PatientForm(f.ws, f.parts), c.outcome);
    }
    // After "НЕТ" the analysis would show the form again, and no answers are queued for a second
    // pass.
    if (c.outcome == FormOutcome::Again) continue;

    // Through the analysis: on yes the interval screen, left with Esc.
    FormFixture f;
    // A flat trace of 100 is drawn at row 150 + 100 = 250, the row probed below; slot 297 is the
    // scale that ends up in AmplitudeScale.
    f.ws.measurement.trace.s.fill(100);
    f.ws.measurement.trace.s[297] = 37;
    f.EnterAll();
    for (const KeyEvent& k : c.keys) f.t.host.keys.push_back(k);
    f.t.host.Press(27);  // Esc leaves the interval screen
    AnalyseCardiogram(f.ws, f.parts);
    EXPECT_EQ(f.t.pc.display.mode, Display::Mode::Text);
    EXPECT_EQ(f.ws.measurement.AmplitudeScale, c.graphicsShown ? 37 : 0);
    // The pixel plane keeps what was drawn last: the interval screen's frame.
    EXPECT_EQ(GetPixel(f.t.pc, 410, 155), c.graphicsShown ? 8 : 0);
    EXPECT_EQ(GetPixel(f.t.pc, 300, 250), c.graphicsShown ? 4 : 0);
    // On exit no interval screen waits for a key, so the last Esc is still in the queue.
    EXPECT_EQ(f.t.host.keys.size(), c.graphicsShown ? 0u : 1u);
  }
}

TEST(Analysis, NoThenYesGoesOnWithTheSecondAnswers) {
  FormFixture f;
  f.Answer({"", "", "Иванов", "", "", "", ""});
  f.t.host.Extended(80);
  f.t.host.Press(13);
  // The second pass needs its full seven answers, and its name must replace the one given before
  // "НЕТ".
  f.Answer({"", "", "Смирнов", "", "", "", ""});
  f.t.host.Press(13);
  f.t.host.Press(27);
  AnalyseCardiogram(f.ws, f.parts);
  EXPECT_EQ(f.ws.confirmed.Name, std::string("Смирнов"_cp));
  EXPECT_EQ(GetPixel(f.t.pc, 410, 155), 8);
  EXPECT_TRUE(f.t.host.keys.empty());
}

// A clock that moves on a minute every time it is read.
class MovingClockHost : public TestHost {
 public:
  int reads = 0;
  LocalTime Now() override {
    LocalTime t = clock;
    // The first reading is unshifted and a second would be a minute later, so a repeated reading
    // shows in the form's time as well as in the count.
    t.minute += reads++;
    return t;
  }
};

TEST(Analysis, ThroughTheChooserTheClockIsReadOnceForBothPasses) {
  CardiogramDrive drive;
  MovingClockHost host;
  MemoryFiles files;
  Pc pc{{host, &files}};
  Workstation ws{pc};
  drive.Attach(ws, files);
  host.Extended(77);
  host.Press(13);
  for (const char* time : {"a", "b"}) {
    host.Type(time);
    host.Press(13);
    // Any typed text makes the date come from the clock; the five Enters that follow fill the rest
    // of the seven fields.
    host.Type("x");
    host.Press(13);
    for (int i = 0; i < 5; ++i) host.Press(13);
    if (time[0] == 'a') host.Extended(80);  // "НЕТ" the first time
    host.Press(13);
  }
  host.Press(27);
  StartAnalysis(ws);
  EXPECT_EQ(host.reads, 1);
  EXPECT_EQ(ws.confirmed.Time, "09:58");
  EXPECT_EQ(ws.confirmed.Date, "05:03:1998");
  // The name was answered with Enter, so it is the one stored in the header of the chosen
  // cardiogram.
  EXPECT_EQ(ws.confirmed.Name, "Name");
  EXPECT_EQ(ws.measurement.AmplitudeScale, 40);
  EXPECT_TRUE(host.keys.empty());
  EXPECT_EQ(pc.display.mode, Display::Mode::Text);
  EXPECT_EQ(GetPixel(pc, 300, 227), 4);  // the loaded trace at 150 + 77
}

TEST(Analysis, EscInTheChooserGoesBackWithoutTheForm) {
  CardiogramDrive drive;
  FormFixture f;
  drive.Attach(f.ws, f.t.files);
  f.t.host.Press(27);
  StartAnalysis(f.ws);
  // The form fills confirmed, so an empty name, together with the missing title below, shows that
  // it never ran.
  EXPECT_TRUE(f.ws.confirmed.Name.empty());
  EXPECT_NE(f.Cells(31, 4, 12), std::string("ВВОД  ДАННЫХ"_cp));
  EXPECT_EQ(f.t.pc.display.mode, Display::Mode::Text);
}

}  // namespace
