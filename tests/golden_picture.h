// A whole screen held against a golden picture: the indexed PNG
// tests/golden/NAME.png, compared pixel for pixel and colour for colour.
// On a difference the actual picture is written beside it as
// NAME.actual.png, to look at side by side. A golden picture changes only
// on purpose: run the tests with VELMOR_REFRESH_GOLDEN=1 to write every
// compared screen as its new golden picture, then look at each before
// committing it.
#pragma once
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "host/picture/picture.h"
#include "platform/display.h"
#include "scenario/snapshot_png.h"

namespace golden {

inline std::filesystem::path Dir() { return std::filesystem::path(VELMOR_SOURCE_DIR) / "tests" / "golden"; }

// Where the two pictures first differ, or the empty text when they do not.
inline std::string FirstDifference(const Picture& actual, const scenario::Indexed& expected) {
  if (expected.width == 0) return "no golden picture could be read";
  if (actual.width != expected.width || actual.height != expected.height)
    return "size " + std::to_string(actual.width) + " x " + std::to_string(actual.height) + ", golden " +
           std::to_string(expected.width) + " x " + std::to_string(expected.height);
  for (std::size_t i = 0; i < actual.palette.size(); ++i) {
    const Rgb8& a = actual.palette[i];
    const png_color& e = expected.palette[i];
    if (a.r != e.red || a.g != e.green || a.b != e.blue) return "palette entry " + std::to_string(i);
  }
  std::size_t differing = 0, first = 0;
  for (std::size_t i = 0; i < actual.index.size(); ++i)
    if (actual.index[i] != expected.index[i] && differing++ == 0) first = i;
  if (differing == 0) return {};
  const auto w = static_cast<std::size_t>(actual.width);
  return std::to_string(differing) + " pixels, the first at (" + std::to_string(first % w) + ", " +
         std::to_string(first / w) + "): " + std::to_string(actual.index[first]) + ", golden " +
         std::to_string(expected.index[first]);
}

// The display as shown (blinking characters and the text cursor visible)
// against tests/golden/NAME.png.
inline void ExpectScreen(const Display& display, const std::string& name) {
  Picture actual;
  RenderPicture(display, true, true, actual);
  const std::filesystem::path expected = Dir() / (name + ".png");
  const std::filesystem::path beside = Dir() / (name + ".actual.png");
  const char* refresh = std::getenv("VELMOR_REFRESH_GOLDEN");
  if (refresh && *refresh && std::string(refresh) != "0") {
    ASSERT_TRUE(WritePng(expected.string(), actual)) << "cannot write " << expected;
    std::filesystem::remove(beside);
    return;
  }
  const std::string difference = FirstDifference(actual, scenario::ReadPng(expected));
  if (difference.empty()) {
    std::filesystem::remove(beside);
    return;
  }
  WritePng(beside.string(), actual);
  ADD_FAILURE() << name << " differs from its golden picture " << expected << ": " << difference
                << "; the actual picture is " << beside
                << " (VELMOR_REFRESH_GOLDEN=1 makes it the golden one, when the change is meant)";
}

}  // namespace golden
