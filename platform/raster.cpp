// The software raster: every primitive clips per pixel to the screen (and to
// the viewport when clipping is on) and records which rows it touched.
// Arithmetic is 64-bit so that no coordinate a caller passes can overflow.
#include "platform/raster.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>

#include "platform/font.h"
#include "platform/platform.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define VELTRIN_RASTER_AVX2 1
#else
#define VELTRIN_RASTER_AVX2 0
#endif

namespace platform {

const Rgb kDefaultPalette[kPaletteSize] = {
    {0, 0, 0},       {0, 0, 170},     {0, 170, 0},     {0, 170, 170},
    {170, 0, 0},     {170, 0, 170},   {170, 85, 0},    {170, 170, 170},
    {85, 85, 85},    {85, 85, 255},   {85, 255, 85},   {85, 255, 255},
    {255, 85, 85},   {255, 85, 255},  {255, 255, 85},  {255, 255, 255},
};

namespace {

// Screen memory holds 4-bit indices; masking keeps XOR results inside the
// palette whatever a caller passes.
uint8_t Index(int colour) { return static_cast<uint8_t>(colour & 0x0F); }

// Dotted lines: two pixels drawn, two skipped, from the line's first pixel.
constexpr uint16_t kDottedPattern = 0xCCCC;
bool PatternDraws(LineStyle style, int64_t step) {
  if (style == LineStyle::kSolid) return true;
  return ((kDottedPattern >> (15 - (step & 15))) & 1u) != 0;
}

// Saved area: a 6-byte header (width and height as little-endian 16-bit
// counts, then a mark), then each row top first in (width + 1) / 2 bytes.
// Byte k of a row holds pixel k in its high nibble and pixel k + half in its
// low nibble, so packing and unpacking walk both halves of the row in
// straight runs, eight bytes at a time.
constexpr size_t kAreaHeader = 6;
constexpr uint8_t kAreaMark0 = 0xA5;
constexpr uint8_t kAreaMark1 = 0x5A;
constexpr uint32_t kLargestArea = 65535;

int64_t RowBytes(int64_t width) { return (width + 1) / 2; }

constexpr uint64_t kLowNibbles = 0x0F0F0F0F0F0F0F0Full;

uint64_t Load8(const uint8_t* p) {
  uint64_t v;
  std::memcpy(&v, p, sizeof v);
  return v;
}
void Store8(uint8_t* p, uint64_t v) { std::memcpy(p, &v, sizeof v); }

// Sixteen bytes at a time where the processor has 16-byte registers (every
// x86-64 does): a saved row of a window's face is then a few steps wide.
#if defined(__SSE2__)
__m128i Load16(const uint8_t* p) {
  return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
}
void Store16(uint8_t* p, __m128i v) {
  _mm_storeu_si128(reinterpret_cast<__m128i*>(p), v);
}
#endif

#if VELTRIN_RASTER_AVX2
// Saved rows are a few register widths long and bound by the stores, so
// 32-byte registers, where the processor has them, nearly halve the time.
bool HaveWideRegisters() {
  static const bool have = __builtin_cpu_supports("avx2");
  return have;
}

// PackRow (below) for pairs 0 .. count - 1, 32 at a time; count >= 32, the
// last step ending at the last pair and overlapping the one before it.
__attribute__((target("avx2"))) void PackPairsWide(const uint8_t* high,
                                                   const uint8_t* low,
                                                   uint8_t* out,
                                                   int64_t count) {
  for (int64_t k = 0;; k += 32) {
    if (k + 32 > count) k = count - 32;
    const __m256i h =
        _mm256_loadu_si256(reinterpret_cast<const __m256i*>(high + k));
    const __m256i l =
        _mm256_loadu_si256(reinterpret_cast<const __m256i*>(low + k));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + k),
                        _mm256_or_si256(_mm256_slli_epi16(h, 4), l));
    if (k + 32 == count) break;
  }
}

// UnpackWholeRow (below) 32 bytes at a time; low_count >= 32.
__attribute__((target("avx2"))) void UnpackWholeRowWide(const uint8_t* src,
                                                        uint8_t* dst,
                                                        int64_t half,
                                                        int64_t low_count) {
  const __m256i nibbles = _mm256_set1_epi8(0x0F);
  for (int64_t k = 0;; k += 32) {
    if (k + 32 > low_count) k = low_count - 32;
    const __m256i v =
        _mm256_loadu_si256(reinterpret_cast<const __m256i*>(src + k));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(dst + k),
                        _mm256_and_si256(_mm256_srli_epi16(v, 4), nibbles));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(dst + half + k),
                        _mm256_and_si256(v, nibbles));
    if (k + 32 == low_count) break;
  }
  if (half > low_count) {
    dst[half - 1] = static_cast<uint8_t>((src[half - 1] >> 4) & 0x0F);
  }
}
#endif

// out[k] = high[k] << 4 | low[k] for pixel indices (each below 16, so no
// byte spills into its neighbour when shifted as a word).
void PackRow(const uint8_t* high, const uint8_t* low, int64_t low_count,
             uint8_t* out, int64_t count) {
  int64_t k = 0;
#if defined(__SSE2__)
  if (low_count >= 16) {
    auto pack16 = [&](int64_t at) {
      Store16(out + at, _mm_or_si128(_mm_slli_epi16(Load16(high + at), 4),
                                     Load16(low + at)));
    };
    for (; k + 16 <= low_count; k += 16) pack16(k);
    // The last few pairs: one more step ending at the last one, overlapping
    // bytes already packed (it writes them again with the same values).
    if (k < low_count) {
      pack16(low_count - 16);
      k = low_count;
    }
  }
#endif
  for (; k + 8 <= low_count; k += 8) {
    Store8(out + k, (Load8(high + k) << 4) | Load8(low + k));
  }
  for (; k < count; ++k) {
    const uint8_t l = k < low_count ? low[k] : 0;
    out[k] = static_cast<uint8_t>((high[k] << 4) | l);
  }
}

// dst[i] = the high (or low) nibble of src[i], copied or XORed.
void UnpackRun(const uint8_t* src, uint8_t* dst, int64_t count, bool high,
               WriteMode mode) {
  const int shift = high ? 4 : 0;
  int64_t i = 0;
#if defined(__SSE2__)
  const __m128i nibbles = _mm_set1_epi8(0x0F);
  const __m128i shift_by = _mm_cvtsi32_si128(shift);
#endif
  if (mode == WriteMode::kCopy) {
#if defined(__SSE2__)
    if (count >= 16) {
      auto unpack16 = [&](int64_t at) {
        Store16(dst + at, _mm_and_si128(_mm_srl_epi16(Load16(src + at), shift_by),
                                        nibbles));
      };
      for (; i + 16 <= count; i += 16) unpack16(i);
      // Copying is idempotent: the rest is one step ending at the last byte.
      if (i < count) unpack16(count - 16);
      return;
    }
#endif
    for (; i + 8 <= count; i += 8) {
      Store8(dst + i, (Load8(src + i) >> shift) & kLowNibbles);
    }
    for (; i < count; ++i) dst[i] = static_cast<uint8_t>((src[i] >> shift) & 0x0F);
  } else {
#if defined(__SSE2__)
    for (; i + 16 <= count; i += 16) {
      Store16(dst + i,
              _mm_xor_si128(Load16(dst + i),
                            _mm_and_si128(_mm_srl_epi16(Load16(src + i), shift_by),
                                          nibbles)));
    }
#endif
    for (; i + 8 <= count; i += 8) {
      Store8(dst + i, Load8(dst + i) ^ ((Load8(src + i) >> shift) & kLowNibbles));
    }
    for (; i < count; ++i) {
      dst[i] = static_cast<uint8_t>(dst[i] ^ ((src[i] >> shift) & 0x0F));
    }
  }
}

#if defined(__SSE2__)
// A whole saved row back in copy mode, both halves from one pass over the
// packed bytes: pixels 0 .. half - 1 from the high nibbles, half .. half +
// low_count - 1 from the low ones. Needs low_count >= 16; the last step
// overlaps the one before it, which copying allows.
void UnpackWholeRow(const uint8_t* src, uint8_t* dst, int64_t half,
                    int64_t low_count) {
  const __m128i nibbles = _mm_set1_epi8(0x0F);
  auto unpack16 = [&](int64_t k) {
    const __m128i v = Load16(src + k);
    Store16(dst + k, _mm_and_si128(_mm_srli_epi16(v, 4), nibbles));
    Store16(dst + half + k, _mm_and_si128(v, nibbles));
  };
  int64_t k = 0;
  for (; k + 16 <= low_count; k += 16) unpack16(k);
  if (k < low_count) unpack16(low_count - 16);
  // An odd width leaves the last high pixel without a low partner.
  if (half > low_count) {
    dst[half - 1] = static_cast<uint8_t>((src[half - 1] >> 4) & 0x0F);
  }
}
#endif

// The minor-axis start of a clipped line needs 2 * i * d, up to 2^67.
__extension__ typedef __int128 Wide;

// floor(sqrt(v)) for v >= 0, -1 for v < 0.
int64_t FloorSqrt(int64_t v) {
  if (v < 0) return -1;
  auto s = static_cast<int64_t>(std::sqrt(static_cast<double>(v)));
  while (s > 0 && s * s > v) --s;
  while ((s + 1) * (s + 1) <= v) ++s;
  return s;
}

// Callers pass 16-bit radii; the cap only keeps r * r inside 64 bits for
// whatever else arrives.
constexpr int64_t kLargestRadius = int64_t{1} << 30;

// A solid line lying wholly inside the clip window: the walk along screen
// memory with no test per pixel. steps pixels from offset at.
template <bool kXorMode>
void WalkInside(uint8_t* pixels, int64_t at, int64_t steps, int64_t rem,
                int64_t two_d, int64_t two_n, int64_t major_stride,
                int64_t minor_stride, uint8_t colour) {
  for (int64_t i = 0; i < steps; ++i) {
    uint8_t& p = pixels[at];
    p = kXorMode ? static_cast<uint8_t>(p ^ colour) : colour;
    at += major_stride;
    rem += two_d;
    if (rem >= two_n) {
      rem -= two_n;
      at += minor_stride;
    }
  }
}

}  // namespace

Raster::Raster() { reset(); }

void Raster::reset() {
  std::memset(pixels_, 0, sizeof pixels_);
  std::memcpy(palette_, kDefaultPalette, sizeof palette_);
  status_ = kGraphicsOk;
  in_graphics_ = false;
  vp_left_ = 0;
  vp_top_ = 0;
  vp_right_ = kScreenColumns - 1;
  vp_bottom_ = kScreenRows - 1;
  clip_ = true;
  background_ = 0;
  fill_colour_ = 15;
  colour_ = 15;
  line_style_ = LineStyle::kSolid;
  write_mode_ = WriteMode::kCopy;
  cp_x_ = 0;
  cp_y_ = 0;
  changed();
  touch(0, kScreenRows - 1);
}

int Raster::attach_driver() { return 0; }

void Raster::enter_graphics() {
  Backend* host = backend();
  if (host == nullptr || !host->open_display()) {
    status_ = kGraphicsNotDetected;
    return;
  }
  status_ = kGraphicsOk;
  in_graphics_ = true;
  std::memcpy(palette_, kDefaultPalette, sizeof palette_);
  vp_left_ = 0;
  vp_top_ = 0;
  vp_right_ = kScreenColumns - 1;
  vp_bottom_ = kScreenRows - 1;
  clip_ = true;
  line_style_ = LineStyle::kSolid;
  write_mode_ = WriteMode::kCopy;
  colour_ = 15;
  fill_colour_ = 15;
  background_ = 0;
  cp_x_ = 0;
  cp_y_ = 0;
  std::memset(pixels_, 0, sizeof pixels_);
  changed();
  touch(0, kScreenRows - 1);
}

void Raster::leave_graphics() {
  // Only a display that was opened is closed, so a second leave (the abort
  // hook, then the normal end) does not close it twice.
  if (in_graphics_) {
    if (Backend* host = backend()) host->close_display();
  }
  in_graphics_ = false;
}

void Raster::set_palette_entry(int index, uint8_t red, uint8_t green,
                               uint8_t blue) {
  if (index < 0 || index >= kPaletteSize) return;
  palette_[index] = Rgb{red, green, blue};
  changed();
  // Every pixel of that index changes colour on the display.
  touch(0, kScreenRows - 1);
}

void Raster::set_viewport(int left, int top, int right, int bottom,
                          bool clip) {
  vp_left_ = left;
  vp_top_ = top;
  vp_right_ = right;
  vp_bottom_ = bottom;
  clip_ = clip;
}

void Raster::set_background(int colour) { background_ = Index(colour); }

void Raster::clear_screen() {
  std::memset(pixels_, background_, sizeof pixels_);
  cp_x_ = 0;
  cp_y_ = 0;
  changed();
  touch(0, kScreenRows - 1);
}

void Raster::clear_viewport() {
  // The viewport itself, whatever the clipping flag, cut to the screen.
  const Clip area{std::max<int64_t>(vp_left_, 0), std::max<int64_t>(vp_top_, 0),
                  std::min<int64_t>(vp_right_, kScreenColumns - 1),
                  std::min<int64_t>(vp_bottom_, kScreenRows - 1)};
  for (int64_t row = area.top; row <= area.bottom; ++row) {
    span(area, row, area.left, area.right, Index(background_));
  }
  cp_x_ = 0;
  cp_y_ = 0;
  changed();
}

void Raster::set_fill_colour(int colour) { fill_colour_ = Index(colour); }
void Raster::set_colour(int colour) { colour_ = Index(colour); }
void Raster::set_line_style(LineStyle style) { line_style_ = style; }
void Raster::set_write_mode(WriteMode mode) { write_mode_ = mode; }

void Raster::move_to(int x, int y) {
  cp_x_ = x;
  cp_y_ = y;
}

Raster::Clip Raster::clip_window() const {
  Clip c{0, 0, kScreenColumns - 1, kScreenRows - 1};
  if (clip_) {
    c.left = std::max<int64_t>(c.left, vp_left_);
    c.top = std::max<int64_t>(c.top, vp_top_);
    c.right = std::min<int64_t>(c.right, vp_right_);
    c.bottom = std::min<int64_t>(c.bottom, vp_bottom_);
  }
  return c;
}

void Raster::touch(int first_row, int last_row) {
  dirty_first_ = std::min(dirty_first_, first_row);
  dirty_last_ = std::max(dirty_last_, last_row);
}

void Raster::take_dirty_rows(int* first, int* last) {
  *first = dirty_first_;
  *last = dirty_last_;
  dirty_first_ = kScreenRows;
  dirty_last_ = -1;
}

void Raster::put(const Clip& clip, int64_t column, int64_t row, uint8_t colour,
                 WriteMode mode) {
  if (column < clip.left || column > clip.right || row < clip.top ||
      row > clip.bottom) {
    return;
  }
  uint8_t& p = pixels_[row * kScreenColumns + column];
  p = mode == WriteMode::kXor ? static_cast<uint8_t>(p ^ colour) : colour;
  touch(static_cast<int>(row), static_cast<int>(row));
}

void Raster::span(const Clip& clip, int64_t row, int64_t first, int64_t last,
                  uint8_t colour) {
  if (row < clip.top || row > clip.bottom) return;
  first = std::max(first, clip.left);
  last = std::min(last, clip.right);
  if (first > last) return;
  std::memset(pixels_ + row * kScreenColumns + first, colour,
              static_cast<size_t>(last - first + 1));
  touch(static_cast<int>(row), static_cast<int>(row));
}

void Raster::fill_rect(int left, int top, int right, int bottom) {
  if (left > right) std::swap(left, right);
  if (top > bottom) std::swap(top, bottom);
  changed();
  const Clip clip = clip_window();
  const int64_t c0 = std::max<int64_t>(int64_t{vp_left_} + left, clip.left);
  const int64_t c1 = std::min<int64_t>(int64_t{vp_left_} + right, clip.right);
  const int64_t r0 = std::max<int64_t>(int64_t{vp_top_} + top, clip.top);
  const int64_t r1 = std::min<int64_t>(int64_t{vp_top_} + bottom, clip.bottom);
  if (c0 > c1 || r0 > r1) return;
  const auto colour = Index(fill_colour_);
  if (c0 == 0 && c1 == kScreenColumns - 1) {
    // Whole rows are one contiguous block.
    std::memset(pixels_ + r0 * kScreenColumns, colour,
                static_cast<size_t>((r1 - r0 + 1) * kScreenColumns));
  } else {
    const auto width = static_cast<size_t>(c1 - c0 + 1);
    for (int64_t row = r0; row <= r1; ++row) {
      std::memset(pixels_ + row * kScreenColumns + c0, colour, width);
    }
  }
  touch(static_cast<int>(r0), static_cast<int>(r1));
}

// Bresenham from (x1, y1) to (x2, y2), absolute coordinates, both ends
// drawn. Step i along the major axis puts the minor coordinate at
// round(i * dminor / dmajor) (halves rounding away from the start), which is
// computed directly at the first visible step so that a line reaching far
// off the screen costs no more than its visible part.
void Raster::segment(const Clip& clip, int64_t x1, int64_t y1, int64_t x2,
                     int64_t y2) {
  if (clip.left > clip.right || clip.top > clip.bottom) return;
  const uint8_t colour = Index(colour_);
  const int64_t dx = x2 - x1;
  const int64_t dy = y2 - y1;
  const bool x_major = std::llabs(dx) >= std::llabs(dy);
  const int64_t n = x_major ? std::llabs(dx) : std::llabs(dy);
  const int64_t d_minor = x_major ? std::llabs(dy) : std::llabs(dx);
  const int64_t s_major = (x_major ? dx : dy) < 0 ? -1 : 1;
  const int64_t s_minor = (x_major ? dy : dx) < 0 ? -1 : 1;
  const int64_t a1 = x_major ? x1 : y1;  // major-axis start
  const int64_t b1 = x_major ? y1 : x1;  // minor-axis start
  const int64_t lo = x_major ? clip.left : clip.top;
  const int64_t hi = x_major ? clip.right : clip.bottom;

  // Steps whose major coordinate lies inside the clip window.
  int64_t i0 = s_major > 0 ? lo - a1 : a1 - hi;
  int64_t i1 = s_major > 0 ? hi - a1 : a1 - lo;
  i0 = std::max<int64_t>(i0, 0);
  i1 = std::min(i1, n);
  if (i0 > i1) return;

  // Solid copy-mode horizontal runs go through memset.
  if (dy == 0 && line_style_ == LineStyle::kSolid &&
      write_mode_ == WriteMode::kCopy) {
    const int64_t first = a1 + s_major * (s_major > 0 ? i0 : i1);
    const int64_t last = a1 + s_major * (s_major > 0 ? i1 : i0);
    span(clip, y1, first, last, colour);
    return;
  }

  // Minor offset at step i is floor((2 * i * d_minor + n) / (2 * n)); keep
  // the quotient and remainder and advance them step by step.
  int64_t minor = 0;
  int64_t rem = 0;
  const int64_t two_n = 2 * n;
  if (n > 0) {
    const Wide num = Wide{2} * i0 * d_minor + n;
    minor = static_cast<int64_t>(num / two_n);
    rem = static_cast<int64_t>(num % two_n);
  }
  // The major coordinate is inside the window for every step here; only the
  // minor one needs checking.
  const int64_t minor_lo = x_major ? clip.top : clip.left;
  const int64_t minor_hi = x_major ? clip.bottom : clip.right;
  const int64_t major_stride = x_major ? s_major : s_major * kScreenColumns;
  const int64_t minor_stride = x_major ? s_minor * kScreenColumns : s_minor;
  const bool dotted = line_style_ == LineStyle::kDotted;
  const bool xor_mode = write_mode_ == WriteMode::kXor;
  int64_t b = b1 + s_minor * minor;
  const int64_t a0 = a1 + s_major * i0;
  int64_t at = x_major ? b * kScreenColumns + a0 : a0 * kScreenColumns + b;
  // A solid line whose minor coordinate is inside the window at both
  // visible ends is inside all along, since it moves one way only.
  if (!dotted && n > 0) {
    const int64_t b_end =
        b1 + s_minor * static_cast<int64_t>((Wide{2} * i1 * d_minor + n) / two_n);
    if (std::min(b, b_end) >= minor_lo && std::max(b, b_end) <= minor_hi) {
      if (xor_mode) {
        WalkInside<true>(pixels_, at, i1 - i0 + 1, rem, 2 * d_minor, two_n,
                         major_stride, minor_stride, colour);
      } else {
        WalkInside<false>(pixels_, at, i1 - i0 + 1, rem, 2 * d_minor, two_n,
                          major_stride, minor_stride, colour);
      }
      const int64_t a_end = a1 + s_major * i1;
      const int64_t row_first = x_major ? b : a0;
      const int64_t row_last = x_major ? b_end : a_end;
      touch(static_cast<int>(std::min(row_first, row_last)),
            static_cast<int>(std::max(row_first, row_last)));
      return;
    }
  }

  // Rows change monotonically along a line: the first and last pixel drawn
  // bound them.
  int64_t first_at = -1, last_at = -1;
  for (int64_t i = i0; i <= i1; ++i) {
    if (b >= minor_lo && b <= minor_hi) {
      if (!dotted || PatternDraws(LineStyle::kDotted, i)) {
        uint8_t& p = pixels_[at];
        p = xor_mode ? static_cast<uint8_t>(p ^ colour) : colour;
        if (first_at < 0) first_at = at;
        last_at = at;
      }
    } else if ((b - minor_lo) * s_minor > 0) {
      break;  // past the window for good
    }
    at += major_stride;
    rem += 2 * d_minor;
    if (rem >= two_n && n > 0) {
      rem -= two_n;
      b += s_minor;
      at += minor_stride;
    }
  }
  if (first_at >= 0) {
    const auto r0 = static_cast<int>(first_at / kScreenColumns);
    const auto r1 = static_cast<int>(last_at / kScreenColumns);
    touch(std::min(r0, r1), std::max(r0, r1));
  }
}

void Raster::line(int x1, int y1, int x2, int y2) {
  changed();
  segment(clip_window(), int64_t{vp_left_} + x1, int64_t{vp_top_} + y1,
          int64_t{vp_left_} + x2, int64_t{vp_top_} + y2);
}

void Raster::outline_rect(int left, int top, int right, int bottom) {
  if (left > right) std::swap(left, right);
  if (top > bottom) std::swap(top, bottom);
  changed();
  const Clip clip = clip_window();
  const int64_t l = int64_t{vp_left_} + left;
  const int64_t r = int64_t{vp_left_} + right;
  const int64_t t = int64_t{vp_top_} + top;
  const int64_t b = int64_t{vp_top_} + bottom;
  // Each side starts one pixel past the previous side's last pixel, so
  // every outline pixel is drawn once and an XOR outline undoes itself.
  segment(clip, l, t, r, t);
  if (b > t) segment(clip, r, t + 1, r, b);
  if (b > t && r > l) segment(clip, r - 1, b, l, b);
  if (b - 1 >= t + 1 && r > l) segment(clip, l, b - 1, l, t + 1);
}

void Raster::fill_disc(int x, int y, int radius) {
  changed();
  if (radius < 0) return;
  const Clip clip = clip_window();
  const int64_t r = std::min<int64_t>(radius, kLargestRadius);
  const int64_t cx = int64_t{vp_left_} + x;
  const int64_t cy = int64_t{vp_top_} + y;
  const int64_t limit = r * r + r;
  // Half-width of the disc's row dy, -1 outside the disc.
  auto half = [&](int64_t dy) {
    return (dy < -r || dy > r) ? int64_t{-1} : FloorSqrt(limit - dy * dy);
  };
  const int64_t row0 = std::max(cy - r, clip.top);
  const int64_t row1 = std::min(cy + r, clip.bottom);
  const uint8_t inside = Index(fill_colour_);
  const uint8_t edge = Index(colour_);
  for (int64_t row = row0; row <= row1; ++row) {
    const int64_t dy = row - cy;
    const int64_t w = half(dy);
    // A pixel is on the outline when a 4-neighbour lies outside the disc.
    const int64_t m = std::min({w - 1, half(dy - 1), half(dy + 1)});
    if (m >= 0) {
      span(clip, row, cx - m, cx + m, inside);
      span(clip, row, cx - w, cx - m - 1, edge);
      span(clip, row, cx + m + 1, cx + w, edge);
    } else {
      span(clip, row, cx - w, cx + w, edge);
    }
  }
}

void Raster::plot(int x, int y, int colour) {
  changed();
  put(clip_window(), int64_t{vp_left_} + x, int64_t{vp_top_} + y,
      Index(colour), WriteMode::kCopy);
}

void Raster::write_text(const char* text) {
  changed();
  if (text == nullptr) return;
  const Clip clip = clip_window();
  const uint8_t colour = Index(colour_);
  int64_t x = int64_t{vp_left_} + cp_x_;
  const int64_t y = int64_t{vp_top_} + cp_y_;
  // The rows of the cells that lie inside the window.
  const int64_t row0 = std::max(y, clip.top);
  const int64_t row1 = std::min(y + kGlyphSize - 1, clip.bottom);
  size_t count = 0;
  bool drawn = false;
  for (const char* p = text; *p != '\0'; ++p, ++count, x += kGlyphSize) {
    if (row0 > row1 || x > clip.right || x + kGlyphSize - 1 < clip.left) {
      continue;
    }
    const uint8_t* glyph = font_glyph(static_cast<uint8_t>(*p));
    // Columns of this cell inside the window, as bit masks of the glyph.
    const int64_t first = std::max<int64_t>(0, clip.left - x);
    const int64_t last = std::min<int64_t>(kGlyphSize - 1, clip.right - x);
    for (int64_t row = row0; row <= row1; ++row) {
      const uint8_t bits = glyph[row - y];
      if (bits == 0) continue;
      uint8_t* dst = pixels_ + row * kScreenColumns + x;
      for (int64_t column = first; column <= last; ++column) {
        if (bits & (0x80u >> column)) dst[column] = colour;
      }
    }
    drawn = true;
  }
  if (drawn) touch(static_cast<int>(row0), static_cast<int>(row1));
  const int64_t advanced = int64_t{cp_x_} + int64_t{kGlyphSize} *
                                                static_cast<int64_t>(count);
  cp_x_ = static_cast<int>(std::min<int64_t>(advanced, INT32_MAX));
}

uint32_t Raster::area_size(int left, int top, int right, int bottom) const {
  if (left > right) std::swap(left, right);
  if (top > bottom) std::swap(top, bottom);
  const int64_t width = int64_t{right} - left + 1;
  const int64_t height = int64_t{bottom} - top + 1;
  // Saturate rather than wrap for corners far apart: such a size is
  // impossible either way.
  const int64_t per_row = 4 * ((width + 7) / 8);
  if (per_row > (int64_t{UINT32_MAX} - 6) / height) return UINT32_MAX;
  return static_cast<uint32_t>(6 + per_row * height);
}

bool Raster::save_area(int left, int top, int right, int bottom, void* buffer,
                       size_t capacity) const {
  if (left > right) std::swap(left, right);
  if (top > bottom) std::swap(top, bottom);
  const uint32_t size = area_size(left, top, right, bottom);
  if (size > kLargestArea || size > capacity || buffer == nullptr) {
    return false;
  }
  const int64_t width = int64_t{right} - left + 1;
  const int64_t height = int64_t{bottom} - top + 1;
  auto* out = static_cast<uint8_t*>(buffer);
  out[0] = static_cast<uint8_t>(width & 0xFF);
  out[1] = static_cast<uint8_t>(width >> 8);
  out[2] = static_cast<uint8_t>(height & 0xFF);
  out[3] = static_cast<uint8_t>(height >> 8);
  out[4] = kAreaMark0;
  out[5] = kAreaMark1;
  const int64_t half = RowBytes(width);
  const int64_t ax = int64_t{vp_left_} + left;
  const int64_t ay = int64_t{vp_top_} + top;
  const bool inside_columns = ax >= 0 && ax + width <= kScreenColumns;
#if VELTRIN_RASTER_AVX2
  const bool wide = inside_columns && width - half >= 32 && HaveWideRegisters();
#endif
  for (int64_t y = 0; y < height; ++y) {
    uint8_t* dst = out + kAreaHeader + y * half;
    const int64_t row = ay + y;
    if (row < 0 || row >= kScreenRows) {
      std::memset(dst, 0, static_cast<size_t>(half));
      continue;
    }
    const uint8_t* src = pixels_ + row * kScreenColumns;
#if VELTRIN_RASTER_AVX2
    if (wide) {
      PackPairsWide(src + ax, src + ax + half, dst, width - half);
      // An odd width leaves the last high pixel without a low partner.
      if (half > width - half) dst[half - 1] = static_cast<uint8_t>(src[ax + half - 1] << 4);
      continue;
    }
#endif
    if (inside_columns) {
      PackRow(src + ax, src + ax + half, width - half, dst, half);
      continue;
    }
    // Partly off the screen: off-screen pixels save as 0.
    std::memset(dst, 0, static_cast<size_t>(half));
    for (int64_t x = 0; x < width; ++x) {
      const int64_t column = ax + x;
      if (column < 0) continue;
      if (column >= kScreenColumns) break;
      const bool high = x < half;
      uint8_t& b = dst[high ? x : x - half];
      b = static_cast<uint8_t>(b | (src[column] << (high ? 4 : 0)));
    }
  }
  return true;
}

void Raster::restore_area(int left, int top, const void* buffer,
                          WriteMode mode) {
  changed();
  if (buffer == nullptr) return;
  const auto* in = static_cast<const uint8_t*>(buffer);
  const int64_t width = in[0] | (in[1] << 8);
  const int64_t height = in[2] | (in[3] << 8);
  // Only a block that save_area() filled is read: anything else (a block
  // never saved into, or foreign data) has no size we could trust.
  if (in[4] != kAreaMark0 || in[5] != kAreaMark1 || width == 0 ||
      height == 0 ||
      static_cast<int64_t>(kAreaHeader) + RowBytes(width) * height >
          kLargestArea) {
    return;
  }
  const Clip clip = clip_window();
  const int64_t ax = int64_t{vp_left_} + left;
  const int64_t ay = int64_t{vp_top_} + top;
  const int64_t c0 = std::max(ax, clip.left);
  const int64_t c1 = std::min(ax + width - 1, clip.right);
  const int64_t r0 = std::max(ay, clip.top);
  const int64_t r1 = std::min(ay + height - 1, clip.bottom);
  if (c0 > c1 || r0 > r1) return;
  const int64_t half = RowBytes(width);
  // The visible columns of the area, split at the row's two halves.
  const int64_t x0 = c0 - ax, x1 = c1 - ax;
  const int64_t high_first = x0, high_last = std::min(x1, half - 1);
  const int64_t low_first = std::max(x0, half), low_last = x1;
#if defined(__SSE2__)
  const bool whole_rows = mode == WriteMode::kCopy && x0 == 0 &&
                          x1 == width - 1 && width - half >= 16;
#if VELTRIN_RASTER_AVX2
  const bool wide = width - half >= 32 && HaveWideRegisters();
#endif
#endif
  for (int64_t row = r0; row <= r1; ++row) {
    const uint8_t* src = in + kAreaHeader + (row - ay) * half;
    uint8_t* dst = pixels_ + row * kScreenColumns;
#if defined(__SSE2__)
    if (whole_rows) {
#if VELTRIN_RASTER_AVX2
      if (wide) {
        UnpackWholeRowWide(src, dst + ax, half, width - half);
        continue;
      }
#endif
      UnpackWholeRow(src, dst + ax, half, width - half);
      continue;
    }
#endif
    if (high_first <= high_last) {
      UnpackRun(src + high_first, dst + (ax + high_first),
                high_last - high_first + 1, true, mode);
    }
    if (low_first <= low_last) {
      UnpackRun(src + (low_first - half), dst + (ax + low_first),
                low_last - low_first + 1, false, mode);
    }
  }
  touch(static_cast<int>(r0), static_cast<int>(r1));
}

}  // namespace platform
