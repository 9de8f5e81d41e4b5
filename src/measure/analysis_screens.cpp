#include "measure/analysis_screens.h"

#include "measure/reference_diagram.h"
#include "measure/trace_plot.h"
#include "platform/colours.h"
#include "platform/cp866.h"
#include "platform/graphics.h"
#include "textui/text_output.h"
#include "platform/pc.h"
#include "records.h"

namespace {

// Diagram, value, trace and key panel.
constexpr PanelRect kIntervalPanels[4] = {
    {10, 10, 410, 155}, {420, 10, 630, 155}, {10, 165, 630, 390}, {10, 400, 630, 470}};
// The diagram and value panels are taller here to hold a fifth row.
constexpr PanelRect kAmplitudePanels[4] = {
    {10, 10, 410, 165}, {420, 10, 630, 165}, {10, 175, 630, 390}, {10, 400, 630, 470}};

void DrawKeyPanelFrame(Pc& pc) {
  OutTextXY(pc, 185, 409, "К л а в и ш и  у п р а в л е н и я :"_cp);
  Line(pc, 10, 425, 630, 425);
  Line(pc, 200, 425, 200, 470);
  Line(pc, 490, 425, 490, 470);
}

// The part both screens share: panels, then the trace and the diagram in red.
void DrawCommon(Pc& pc, const Measurement& m, std::span<const PanelRect> panels) {
  DrawPanels(pc, panels);
  SetColour(pc, kRed);
  PlotTrace(pc, m.trace, 0, kTraceBase, 0);
  DrawReferenceDiagram(pc);
}
}  // namespace

void DrawPanels(Pc& pc, std::span<const PanelRect> panels) {
  for (const PanelRect& p : panels) Bar(pc, p.x1, p.y1, p.x2, p.y2);
  for (const PanelRect& p : panels) BevelFrame(pc, p.x1, p.y1, p.x2, p.y2, 2, 0);
}

void SetDarkBlueBackground(Pc& pc) {
  SetRgbPalette(pc, 1, 0, 0, 50);
  SetBkColour(pc, 1);
}

void OpenAnalysisGraphics(Pc& pc, Measurement& m) {
  m.AmplitudeScale = m.trace.s[297];
  GraphOpen(pc);
  SetFillStyle(pc, kSolidFill, kLightGrey);
  SetDarkBlueBackground(pc);
}

void DrawIntervalScreen(Pc& pc, const Measurement& m) {
  DrawCommon(pc, m, kIntervalPanels);

  OutTextXY(pc, 422, 16, "Оценка ЭКГ по Длительности"_cp);
  Line(pc, 420, 30, 630, 30);
  Line(pc, 420, 60, 630, 60);
  Line(pc, 530, 30, 530, 155);
  OutTextXY(pc, 440, 42, "Интервал:"_cp);
  OutTextXY(pc, 556, 42, "Секунд:  "_cp);
  OutTextXY(pc, 434, 73, "1. P - Q :"_cp);
  OutTextXY(pc, 434, 93, "2. Q R S :"_cp);
  OutTextXY(pc, 434, 113, "3. Q - T :"_cp);
  OutTextXY(pc, 434, 133, "4. R - R :"_cp);

  DrawKeyPanelFrame(pc);
  OutTextXY(pc, 0, 435,
            "   Перемещение курсора:         Измерение интервалов:           Выход в меню:"_cp);
  OutTextXY(pc, 0, 454,
            "      Пробел (space)       Начало - N Конец - K Пропуск - P       Кл. - ESC     "_cp);

  SetColour(pc, kWhite);
}

void DrawAmplitudeScreen(Pc& pc, const Measurement& m) {
  DrawCommon(pc, m, kAmplitudePanels);

  OutTextXY(pc, 425, 16, " Оценка ЭКГ по Амплитуде"_cp);
  Line(pc, 420, 30, 630, 30);
  Line(pc, 420, 60, 630, 60);
  Line(pc, 530, 30, 530, 165);
  OutTextXY(pc, 440, 42, "Зубец:"_cp);
  OutTextXY(pc, 544, 42, "Амплитуда:  "_cp);
  OutTextXY(pc, 434, 73, " 1. P :"_cp);
  OutTextXY(pc, 434, 93, " 2. Q :"_cp);
  OutTextXY(pc, 434, 113, " 3. R :"_cp);
  OutTextXY(pc, 434, 133, " 4. S :"_cp);
  OutTextXY(pc, 434, 153, " 5. T :"_cp);

  DrawKeyPanelFrame(pc);
  OutTextXY(pc, 0, 435,
            "   Перемещение курсора:         Измерение амплитуды:            Выход в меню:"_cp);
  OutTextXY(pc, 0, 454,
            "      Пробел (space)      Изолиния-N   Макс.-K   Отсутст.-P          ESC        "_cp);

  SetColour(pc, kWhite);
}
