// Software raster of a 640 x 480 screen of 16 colour indices: viewports with
// clipping, bars, lines (solid or dotted, copy or XOR), outlines, discs,
// pixels, 8 x 8 text and saved screen areas. Coordinates are the raster's
// own: column 0 at the left, row 0 at the top, relative to the viewport.
#pragma once

#include <cstddef>
#include <cstdint>

namespace platform {

inline constexpr int kScreenColumns = 640;
inline constexpr int kScreenRows = 480;
inline constexpr int kPaletteSize = 16;

struct Rgb {
  uint8_t r, g, b;
  bool operator==(const Rgb&) const = default;
};

// The standard 16-colour EGA/VGA palette, as it stands after a mode set.
extern const Rgb kDefaultPalette[kPaletteSize];

enum class WriteMode : uint8_t { kCopy, kXor };
enum class LineStyle : uint8_t { kSolid, kDotted };

class Raster {
 public:
  Raster();
  // Back to the load state: text mode, default palette, black screen.
  void reset();
  // For a raster just assigned from one saved earlier: makes the pixels put
  // back a change, the generation moving past newest_seen (the generation
  // before the assignment) and every pixel marked touched. A plain copy
  // keeps the saved generation, right only when the pixels it puts back
  // are the ones that generation had.
  void mark_put_back(uint64_t newest_seen);

  // The state a mode set leaves: default palette, full-screen viewport
  // with clipping, solid lines, copy mode, colours 15 on 0, the current
  // position at the origin and every pixel 0. Entering graphics mode
  // (platform/platform.h) does this once the display is open.
  void set_mode_state();

  void set_palette_entry(int index, uint8_t red, uint8_t green, uint8_t blue);
  const Rgb* palette() const { return palette_; }

  // Viewport in absolute screen coordinates, corners included.
  void set_viewport(int left, int top, int right, int bottom, bool clip);
  int max_column() const { return kScreenColumns - 1; }
  int max_row() const { return kScreenRows - 1; }

  void set_background(int colour);
  void clear_screen();    // whole screen to the background colour
  void clear_viewport();  // the viewport to the background colour

  void set_fill_colour(int colour);
  void set_colour(int colour);
  void set_line_style(LineStyle style);
  void set_write_mode(WriteMode mode);
  void move_to(int x, int y);

  // Primitives, viewport-relative and clipped to the viewport.
  void fill_rect(int left, int top, int right, int bottom);
  void line(int x1, int y1, int x2, int y2);
  void outline_rect(int left, int top, int right, int bottom);
  void fill_disc(int x, int y, int radius);
  void plot(int x, int y, int colour);
  // A row of count pixels from (x, y) rightwards, as plot() would draw them
  // one by one: colour indices 0 to 15, or kTransparent for a pixel left
  // as it is.
  static constexpr uint8_t kTransparent = 0xFF;
  void plot_row(int x, int y, const uint8_t* colours, int count);
  // 8 x 8 font, top-left of the first cell at the current position, which
  // then advances by 8 per character.
  void write_text(const char* text);

  // Saved areas. area_size() follows the rule 6 + 4 * ceil(width / 8) bytes
  // per row; above 65535 the size is impossible and save_area() refuses.
  uint32_t area_size(int left, int top, int right, int bottom) const;
  // Copies the area into buffer (capacity bytes); false if it does not fit.
  bool save_area(int left, int top, int right, int bottom, void* buffer,
                 size_t capacity) const;
  // Puts a saved area back with its top-left corner at (left, top).
  void restore_area(int left, int top, const void* buffer, WriteMode mode);

  // Screen memory: kScreenRows rows of kScreenColumns indices, top row
  // first. generation() changes whenever a pixel or the palette may have.
  const uint8_t* pixels() const { return pixels_; }
  uint8_t pixel(int column, int row) const {
    return pixels_[row * kScreenColumns + column];
  }
  uint64_t generation() const { return generation_; }
  // What was touched since the last take: the rows first_row..last_row and
  // within them at most the columns first_column..last_column (inclusive);
  // first_row > last_row when nothing changed.
  struct DirtyArea {
    int first_row = kScreenRows, last_row = -1;
    int first_column = kScreenColumns, last_column = -1;
  };
  DirtyArea take_dirty_area();
  // The same as up to kDirtyAreas separate areas, whose union holds every
  // touched pixel (a dragged outline is four thin strips, not the box
  // they bound); returns how many.
  static constexpr int kDirtyAreas = 6;
  int take_dirty_areas(DirtyArea areas[kDirtyAreas]);
  // The rows of the same, as [first, last].
  void take_dirty_rows(int* first, int* last);

 private:
  // The drawable window in absolute screen coordinates: the viewport when
  // clipping is on, always cut to the screen. Empty when left > right.
  struct Clip {
    int64_t left, top, right, bottom;
  };
  Clip clip_window() const;
  // Absolute-coordinate helpers; each clips to `clip` itself.
  void put(const Clip& clip, int64_t column, int64_t row, uint8_t colour,
           WriteMode mode);
  void span(const Clip& clip, int64_t row, int64_t first, int64_t last,
            uint8_t colour);
  void segment(const Clip& clip, int64_t x1, int64_t y1, int64_t x2,
               int64_t y2);
  void touch(int64_t first_row, int64_t last_row, int64_t first_column,
             int64_t last_column);
  void touch_all() { touch(0, kScreenRows - 1, 0, kScreenColumns - 1); }
  // Screen memory holds 4-bit indices; masking keeps XOR results inside
  // the palette whatever a caller passes.
  static uint8_t colour_index(int colour) {
    return static_cast<uint8_t>(colour & 0x0F);
  }
  void changed() { ++generation_; }

  uint8_t pixels_[kScreenRows * kScreenColumns];
  Rgb palette_[kPaletteSize];
  int vp_left_ = 0, vp_top_ = 0, vp_right_ = kScreenColumns - 1,
      vp_bottom_ = kScreenRows - 1;
  bool clip_ = true;
  int background_ = 0;
  int fill_colour_ = 15;
  int colour_ = 15;
  LineStyle line_style_ = LineStyle::kSolid;
  WriteMode write_mode_ = WriteMode::kCopy;
  int cp_x_ = 0, cp_y_ = 0;
  uint64_t generation_ = 0;
  DirtyArea dirty_[kDirtyAreas];
  int dirty_count_ = 0;
};

}  // namespace platform
