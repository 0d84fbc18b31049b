// Builds Image bytes at compile time from text pictures, so the art stays
// readable and a mistyped picture fails the build instead of the screen.
//
// A text picture is one string per row, top row first, one character per
// pixel: '#' black (0), '+' dark grey (1), '-' light grey (2), '.' white (3)
// and ' ' transparent (7).
#pragma once

#include <cstdint>
#include <initializer_list>

#include "platform/build_stop.h"

namespace res_picture {

inline constexpr uint8_t TRANSPARENT_VALUE = 7;

// An Image laid out as the program stores it: width byte, height byte,
// then the pixel values bottom row first. Only bytes, so an aggregate of
// these packs without padding.
template <int W, int H>
struct ImageData {
  static_assert(W >= 1 && W <= 255 && H >= 1 && H <= 255);
  static constexpr int width = W;
  static constexpr int height = H;
  uint8_t bytes[2 + W * H];

  constexpr uint8_t& at(int column, int row) {  // row 0 is the bottom row
    return bytes[2 + row * W + column];
  }
  constexpr uint8_t at(int column, int row) const {
    return bytes[2 + row * W + column];
  }
};

// Text-picture character to pixel value; a character that is no shade
// stops compilation.
consteval uint8_t ShadeOf(char c) {
  switch (c) {
    case '#': return 0;
    case '+': return 1;
    case '-': return 2;
    case '.': return 3;
    case ' ': return TRANSPARENT_VALUE;
    default: break;
  }
  platform::build_stops("text picture holds a character that is no shade");
  return TRANSPARENT_VALUE;
}

consteval int TextLength(const char* text) {
  int length = 0;
  while (text[length] != '\0') ++length;
  return length;
}

template <int W, int H>
consteval ImageData<W, H> ImageFromPicture(const char* const (&rows)[H]) {
  ImageData<W, H> image{};
  image.bytes[0] = static_cast<uint8_t>(W);
  image.bytes[1] = static_cast<uint8_t>(H);
  for (int r = 0; r < H; ++r) {
    if (TextLength(rows[r]) != W) {
      platform::build_stops("text picture row has the wrong width");
    }
    for (int c = 0; c < W; ++c) image.at(c, H - 1 - r) = ShadeOf(rows[r][c]);
  }
  return image;
}

// Bit v set for every pixel value v the image uses.
template <int W, int H>
consteval uint32_t ValuesUsed(const ImageData<W, H>& image) {
  uint32_t mask = 0;
  for (int i = 0; i < W * H; ++i) mask |= uint32_t{1} << image.bytes[2 + i];
  return mask;
}

consteval uint32_t ValueSet(std::initializer_list<int> values) {
  uint32_t mask = 0;
  for (int v : values) mask |= uint32_t{1} << v;
  return mask;
}

}  // namespace res_picture
