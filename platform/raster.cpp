// The software raster: every primitive clips per pixel to the screen (and to
// the viewport when clipping is on) and records which rows it touched.
// Arithmetic is 64-bit so that no coordinate a caller passes can overflow.
// Lines are walked in raster_lines.cpp, saved areas packed in
// raster_areas.cpp.
#include "platform/raster.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/font.h"

namespace platform {

const Rgb kDefaultPalette[kPaletteSize] = {
    {0, 0, 0},       {0, 0, 170},     {0, 170, 0},     {0, 170, 170},
    {170, 0, 0},     {170, 0, 170},   {170, 85, 0},    {170, 170, 170},
    {85, 85, 85},    {85, 85, 255},   {85, 255, 85},   {85, 255, 255},
    {255, 85, 85},   {255, 85, 255},  {255, 255, 85},  {255, 255, 255},
};

namespace {

// floor(sqrt(v)) for v >= 0, -1 for v < 0.
int64_t floor_sqrt(int64_t v) {
  if (v < 0) return -1;
  auto s = static_cast<int64_t>(std::sqrt(static_cast<double>(v)));
  while (s > 0 && s * s > v) --s;
  while ((s + 1) * (s + 1) <= v) ++s;
  return s;
}

// For each glyph row's bits, the eight screen bytes it paints: 0xFF where
// the bit is set, leftmost pixel (the top bit) first in memory whatever the
// byte order.
struct GlyphRowMasks {
  uint64_t masks[256];
};

const GlyphRowMasks& glyph_row_masks() {
  static const GlyphRowMasks table = [] {
    GlyphRowMasks made{};
    for (int bits = 0; bits < 256; ++bits) {
      uint8_t bytes[kGlyphSize] = {};
      for (int column = 0; column < kGlyphSize; ++column) {
        if (bits & (0x80 >> column)) bytes[column] = 0xFF;
      }
      std::memcpy(&made.masks[bits], bytes, sizeof bytes);
    }
    return made;
  }();
  return table;
}

// Callers pass 16-bit radii; the cap only keeps r * r inside 64 bits for
// whatever else arrives.
constexpr int64_t kLargestRadius = int64_t{1} << 30;

}  // namespace

Raster::Raster() { reset(); }

void Raster::reset() {
  std::memset(pixels_, 0, sizeof pixels_);
  std::memcpy(palette_, kDefaultPalette, sizeof palette_);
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
  touch_all();
}

void Raster::mark_put_back(uint64_t newest_seen) {
  generation_ = std::max(generation_, newest_seen);
  changed();
  touch_all();
}

void Raster::set_mode_state() {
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
  touch_all();
}

void Raster::set_palette_entry(int index, uint8_t red, uint8_t green,
                               uint8_t blue) {
  if (index < 0 || index >= kPaletteSize) return;
  palette_[index] = Rgb{red, green, blue};
  changed();
  // Every pixel of that index changes colour on the display.
  touch_all();
}

void Raster::set_viewport(int left, int top, int right, int bottom,
                          bool clip) {
  vp_left_ = left;
  vp_top_ = top;
  vp_right_ = right;
  vp_bottom_ = bottom;
  clip_ = clip;
}

void Raster::set_background(int colour) { background_ = colour_index(colour); }

void Raster::clear_screen() {
  std::memset(pixels_, background_, sizeof pixels_);
  cp_x_ = 0;
  cp_y_ = 0;
  changed();
  touch_all();
}

void Raster::clear_viewport() {
  // The viewport itself, whatever the clipping flag, cut to the screen.
  const Clip area{std::max<int64_t>(vp_left_, 0), std::max<int64_t>(vp_top_, 0),
                  std::min<int64_t>(vp_right_, kScreenColumns - 1),
                  std::min<int64_t>(vp_bottom_, kScreenRows - 1)};
  for (int64_t row = area.top; row <= area.bottom; ++row) {
    span(area, row, area.left, area.right, colour_index(background_));
  }
  cp_x_ = 0;
  cp_y_ = 0;
  changed();
}

void Raster::set_fill_colour(int colour) { fill_colour_ = colour_index(colour); }
void Raster::set_colour(int colour) { colour_ = colour_index(colour); }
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

namespace {

int64_t pixels_of(const Raster::DirtyArea& a) {
  return int64_t{a.last_row - a.first_row + 1} * (a.last_column - a.first_column + 1);
}

Raster::DirtyArea union_of(const Raster::DirtyArea& a, const Raster::DirtyArea& b) {
  return {std::min(a.first_row, b.first_row), std::max(a.last_row, b.last_row),
          std::min(a.first_column, b.first_column),
          std::max(a.last_column, b.last_column)};
}

// The rows of a clipped rectangle, each width pixels from first on.
[[gnu::noinline]] void fill_rows(uint8_t* first, int64_t rows, size_t width,
                                 uint8_t colour) {
  for (int64_t row = 0; row < rows; ++row) {
    std::memset(first + row * kScreenColumns, colour, width);
  }
}

// Two areas are kept as one when that adds little: a few rows or columns of
// the screen are cheaper to present than another area is to handle.
constexpr int64_t kMergeSlack = 2 * kScreenColumns;

}  // namespace

void Raster::touch(int64_t first_row, int64_t last_row, int64_t first_column,
                   int64_t last_column) {
  // Callers pass what they drew, already inside the screen.
  DirtyArea area{static_cast<int>(first_row), static_cast<int>(last_row),
                 static_cast<int>(first_column), static_cast<int>(last_column)};
  // Most drawing lands inside an area already marked (a fill's next row,
  // a glyph on a repainted window): nothing more to mark.
  for (int i = 0; i < dirty_count_; ++i) {
    const DirtyArea& held = dirty_[i];
    if (held.first_row <= area.first_row && area.last_row <= held.last_row &&
        held.first_column <= area.first_column &&
        area.last_column <= held.last_column) {
      return;
    }
  }
  // Into the area it joins most cheaply; a new one while there is room and
  // none joins cheaply; and whenever areas merge, they may now join others.
  for (;;) {
    int best = -1;
    int64_t best_growth = INT64_MAX;
    for (int i = 0; i < dirty_count_; ++i) {
      const int64_t growth = pixels_of(union_of(dirty_[i], area)) -
                             pixels_of(dirty_[i]) - pixels_of(area);
      if (growth < best_growth) {
        best_growth = growth;
        best = i;
      }
    }
    if (best < 0 || (best_growth > kMergeSlack && dirty_count_ < kDirtyAreas)) {
      dirty_[dirty_count_++] = area;
      return;
    }
    area = union_of(dirty_[best], area);
    dirty_[best] = dirty_[--dirty_count_];
  }
}

int Raster::take_dirty_areas(DirtyArea areas[kDirtyAreas]) {
  const int count = dirty_count_;
  std::copy(dirty_, dirty_ + count, areas);
  dirty_count_ = 0;
  return count;
}

Raster::DirtyArea Raster::take_dirty_area() {
  DirtyArea areas[kDirtyAreas];
  const int count = take_dirty_areas(areas);
  DirtyArea area;
  for (int i = 0; i < count; ++i) area = i == 0 ? areas[0] : union_of(area, areas[i]);
  return area;
}

void Raster::take_dirty_rows(int* first, int* last) {
  const DirtyArea area = take_dirty_area();
  *first = area.first_row;
  *last = area.last_row;
}

void Raster::put(const Clip& clip, int64_t column, int64_t row, uint8_t colour,
                 WriteMode mode) {
  if (column < clip.left || column > clip.right || row < clip.top ||
      row > clip.bottom) {
    return;
  }
  uint8_t& p = pixels_[row * kScreenColumns + column];
  p = mode == WriteMode::kXor ? static_cast<uint8_t>(p ^ colour) : colour;
  touch(row, row, column, column);
}

void Raster::span(const Clip& clip, int64_t row, int64_t first, int64_t last,
                  uint8_t colour) {
  if (row < clip.top || row > clip.bottom) return;
  first = std::max(first, clip.left);
  last = std::min(last, clip.right);
  if (first > last) return;
  std::memset(pixels_ + row * kScreenColumns + first, colour,
              static_cast<size_t>(last - first + 1));
  touch(row, row, first, last);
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
  const auto colour = colour_index(fill_colour_);
  if (c0 == 0 && c1 == kScreenColumns - 1) {
    // Whole rows are one contiguous block.
    std::memset(pixels_ + r0 * kScreenColumns, colour,
                static_cast<size_t>((r1 - r0 + 1) * kScreenColumns));
  } else {
    fill_rows(pixels_ + r0 * kScreenColumns + c0, r1 - r0 + 1,
              static_cast<size_t>(c1 - c0 + 1), colour);
  }
  touch(r0, r1, c0, c1);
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
    return (dy < -r || dy > r) ? int64_t{-1} : floor_sqrt(limit - dy * dy);
  };
  const int64_t row0 = std::max(cy - r, clip.top);
  const int64_t row1 = std::min(cy + r, clip.bottom);
  const uint8_t inside = colour_index(fill_colour_);
  const uint8_t edge = colour_index(colour_);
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
      colour_index(colour), WriteMode::kCopy);
}

void Raster::plot_row(int x, int y, const uint8_t* colours, int count) {
  changed();
  const Clip clip = clip_window();
  const int64_t row = int64_t{vp_top_} + y;
  if (count <= 0 || row < clip.top || row > clip.bottom) return;
  const int64_t start = int64_t{vp_left_} + x;
  const int64_t first = std::max(start, clip.left);
  const int64_t last = std::min(start + count - 1, clip.right);
  if (first > last) return;
  uint8_t* out = pixels_ + row * kScreenColumns + first;
  const uint8_t* in = colours + (first - start);
  const auto length = static_cast<size_t>(last - first + 1);
  if (std::memchr(in, kTransparent, length) == nullptr) {
    std::memcpy(out, in, length);
  } else {
    for (size_t i = 0; i < length; ++i) {
      if (in[i] != kTransparent) out[i] = in[i];
    }
  }
  touch(row, row, first, last);
}

void Raster::write_text(const char* text) {
  changed();
  if (text == nullptr) return;
  const Clip clip = clip_window();
  const GlyphRowMasks& row_masks = glyph_row_masks();
  const uint8_t colour = colour_index(colour_);
  uint64_t fill = 0;
  std::memset(&fill, colour, sizeof fill);
  int64_t x = int64_t{vp_left_} + cp_x_;
  const int64_t y = int64_t{vp_top_} + cp_y_;
  // The rows of the cells that lie inside the window.
  const int64_t row0 = std::max(y, clip.top);
  const int64_t row1 = std::min(y + kGlyphSize - 1, clip.bottom);
  size_t count = 0;
  int64_t drawn_first = INT64_MAX, drawn_last = -1;  // columns
  for (const char* p = text; *p != '\0'; ++p, ++count, x += kGlyphSize) {
    if (row0 > row1 || x > clip.right || x + kGlyphSize - 1 < clip.left) {
      continue;
    }
    const uint8_t* glyph = font_glyph(static_cast<uint8_t>(*p));
    // Columns of this cell inside the window, as bit masks of the glyph.
    const int64_t first = std::max<int64_t>(0, clip.left - x);
    const int64_t last = std::min<int64_t>(kGlyphSize - 1, clip.right - x);
    const bool whole_cell = first == 0 && last == kGlyphSize - 1;
    for (int64_t row = row0; row <= row1; ++row) {
      const uint8_t bits = glyph[row - y];
      if (bits == 0) continue;
      uint8_t* dst = pixels_ + row * kScreenColumns + x;
      if (whole_cell) {
        // The common case, eight pixels at a time.
        uint64_t cell = 0;
        std::memcpy(&cell, dst, sizeof cell);
        const uint64_t mask = row_masks.masks[bits];
        cell = (cell & ~mask) | (fill & mask);
        std::memcpy(dst, &cell, sizeof cell);
        continue;
      }
      for (int64_t column = first; column <= last; ++column) {
        if (bits & (0x80u >> column)) dst[column] = colour;
      }
    }
    drawn_first = std::min(drawn_first, x + first);
    drawn_last = std::max(drawn_last, x + last);
  }
  if (drawn_last >= 0) touch(row0, row1, drawn_first, drawn_last);
  const int64_t advanced = int64_t{cp_x_} + int64_t{kGlyphSize} *
                                                static_cast<int64_t>(count);
  cp_x_ = static_cast<int>(std::min<int64_t>(advanced, INT32_MAX));
}

}  // namespace platform
