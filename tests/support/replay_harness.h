// Test support for scenario tests: runs a replay script in-process on the
// real desktop, reads pixels of its shots, and compares screens exactly,
// leaving actual, expected and difference images behind on a mismatch.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "hosts/headless/headless_backend.h"
#include "hosts/headless/replay.h"

// Runs the script (no output folder: shots stay in memory).
ReplayRun RunScript(std::string_view script, const ReplayFlags& flags = {});

// The shot called name; fails the test and returns null when there is none.
const platform::Shot* FindShot(const ReplayRun& run, std::string_view name);

// Colour index of a shot at the y-up point (x, y); y 480 is the top row.
uint8_t ShotPixel(const platform::Shot& shot, int x, int y);

// A whole screen of colour indices, top row first, with its palette.
struct Screen {
  std::vector<uint8_t> pixels;
  platform::Rgb palette[platform::kPaletteSize];
};

Screen ScreenOf(const platform::Shot& shot);
// The screen as it stands now.
Screen CurrentScreen();

// What draw() paints on a freshly opened screen (the desktop at its load
// state, all black), for building expected images with the desktop's own
// drawing operations. Leaves the desktop at its load state afterwards.
Screen DrawnScreen(const std::function<void()>& draw);

// A rectangle in y-up screen coordinates, corners included, as the
// desktop's rectangles are: columns x to x + w, rows y to y + h.
struct Area {
  int x, y, w, h;
};
inline constexpr Area kWholeScreen{0, 1, 639, 479};

// The pixels of a screen's area, bottom row first, for a test that wants
// an area to differ (an equal one is compared with ScreensMatch).
std::vector<uint8_t> AreaPixels(const Screen& screen, Area area);

// Exact comparison of the area of two screens. On a mismatch writes
// <label>-actual.png, <label>-expected.png and <label>-diff.png (differing
// pixels white on black) into the test output folder and says where the
// first difference is.
// A label for ScreensMatch's pictures: prefix, the running test's suite
// and name, and what is compared, joined by '-'.
std::string TestLabel(const std::string& prefix, const std::string& what = "");

::testing::AssertionResult ScreensMatch(const Screen& actual,
                                        const Screen& expected,
                                        const std::string& label,
                                        Area area = kWholeScreen);
