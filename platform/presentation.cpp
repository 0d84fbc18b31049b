// Only rows the raster marked dirty are converted again; the pointer is
// drawn into a copy of the converted rows, never into the screen memory,
// so moving it costs the rows it covered and covers.
#include "platform/presentation.h"

#include <algorithm>

#include "platform/view.h"

namespace platform {
namespace {

constexpr uint32_t kBlack = 0xFF000000u;

// The bands of one update: the rows drawn since the last (first..last),
// and where the pointer was and is when it moved.
void find_bands(int first, int last, const PointerLook& before,
                const PointerLook& now, PresentedRows* rows) {
  if (first <= last) rows->bands[rows->count++] = {first, last};
  if (!rows->whole && now != before) {
    for (const PointerLook& p : {before, now}) {
      if (p.shown) {
        rows->bands[rows->count++] = {
            p.row, std::min(p.row + kPointerHeight - 1, kScreenRows - 1)};
      }
    }
  }
}

// The rows drawn since the last update, all of them when whole.
void take_rows(Raster& screen, bool whole, int* first, int* last) {
  screen.take_dirty_rows(first, last);
  if (whole) {
    *first = 0;
    *last = kScreenRows - 1;
  }
  *first = std::max(*first, 0);
  *last = std::min(*last, kScreenRows - 1);
}

}  // namespace

PointerLook pointer_look(const MouseReading& mouse, int visibility_level) {
  PointerLook look;
  look.shown = visibility_level == 0;
  if (look.shown) {
    look.column = mouse.column;
    look.row = mouse.row;
  }
  return look;
}

Presentation::Presentation()
    : frame_(kScreenColumns * kScreenRows, kBlack),
      presented_(kScreenColumns * kScreenRows, kBlack) {}

void Presentation::invalidate() { invalid_ = true; }

bool Presentation::changed(const Raster& screen, const PointerLook& pointer) const {
  return invalid_ || screen.generation() != generation_ || pointer != pointer_;
}

PresentedRows Presentation::update(Raster& screen, const PointerLook& pointer) {
  PresentedRows rows;
  rows.whole = invalid_ || !valid_;

  // The picture without the pointer, in the colours of the palette now.
  if (!std::equal(palette_, palette_ + kPaletteSize, screen.palette())) {
    std::copy(screen.palette(), screen.palette() + kPaletteSize, palette_);
    rows.whole = true;
  }
  int first = 0, last = -1;
  take_rows(screen, rows.whole, &first, &last);
  if (rows.whole) make_frame_colours(palette_, &colours_);
  convert_rows(screen.pixels(), colours_, frame_.data(), first, last);
  valid_ = true;

  // Rows to show again: the changed ones, and where the pointer was and is.
  find_bands(first, last, pointer_, pointer, &rows);
  for (int b = 0; b < rows.count; ++b) {
    std::copy(frame_.begin() + rows.bands[b].first * kScreenColumns,
              frame_.begin() + (rows.bands[b].last + 1) * kScreenColumns,
              presented_.begin() + rows.bands[b].first * kScreenColumns);
  }
  if (pointer.shown) draw_pointer(presented_.data(), pointer.column, pointer.row);

  generation_ = screen.generation();
  pointer_ = pointer;
  invalid_ = false;
  return rows;
}

IndexedPresentation::IndexedPresentation(uint8_t* indices) : indices_(indices) {}

bool IndexedPresentation::changed(const Raster& screen,
                                  const PointerLook& pointer) const {
  return invalid_ || screen.generation() != generation_ || pointer != pointer_;
}

PresentedRows IndexedPresentation::update(Raster& screen, const PointerLook& pointer) {
  PresentedRows rows;
  rows.whole = invalid_;
  if (!std::equal(palette_, palette_ + kPaletteSize, screen.palette())) {
    std::copy(screen.palette(), screen.palette() + kPaletteSize, palette_);
    rows.whole = true;
  }
  int first = 0, last = -1;
  take_rows(screen, rows.whole, &first, &last);
  find_bands(first, last, pointer_, pointer, &rows);
  // The bands hold every row the pointer left, so copying them takes it away.
  for (int b = 0; b < rows.count; ++b) {
    const size_t at = static_cast<size_t>(rows.bands[b].first) * kScreenColumns;
    const size_t size =
        static_cast<size_t>(rows.bands[b].last - rows.bands[b].first + 1) * kScreenColumns;
    std::copy_n(screen.pixels() + at, size, indices_ + at);
  }
  if (pointer.shown) {
    for (int dy = 0; dy < kPointerHeight; ++dy) {
      const int y = pointer.row + dy;
      if (y < 0 || y >= kScreenRows) continue;
      for (int dx = 0; dx < kPointerWidth; ++dx) {
        const int x = pointer.column + dx;
        if (x < 0 || x >= kScreenColumns) continue;
        const PointerCell cell = pointer_cell(dx, dy);
        if (cell == PointerCell::kClear) continue;
        indices_[y * kScreenColumns + x] =
            cell == PointerCell::kOutline ? kPointerOutlineIndex : kPointerFillIndex;
      }
    }
  }
  generation_ = screen.generation();
  pointer_ = pointer;
  invalid_ = false;
  return rows;
}

}  // namespace platform
