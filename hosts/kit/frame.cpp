// Frame conversion: 16 indices at a time through byte shuffles where the
// processor has them, else two at a time through the table of pairs. Both
// give the same pixels; the shuffles run close to the speed of a copy.
#include "hosts/kit/frame.h"

#include <bit>
#include <cstring>

#if defined(__x86_64__) || defined(__i386__)
#include <tmmintrin.h>
#define VELTRIN_FRAME_SHUFFLES 1
#else
#define VELTRIN_FRAME_SHUFFLES 0
#endif

namespace platform {
namespace {

constexpr uint64_t kLowNibbles = 0x0F0F0F0F0F0F0F0Full;

uint32_t argb(const Rgb& c) {
  return 0xFF000000u | (uint32_t{c.r} << 16) | (uint32_t{c.g} << 8) | c.b;
}

uint32_t rgba_bytes(const Rgb& c) {
  const uint8_t bytes[4] = {c.r, c.g, c.b, 0xFF};
  uint32_t pixel;
  std::memcpy(&pixel, bytes, sizeof pixel);
  return pixel;
}

// Eight indices a step: their low nibbles, each even byte then holding its
// pair's index (first pixel low, second high) for one look-up.
void convert_pairs(const uint8_t* in, const FrameColours& colours,
                  uint32_t* out, size_t count) {
  size_t i = 0;
  // The word arithmetic reads and writes pixels in little-endian order;
  // elsewhere every pixel takes the single look-up.
  const size_t words =
      std::endian::native == std::endian::little ? count / 8 * 8 : 0;
  for (; i < words; i += 8) {
    uint64_t v;
    std::memcpy(&v, in + i, sizeof v);
    v &= kLowNibbles;
    v |= v >> 4;
    const uint64_t p[4] = {colours.pair[v & 0xFF], colours.pair[(v >> 16) & 0xFF],
                           colours.pair[(v >> 32) & 0xFF],
                           colours.pair[(v >> 48) & 0xFF]};
    std::memcpy(out + i, p, sizeof p);
  }
  for (; i < count; ++i) out[i] = colours.single[in[i] & 0x0F];
}

#if VELTRIN_FRAME_SHUFFLES
// One byte plane of the 16 colours per register, in the pixels' memory
// order (blue, green, red, alpha for ARGB words on this processor); a
// shuffle by the indices picks each pixel's byte, and interleaving the
// four planes gives the pixels in memory order.
__attribute__((target("ssse3"))) void convert_shuffles(
    const uint8_t* in, const FrameColours& colours, uint32_t* out,
    size_t count) {
  alignas(16) uint8_t planes[4][kPaletteSize];
  for (int p = 0; p < 4; ++p) {
    for (int c = 0; c < kPaletteSize; ++c) {
      planes[p][c] = static_cast<uint8_t>(colours.single[c] >> (8 * p));
    }
  }
  const __m128i blue = _mm_load_si128(reinterpret_cast<const __m128i*>(planes[0]));
  const __m128i green = _mm_load_si128(reinterpret_cast<const __m128i*>(planes[1]));
  const __m128i red = _mm_load_si128(reinterpret_cast<const __m128i*>(planes[2]));
  const __m128i alpha = _mm_load_si128(reinterpret_cast<const __m128i*>(planes[3]));
  const __m128i nibbles = _mm_set1_epi8(0x0F);
  size_t i = 0;
  for (; i + 16 <= count; i += 16) {
    const __m128i x = _mm_and_si128(
        _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + i)), nibbles);
    const __m128i b = _mm_shuffle_epi8(blue, x);
    const __m128i g = _mm_shuffle_epi8(green, x);
    const __m128i r = _mm_shuffle_epi8(red, x);
    const __m128i a = _mm_shuffle_epi8(alpha, x);
    const __m128i bg_low = _mm_unpacklo_epi8(b, g);
    const __m128i bg_high = _mm_unpackhi_epi8(b, g);
    const __m128i ra_low = _mm_unpacklo_epi8(r, a);
    const __m128i ra_high = _mm_unpackhi_epi8(r, a);
    auto* o = reinterpret_cast<__m128i*>(out + i);
    _mm_storeu_si128(o + 0, _mm_unpacklo_epi16(bg_low, ra_low));
    _mm_storeu_si128(o + 1, _mm_unpackhi_epi16(bg_low, ra_low));
    _mm_storeu_si128(o + 2, _mm_unpacklo_epi16(bg_high, ra_high));
    _mm_storeu_si128(o + 3, _mm_unpackhi_epi16(bg_high, ra_high));
  }
  convert_pairs(in + i, colours, out + i, count - i);
}

bool have_shuffles() {
  static const bool have = __builtin_cpu_supports("ssse3");
  return have;
}
#endif

}  // namespace

void make_frame_colours(const Rgb palette[kPaletteSize], FrameColours* out,
                        PixelLayout layout) {
  for (int c = 0; c < kPaletteSize; ++c) {
    out->single[c] = layout == PixelLayout::kRgbaBytes ? rgba_bytes(palette[c]) : argb(palette[c]);
  }
  for (int high = 0; high < kPaletteSize; ++high) {
    for (int low = 0; low < kPaletteSize; ++low) {
      out->pair[high * kPaletteSize + low] =
          uint64_t{out->single[low]} | (uint64_t{out->single[high]} << 32);
    }
  }
}

namespace {

void convert_run(const uint8_t* in, const FrameColours& colours, uint32_t* out,
                 size_t count, FrameConverter converter) {
#if VELTRIN_FRAME_SHUFFLES
  if (converter == FrameConverter::kBest && have_shuffles()) {
    convert_shuffles(in, colours, out, count);
    return;
  }
#else
  (void)converter;
#endif
  convert_pairs(in, colours, out, count);
}

}  // namespace

void convert_rows(const uint8_t* indices, const FrameColours& colours,
                  uint32_t* out, int first_row, int last_row,
                  FrameConverter converter) {
  if (first_row < 0) first_row = 0;
  if (last_row > kScreenRows - 1) last_row = kScreenRows - 1;
  if (first_row > last_row) return;
  const size_t start = static_cast<size_t>(first_row) * kScreenColumns;
  const size_t count =
      static_cast<size_t>(last_row - first_row + 1) * kScreenColumns;
  convert_run(indices + start, colours, out + start, count, converter);
}

void convert_area(const uint8_t* indices, const FrameColours& colours,
                  uint32_t* out, int first_row, int last_row, int first_column,
                  int last_column, FrameConverter converter) {
  if (first_column < 0) first_column = 0;
  if (last_column > kScreenColumns - 1) last_column = kScreenColumns - 1;
  if (first_column > last_column) return;
  if (first_column == 0 && last_column == kScreenColumns - 1) {
    convert_rows(indices, colours, out, first_row, last_row, converter);
    return;
  }
  if (first_row < 0) first_row = 0;
  if (last_row > kScreenRows - 1) last_row = kScreenRows - 1;
  const auto count = static_cast<size_t>(last_column - first_column + 1);
  for (int row = first_row; row <= last_row; ++row) {
    const size_t at = static_cast<size_t>(row) * kScreenColumns + first_column;
    convert_run(indices + at, colours, out + at, count, converter);
  }
}

}  // namespace platform
