// The raster's lines: Bresenham's walk, clipped by computing where the
// line enters the clip window rather than testing every pixel.
#include <algorithm>
#include <cstdlib>

#include "platform/raster.h"

namespace platform {
namespace {

// Dotted lines: two pixels drawn, two skipped, from the line's first pixel.
constexpr uint16_t kDottedPattern = 0xCCCC;
bool pattern_draws(LineStyle style, int64_t step) {
  if (style == LineStyle::kSolid) return true;
  return ((kDottedPattern >> (15 - (step & 15))) & 1u) != 0;
}

// The minor-axis start of a clipped line needs 2 * i * d, up to 2^67.
__extension__ typedef __int128 Wide;

// A solid line lying wholly inside the clip window: the walk along screen
// memory with no test per pixel. steps pixels from offset at.
template <bool kXorMode>
void walk_inside(uint8_t* pixels, int64_t at, int64_t steps, int64_t rem,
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

// Bresenham from (x1, y1) to (x2, y2), absolute coordinates, both ends
// drawn. Step i along the major axis puts the minor coordinate at
// round(i * dminor / dmajor) (halves rounding away from the start), which is
// computed directly at the first visible step so that a line reaching far
// off the screen costs no more than its visible part.
void Raster::segment(const Clip& clip, int64_t x1, int64_t y1, int64_t x2,
                     int64_t y2) {
  if (clip.left > clip.right || clip.top > clip.bottom) return;
  const uint8_t colour = colour_index(colour_);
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
        walk_inside<true>(pixels_, at, i1 - i0 + 1, rem, 2 * d_minor, two_n,
                         major_stride, minor_stride, colour);
      } else {
        walk_inside<false>(pixels_, at, i1 - i0 + 1, rem, 2 * d_minor, two_n,
                          major_stride, minor_stride, colour);
      }
      const int64_t a_end = a1 + s_major * i1;
      const int64_t row_first = x_major ? b : a0;
      const int64_t row_last = x_major ? b_end : a_end;
      const int64_t column_first = x_major ? a0 : b;
      const int64_t column_last = x_major ? a_end : b_end;
      touch(std::min(row_first, row_last), std::max(row_first, row_last),
            std::min(column_first, column_last),
            std::max(column_first, column_last));
      return;
    }
  }

  // Rows and columns change monotonically along a line: the first and last
  // pixel drawn bound them.
  int64_t first_at = -1, last_at = -1;
  for (int64_t i = i0; i <= i1; ++i) {
    if (b >= minor_lo && b <= minor_hi) {
      if (!dotted || pattern_draws(LineStyle::kDotted, i)) {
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
    const int64_t r0 = first_at / kScreenColumns, c0 = first_at % kScreenColumns;
    const int64_t r1 = last_at / kScreenColumns, c1 = last_at % kScreenColumns;
    touch(std::min(r0, r1), std::max(r0, r1), std::min(c0, c1), std::max(c0, c1));
  }
}

void Raster::line(int x1, int y1, int x2, int y2) {
  changed();
  segment(clip_window(), int64_t{vp_left_} + x1, int64_t{vp_top_} + y1,
          int64_t{vp_left_} + x2, int64_t{vp_top_} + y2);
}

}  // namespace platform
