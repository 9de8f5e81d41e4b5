// The paper of an 8-pin Epson ESC/P printer: what it would print, dot by dot,
// from the bytes it is sent. Bit-image bands leave one dot per set bit; text
// leaves nothing, as this printer has no fonts to show.
#pragma once
#include <array>
#include <cstdint>
#include <vector>

#include "host/picture/picture.h"

class EscpPaper {
 public:
  static constexpr long kMaxDots = 8192;
  void Feed(std::uint8_t byte);
  // Whether any bit-image command has been printed on this page.
  bool Printed() const { return printed_; }
  // The page so far: index 1 (black) for a dot, 0 (white) elsewhere, as wide
  // as the widest band and as long as the paper has moved or dots reach
  // (at most kMaxDots either way). Each dot is a pixel; dpiX and dpiY give
  // their size on paper.
  Picture Page() const;
  // The paper moves on to a clean page; the printer's settings stay.
  void NewPage();

 private:
  enum class State : std::uint8_t { Text, Escape, Parameters, Data };
  struct Dots {
    int x, y;  // the top pin's dot
    std::uint8_t bits;
  };
  void Command(std::uint8_t code);
  void Parameters();
  void Column(std::uint8_t bits);

  State state_ = State::Text;
  std::uint8_t code_ = 0;  // the command letter after ESC
  std::array<std::uint8_t, 3> params_{};
  int paramCount_ = 0, paramsWanted_ = 0;
  long dataLeft_ = 0;           // bytes of the current bit image still to come
  int bytesPerColumn_ = 1;      // 1 on 8-pin densities; others are skipped
  int columnByte_ = 0;

  int spacing216_ = 36;  // line spacing in 1/216 inch (1/6 inch at power on)
  long x_ = 0;           // print head, in dots from the left margin
  long y216_ = 0;        // paper position, in 1/216 inch from the page top
  bool printed_ = false;
  int dpiX_ = 0;         // horizontal density of the page's first band
  long width_ = 0, bottom_ = 0;  // extent of the dots, in dots
  std::vector<Dots> columns_;     // columns with at least one dot
};
