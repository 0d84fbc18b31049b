// The calculator's face, generated at compile time from its geometry: a fine
// black-and-white checkerboard inside a black border, the display strip and
// the 17 key faces as white boxes in 2-pixel black frames, and each key's
// legend in 2 x 2 pixel strokes. Every picture row is stored twice.
#pragma once

#include <cstdint>

#include "res/picture.h"

namespace res_picture {

inline constexpr int FACE_WIDTH = 112;
inline constexpr int FACE_HEIGHT = 190;
using CalculatorFaceData = ImageData<FACE_WIDTH, FACE_HEIGHT>;

// A legend is a text picture of '#' (ink) and '.' (key face); each of its
// pixels becomes a 2 x 2 block, which keeps the stored rows in pairs.
struct Legend {
  const char* const* rows;
  int height;
};

template <int H>
consteval Legend LegendOf(const char* const (&rows)[H]) {
  return Legend{rows, H};
}

namespace face_legends {

constexpr const char* kDigit0[] = {
    ".###.", "#...#", "#...#", "#...#", "#...#", "#...#", ".###."};
constexpr const char* kDigit1[] = {
    "..#..", ".##..", "..#..", "..#..", "..#..", "..#..", ".###."};
constexpr const char* kDigit2[] = {
    ".###.", "#...#", "....#", "...#.", "..#..", ".#...", "#####"};
constexpr const char* kDigit3[] = {
    "#####", "...#.", "..#..", "...#.", "....#", "#...#", ".###."};
constexpr const char* kDigit4[] = {
    "...#.", "..##.", ".#.#.", "#..#.", "#####", "...#.", "...#."};
constexpr const char* kDigit5[] = {
    "#####", "#....", "####.", "....#", "....#", "#...#", ".###."};
constexpr const char* kDigit6[] = {
    "..##.", ".#...", "#....", "####.", "#...#", "#...#", ".###."};
constexpr const char* kDigit7[] = {
    "#####", "....#", "...#.", "..#..", ".#...", ".#...", ".#..."};
constexpr const char* kDigit8[] = {
    ".###.", "#...#", "#...#", ".###.", "#...#", "#...#", ".###."};
constexpr const char* kDigit9[] = {
    ".###.", "#...#", "#...#", ".####", "....#", "...#.", ".##.."};
// The point sits on the digits' baseline.
constexpr const char* kPoint[] = {
    "..", "..", "..", "..", "..", "##", "##"};
constexpr const char* kEquals[] = {
    ".....", ".....", "#####", ".....", "#####", ".....", "....."};
constexpr const char* kPlus[] = {
    ".....", "..#..", "..#..", "#####", "..#..", "..#..", "....."};
constexpr const char* kMinus[] = {
    ".....", ".....", ".....", "#####", ".....", ".....", "....."};
constexpr const char* kTimes[] = {
    ".....", "#...#", ".#.#.", "..#..", ".#.#.", "#...#", "....."};
constexpr const char* kDivide[] = {
    ".....", "..#..", ".....", "#####", ".....", "..#..", "....."};
constexpr const char* kClear[] = {
    ".###.", "#...#", "#....", "#....", "#....", "#...#", ".###."};

}  // namespace face_legends

// A white box: its white area in image coordinates (row 0 at the bottom),
// framed by 2 black pixels all round just outside it.
struct FaceBox {
  int left, bottom, width, height;
  Legend legend;  // rows null: no legend
};

inline constexpr int KEY_WIDTH = 18;
inline constexpr int KEY_HEIGHT = 22;

inline constexpr FaceBox kFaceBoxes[] = {
    {8, 158, 96, 26, {nullptr, 0}},  // display strip
    {86, 128, KEY_WIDTH, KEY_HEIGHT, LegendOf(face_legends::kClear)},
    {8, 98, KEY_WIDTH, KEY_HEIGHT, LegendOf(face_legends::kDigit7)},
    {34, 98, KEY_WIDTH, KEY_HEIGHT, LegendOf(face_legends::kDigit8)},
    {60, 98, KEY_WIDTH, KEY_HEIGHT, LegendOf(face_legends::kDigit9)},
    {86, 98, KEY_WIDTH, KEY_HEIGHT, LegendOf(face_legends::kDivide)},
    {8, 68, KEY_WIDTH, KEY_HEIGHT, LegendOf(face_legends::kDigit4)},
    {34, 68, KEY_WIDTH, KEY_HEIGHT, LegendOf(face_legends::kDigit5)},
    {60, 68, KEY_WIDTH, KEY_HEIGHT, LegendOf(face_legends::kDigit6)},
    {86, 68, KEY_WIDTH, KEY_HEIGHT, LegendOf(face_legends::kTimes)},
    {8, 38, KEY_WIDTH, KEY_HEIGHT, LegendOf(face_legends::kDigit1)},
    {34, 38, KEY_WIDTH, KEY_HEIGHT, LegendOf(face_legends::kDigit2)},
    {60, 38, KEY_WIDTH, KEY_HEIGHT, LegendOf(face_legends::kDigit3)},
    {86, 38, KEY_WIDTH, KEY_HEIGHT, LegendOf(face_legends::kMinus)},
    {8, 8, KEY_WIDTH, KEY_HEIGHT, LegendOf(face_legends::kDigit0)},
    {34, 8, KEY_WIDTH, KEY_HEIGHT, LegendOf(face_legends::kPoint)},
    {60, 8, KEY_WIDTH, KEY_HEIGHT, LegendOf(face_legends::kEquals)},
    {86, 8, KEY_WIDTH, KEY_HEIGHT, LegendOf(face_legends::kPlus)},
};

consteval void FillRect(CalculatorFaceData& face, int left, int bottom,
                        int width, int height, uint8_t value) {
  for (int row = bottom; row < bottom + height; ++row) {
    for (int col = left; col < left + width; ++col) face.at(col, row) = value;
  }
}

// Ink of the legend, centred in the box; each legend pixel is 2 columns by
// one stored row pair.
consteval void DrawLegend(CalculatorFaceData& face, const FaceBox& box) {
  const Legend& legend = box.legend;
  const int legend_width = TextLength(legend.rows[0]);
  const int margin_x = (box.width - 2 * legend_width) / 2;
  const int margin_y = (box.height - 2 * legend.height) / 2;
  if (margin_x < 0 || margin_y < 0) {
    platform::build_stops("legend larger than its key");
  }
  if (margin_y % 2 != 0) {
    platform::build_stops("legend would split a stored row pair");
  }
  const int top = box.bottom + box.height - 1;
  for (int i = 0; i < legend.height; ++i) {
    const char* row = legend.rows[i];
    if (TextLength(row) != legend_width) {
      platform::build_stops("legend row has the wrong width");
    }
    for (int j = 0; j < legend_width; ++j) {
      if (row[j] == '.') continue;
      if (row[j] != '#') {
        platform::build_stops("legend holds a character other than # and .");
      }
      FillRect(face, box.left + margin_x + 2 * j, top - margin_y - 2 * i - 1,
               2, 2, 0);
    }
  }
}

consteval CalculatorFaceData MakeCalculatorFace() {
  constexpr uint8_t kBlack = 0;
  constexpr uint8_t kWhite = 3;
  CalculatorFaceData face{};
  face.bytes[0] = FACE_WIDTH;
  face.bytes[1] = FACE_HEIGHT;
  // Checkerboard: alternates along a row and flips with every row pair.
  for (int row = 0; row < FACE_HEIGHT; ++row) {
    for (int col = 0; col < FACE_WIDTH; ++col) {
      face.at(col, row) = ((col + row / 2) % 2 == 0) ? kBlack : kWhite;
    }
  }
  FillRect(face, 0, 0, FACE_WIDTH, 2, kBlack);
  FillRect(face, 0, FACE_HEIGHT - 2, FACE_WIDTH, 2, kBlack);
  FillRect(face, 0, 0, 2, FACE_HEIGHT, kBlack);
  FillRect(face, FACE_WIDTH - 2, 0, 2, FACE_HEIGHT, kBlack);
  for (const FaceBox& box : kFaceBoxes) {
    if (box.bottom % 2 != 0 || box.height % 2 != 0) {
      platform::build_stops("box would split a stored row pair");
    }
    FillRect(face, box.left - 2, box.bottom - 2, box.width + 4,
             box.height + 4, kBlack);
    FillRect(face, box.left, box.bottom, box.width, box.height, kWhite);
    if (box.legend.rows != nullptr) DrawLegend(face, box);
  }
  return face;
}

}  // namespace res_picture
