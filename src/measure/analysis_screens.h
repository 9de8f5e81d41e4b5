// The graphics screens of an analysis: the interval screen and the amplitude
// screen, each of four panels with the trace, the reference diagram, the
// value table and the key help.
#pragma once
#include <span>

struct Pc;
struct Measurement;

// The measuring screens draw sample s at row s + kTraceBase.
inline constexpr int kTraceBase = 150;

// Takes the amplitude scale from the trace, opens the graphics screen and
// sets the panel fill and the dark blue background.
void OpenAnalysisGraphics(Pc& pc, Measurement& m);
// Each draws its screen on a cleared surface and leaves the drawing colour
// white, the colour of the cursors and the measured values.
void DrawIntervalScreen(Pc& pc, const Measurement& m);
void DrawAmplitudeScreen(Pc& pc, const Measurement& m);

// A light grey panel is a bar with a raised two-pixel frame; the bars of a
// screen come first, then their frames.
struct PanelRect {
  int x1, y1, x2, y2;
};
void DrawPanels(Pc& pc, std::span<const PanelRect> panels);
// Palette register 1 made the dark blue of the graphics screens and made the
// background, so pixel values 0 and 1 both show dark blue.
void SetDarkBlueBackground(Pc& pc);
