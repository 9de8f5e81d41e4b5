#include "measure/results_screen.h"

#include <array>
#include <string>
#include <string_view>

#include "analysis_sink.h"
#include "measure/analysis_screens.h"
#include "measure/number_text.h"
#include "measure/report_file.h"
#include "measure/trace_plot.h"
#include "platform/colours.h"
#include "platform/cp866.h"
#include "platform/graphics.h"
#include "platform/key_codes.h"
#include "platform/keyboard.h"
#include "platform/pc.h"
#include "print/hardcopy.h"

namespace {
// Trace, table and key panel.
constexpr PanelRect kPanels[3] = {{10, 10, 630, 200}, {10, 210, 630, 442}, {10, 452, 630, 470}};

constexpr std::string_view kPatientTop = "  ═════════════════╤═════════════════╤════════════════╤═════════════╤═════════"_cp;
constexpr std::string_view kPatientGap = "                   │                 │                │             │         "_cp;
constexpr std::string_view kPatientLabels = "   Дата            │  Время          │  N гр.         │ Возраст     │  Пол    "_cp;
constexpr std::string_view kPatientDivider = "  ─────────────────┴─────────────────┴────────────────┼─────────────┴─────────"_cp;
constexpr std::string_view kNameGap = "                                                      │                       "_cp;
constexpr std::string_view kNameLabels = "    Ф.И.О. обследуемого -                             │ Врач -                "_cp;
constexpr std::string_view kValuesTop = "  ═════════════╤════════════╤═══════════╦═════════════╪════════════╤══════════"_cp;
constexpr std::string_view kValuesGap = "               │            │           ║             │            │          "_cp;
constexpr std::string_view kValuesHeads = "  Длительность │ Полученное │   Норма   ║  Амплитуда  │ Полученное │   Норма  "_cp;
constexpr std::string_view kValuesRule = "  ─────────────┼────────────┼───────────╫─────────────┼────────────┼──────────"_cp;
constexpr std::string_view kRowPQ = "    P  -   Q   │            │ до - 0,2  ║  Зубец - P  │            │ 0,1 - 0,2"_cp;
constexpr std::string_view kRowQRS = "   Q - R - S   │            │ до - 0,1  ║  Зубец - Q  │            │ не>1/4отR"_cp;
constexpr std::string_view kRowQT = "    Q  -   T   │            │   0,35    ║  Зубец - R  │            │ 0,5 - 2,0"_cp;
constexpr std::string_view kRowRR = "    R  -   R   │            │   1,0     ║  Зубец - S  │            │  до 0,6  "_cp;
constexpr std::string_view kRowPulse = "  ПУЛЬС уд/мин │            │ 40 - 80   ║  Зубец - T  │            │ 0,2 - 0,6"_cp;
// One row every 8 pixels from y 241 down.
constexpr std::array<std::string_view, 24> kTable = {
    kPatientTop, kPatientGap, kPatientLabels, kPatientGap, kPatientDivider, kNameGap, kNameLabels, kNameGap,
    kValuesTop, kValuesGap, kValuesHeads, kValuesGap, kValuesRule, kRowPQ, kValuesRule, kRowQRS, kValuesRule,
    kRowQT, kValuesRule, kRowRR, kValuesRule, kValuesGap, kRowPulse, kValuesGap,
};
static_assert(kRowPQ.size() == 78 && kRowPulse.size() == 78 && kPatientTop.size() == 78);

constexpr std::string_view kKeyLine =
    "  Вывод на принтер - F10  Запись на диск - Enter   Выход в главное меню - ESC"_cp;
static_assert(kKeyLine.size() == 77);

// The values land after their labels and in the table's "Полученное"
// columns, which the table's blanks do not hide: text has no background.
void DrawValues(Pc& pc, const MeasuredValues& v, const ConfirmedHeader& h) {
  OutTextXY(pc, 65, 257, h.Date);
  OutTextXY(pc, 225, 257, h.Time);
  OutTextXY(pc, 365, 257, h.RecordNumber);
  OutTextXY(pc, 515, 257, h.Age);
  OutTextXY(pc, 605, 257, h.Sex);
  OutTextXY(pc, 204, 289, h.Name);
  OutTextXY(pc, 510, 289, h.Doctor);

  const std::string seconds(" сек"_cp);
  for (int i = 0; i < kDurations; ++i) OutTextXY(pc, 150, 345 + 16 * i, v.DurationText[i] + seconds);
  OutTextXY(pc, 152, 417, v.PulseText);

  // The T wave shares the pulse's row.
  constexpr int kAmplitudeRows[kAmplitudes] = {345, 361, 377, 393, 417};
  for (int i = 0; i < kAmplitudes; ++i) {
    std::string text = v.AmplitudeText[i];
    if (text != kNoValueText) text += " mV";
    OutTextXY(pc, 460, kAmplitudeRows[i], text);
  }
}
}  // namespace

void DerivePulse(MeasuredValues& v) {
  if (v.DurationPixels[3] <= 0) return;
  v.Pulse = 60.0 / v.DurationSeconds[3];
  v.PulseText = PulseFieldText(v.Pulse);
}

void ShowResults(Pc& pc, TextChannel& printerOut, AnalysisSink* analyses, const Measurement& m,
                 const ConfirmedHeader& header) {
  DrawPanels(pc, kPanels);
  SetColour(pc, kRed);
  PlotTrace(pc, m.trace, 0, 0, 20);
  DrawValues(pc, m.values, header);
  OutTextXY(pc, 237, 223, "Данные   обследования"_cp);
  for (std::size_t row = 0; row < kTable.size(); ++row) OutTextXY(pc, 0, 241 + 8 * static_cast<int>(row), kTable[row]);
  OutTextXY(pc, 0, 458, kKeyLine);
  if (analyses) analyses->ResultsShown(m, header);

  bool told = false;
  for (;;) {
    // An extended key gives 0 and then its scan code, each taken by itself:
    // F10 prints through its scan code, and so does a typed "D".
    switch (KeyRead(pc)) {
      case key::kEnter: {
        const std::string written = WriteReport(pc, header, m.values);
        const std::string named = ReportFileName(header.RecordNumber);
        if (analyses) analyses->ReportWritten(written, written == named ? std::string() : named);
        // A host that keeps results hears of the analysis once, however
        // often its report is written.
        if (analyses && !told) analyses->AnalysisDone(m, header);
        told = true;
        if (analyses) analyses->KeepBesideReport(pc, written, m, header);
        break;
      }
      case key::kF10:
        HardCopy(pc, printerOut, 4);
        break;
      case key::kEsc:
        GraphClose(pc);
        return;
      default:
        break;
    }
  }
}
