#include "shell/patient_form.h"

#include <array>
#include <string_view>

#include "platform/colours.h"
#include "platform/cp866.h"
#include "textui/key_input.h"
#include "textui/menu_select.h"
#include "textui/text_output.h"
#include "shell/workstation.h"

namespace {
constexpr int kValueColumn = 30;
constexpr int kPromptColumn = 7;

// What a non-empty answer puts into the field: the clock's value for the
// time and the date (whatever was typed), the typed line for the others.
enum class Answer { ClockTime, ClockDate, AsTyped };

struct FieldRow {
  HeaderField PatientHeader::*stored;
  std::string ConfirmedHeader::*confirmed;
  std::string_view prompt;
  int row;          // the prompt's row; the stored value shows on the next
  int inputColumn;  // where typing starts
  Answer answer;
};

const std::array<FieldRow, 7> kFields = {{
    {&PatientHeader::Time, &ConfirmedHeader::Time, "Введите текущее время:"_cp, 7, 30,
     Answer::ClockTime},
    {&PatientHeader::Date, &ConfirmedHeader::Date, "Введите текущую дату:"_cp, 9, 29,
     Answer::ClockDate},
    {&PatientHeader::Name, &ConfirmedHeader::Name, "Введите Ф.И.О:"_cp, 11, 30, Answer::AsTyped},
    {&PatientHeader::Sex, &ConfirmedHeader::Sex, "Введите пол:"_cp, 13, 30, Answer::AsTyped},
    {&PatientHeader::Age, &ConfirmedHeader::Age, "Введите возраст:"_cp, 15, 30,
     Answer::AsTyped},
    {&PatientHeader::RecordNumber, &ConfirmedHeader::RecordNumber,
     "Введите учетный номер:"_cp, 17, 30, Answer::AsTyped},
    {&PatientHeader::Doctor, &ConfirmedHeader::Doctor, "Введите Ф.И.О врача:"_cp, 19, 30,
     Answer::AsTyped},
}};

std::string TwoDigits(int n) {
  std::string s = std::to_string(n);
  return n < 10 ? "0" + s : s;
}

std::string NewValue(const FieldRow& f, const CurrentDateParts& parts, const std::string& typed) {
  switch (f.answer) {
    case Answer::ClockTime:
      return parts.Hour + ":" + parts.Minute;
    case Answer::ClockDate:
      return parts.Day + ":" + parts.Month + ":" + parts.Year;
    case Answer::AsTyped:
      break;
  }
  return typed;
}
}  // namespace

CurrentDateParts MakeDateParts(const LocalTime& now) {
  return {TwoDigits(now.day), TwoDigits(now.month), std::to_string(now.year),
          TwoDigits(now.hour), TwoDigits(now.minute)};
}

FormOutcome PatientForm(Workstation& ws, const CurrentDateParts& parts) {
  Pc& pc = ws.pc;
  FillCells(pc, 0, 0, 79, 24, 176, 0x0F);
  DrawBox(pc, 3, 2, 76, 23, "", kWhite, 1);
  WriteAt(pc, 31, 4, kWhite, "ВВОД  ДАННЫХ"_cp);
  WriteAt(pc, kPromptColumn, kFields[0].row, kWhite, kFields[0].prompt);
  CursorOn(pc);

  std::string line;
  for (std::size_t i = 0; i < kFields.size(); ++i) {
    const FieldRow& f = kFields[i];
    std::string& value = ws.confirmed.*f.confirmed;
    value = (ws.header.*f.stored).Text();
    if (i > 0) WriteAt(pc, kPromptColumn, f.row, kWhite, f.prompt);
    WriteAt(pc, kPromptColumn, f.row + 1, kLightCyan,
            std::string("Установленно: ("_cp) + value + ")");
    ReadAt(pc, f.inputColumn, f.row, kYellow, line);
    if (!line.empty()) value = NewValue(f, parts, line);
    WriteAt(pc, kValueColumn, f.row, kYellow, value);
  }
  CursorOff(pc);

  ws.MainMenuItems[1] = "      ДА       "_cp;
  ws.MainMenuItems[2] = "      НЕТ      "_cp;
  ws.MainMenuItems[3] = "     ВЫХОД     "_cp;
  switch (MenuSelect(pc, 1, ws.MainMenuItems, 3, 54, 6, 0x1E, MakeAttr(15, 2),
                     " Все верно ? "_cp)) {
    case 2:
      return FormOutcome::Again;
    case 3:
      return FormOutcome::BackToMainLoop;
    default:  // "ДА", and Esc, which the form takes as yes
      return FormOutcome::GoOn;
  }
}
