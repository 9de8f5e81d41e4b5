#include "host/printing/escp_paper.h"

#include <algorithm>

namespace {
constexpr std::uint8_t kEsc = 27, kCr = 13, kLf = 10;
// The dots of an 8-pin head lie 1/72 inch apart: 3 units of 1/216 inch.
constexpr int kUnitsPerDot = 3;
constexpr int kDotsPerInchDown = 72;

// Horizontal dots per inch of ESC "*" densities 0 to 7.
constexpr int kStarDensity[8] = {60, 120, 120, 240, 80, 72, 90, 144};
}  // namespace

void EscpPaper::Feed(std::uint8_t byte) {
  switch (state_) {
    case State::Text:
      if (byte == kEsc)
        state_ = State::Escape;
      else if (byte == kCr)
        x_ = 0;
      else if (byte == kLf) {
        // On these printers a line feed also returns the carriage.
        y216_ += spacing216_;
        x_ = 0;
      }
      // A form feed ends the page on paper; here the host decides what a page
      // is, so it, text and other controls leave no mark.
      return;
    case State::Escape:
      Command(byte);
      return;
    case State::Parameters:
      params_[static_cast<std::size_t>(paramCount_++)] = byte;
      if (paramCount_ == paramsWanted_) Parameters();
      return;
    case State::Data:
      if (bytesPerColumn_ == 1) {
        Column(byte);
      } else if (++columnByte_ == bytesPerColumn_) {
        columnByte_ = 0;
        // A column of a head this printer has not: room is kept, no dots.
        if (x_ < kMaxDots) width_ = std::max(width_, ++x_);
      }
      if (--dataLeft_ == 0) state_ = State::Text;
      return;
  }
}

void EscpPaper::Command(std::uint8_t code) {
  code_ = code;
  paramCount_ = 0;
  state_ = State::Text;
  switch (code) {
    case '@':  // initialise: spacing back to 1/6 inch
      spacing216_ = 36;
      return;
    case '0':
      spacing216_ = 27;
      return;
    case '1':
      spacing216_ = 21;
      return;
    case '2':
      spacing216_ = 36;
      return;
    case '3':
    case 'A':
    case 'J':
      paramsWanted_ = 1;
      break;
    case 'K':
    case 'L':
    case 'Y':
    case 'Z':
      paramsWanted_ = 2;
      break;
    case '*':
    case '^':
      paramsWanted_ = 3;
      break;
    default:  // a command this paper does not show
      return;
  }
  state_ = State::Parameters;
}

void EscpPaper::Parameters() {
  state_ = State::Text;
  int density = 0;
  long count = 0;
  switch (code_) {
    case '3':
      spacing216_ = params_[0];
      return;
    case 'A':
      spacing216_ = params_[0] * 3;
      return;
    case 'J':  // feeds at once, without a carriage return
      y216_ += params_[0];
      return;
    case 'K':
    case 'L':
    case 'Y':
    case 'Z':
      density = code_ == 'K' ? 60 : code_ == 'Z' ? 240 : 120;
      count = params_[0] | params_[1] << 8;
      bytesPerColumn_ = 1;
      break;
    default: {  // '*' and '^': the density, then the count
      const std::uint8_t m = params_[0];
      count = params_[1] | params_[2] << 8;
      bytesPerColumn_ = code_ == '^' ? 2 : m < 8 ? 1 : m >= 32 ? 3 : 1;
      density = m < 8 ? kStarDensity[m] : 0;
      break;
    }
  }
  if (dpiX_ == 0) dpiX_ = density;
  printed_ = true;
  columnByte_ = 0;
  dataLeft_ = count * bytesPerColumn_;
  if (dataLeft_ > 0) state_ = State::Data;
}

void EscpPaper::Column(std::uint8_t bits) {
  const long top = y216_ / kUnitsPerDot;
  if (x_ >= kMaxDots) return;  // past any paper's edge
  if (bits && top + 8 <= kMaxDots) {
    columns_.push_back({static_cast<int>(x_), static_cast<int>(top), bits});
    // Bit 7 is the top pin.
    int lowest = 0;
    for (int k = 0; k < 8; ++k)
      if (bits & (0x80 >> k)) lowest = k;
    bottom_ = std::max(bottom_, top + lowest + 1);
  }
  ++x_;
  width_ = std::max(width_, x_);
}

Picture EscpPaper::Page() const {
  Picture p;
  p.width = static_cast<int>(width_);
  p.height = static_cast<int>(std::min(std::max(bottom_, y216_ / kUnitsPerDot), kMaxDots));
  p.palette[0] = {255, 255, 255};
  p.palette[1] = {0, 0, 0};
  p.dpiX = dpiX_;
  p.dpiY = kDotsPerInchDown;
  p.index.assign(static_cast<std::size_t>(p.width) * p.height, 0);
  for (const auto& c : columns_)
    for (int k = 0; k < 8; ++k)
      if (c.bits & (0x80 >> k)) p.index[static_cast<std::size_t>(c.y + k) * p.width + c.x] = 1;
  return p;
}

void EscpPaper::NewPage() {
  printed_ = false;
  dpiX_ = 0;
  width_ = bottom_ = 0;
  x_ = 0;
  y216_ = 0;
  columns_.clear();
}
