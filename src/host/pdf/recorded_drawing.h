// The report's Drawing kept as a plain list of commands, for a PDF writer
// elsewhere to replay: the page's, which has no cairo. Text is measured by
// the font's advance widths (font_advances.h), as cairo measures it.
#pragma once
#include <string>
#include <vector>

#include "host/pdf/drawing.h"
#include "host/pdf/font_advances.h"
#include "host/pdf/pdf_report.h"

class RecordedDrawing : public Drawing {
 public:
  RecordedDrawing(const FontAdvances& regular, const FontAdvances& bold) : regular_(regular), bold_(bold) {}

  void BeginPage(double widthMm, double heightMm) override { Add("page", {widthMm, heightMm}); }
  void Colour(Rgb c) override { Add("colour", {c.r, c.g, c.b}); }
  void LineWidth(double mm) override { Add("width", {mm}); }
  void Dash(double mm) override { Add("dash", {mm}); }
  void RoundJoins(bool round) override { Add("join", {round ? 1.0 : 0.0}); }
  void MoveTo(double x, double y) override { Add("move", {x, y}); }
  void LineTo(double x, double y) override { Add("line", {x, y}); }
  void CurveTo(double x1, double y1, double x2, double y2, double x3, double y3) override {
    Add("curve", {x1, y1, x2, y2, x3, y3});
  }
  void ClosePath() override { Add("close", {}); }
  void Stroke() override { Add("stroke", {}); }
  void Fill() override { Add("fill", {}); }
  void Clip() override { Add("clip", {}); }
  void Save() override { Add("save", {}); }
  void Restore() override { Add("restore", {}); }
  void Text(double x, double y, std::string_view utf8, double points, bool bold) override;
  double TextWidth(std::string_view utf8, double points, bool bold) override;

  // The commands as JSON: an array of arrays, each the command's name, its
  // numbers (mm, points, colours from 0 to 1) and for "text" its bold flag
  // (0 or 1) and its text: ["text", x, y, points, bold, "..."].
  std::string Json() const;

 private:
  void Add(const char* name, std::vector<double> numbers, std::string text = {}, bool isText = false);
  struct Command {
    const char* name;
    std::vector<double> numbers;
    std::string text;
    bool isText;
  };
  const FontAdvances& regular_;
  const FontAdvances& bold_;
  std::vector<Command> commands_;
};

// The report laid out on a RecordedDrawing, with its document information
// (ReportInfo), as JSON: {"commands": [...], "info": {"title": ...,
// "author", "creator", "created", "keywords"}}.
std::string RecordedReportJson(const PdfReportFacts& facts);
