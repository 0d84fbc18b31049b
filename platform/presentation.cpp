// Only rows the raster marked dirty are converted again; the pointer is
// drawn into a copy of the converted rows, never into the screen memory,
// so moving it costs the rows it covered and covers.
#include "platform/presentation.h"

#include <algorithm>

#include "platform/view.h"

namespace platform {
namespace {

constexpr uint32_t kBlack = 0xFF000000u;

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
  int first = 0, last = -1;
  screen.take_dirty_rows(&first, &last);
  if (!std::equal(palette_, palette_ + kPaletteSize, screen.palette())) {
    std::copy(screen.palette(), screen.palette() + kPaletteSize, palette_);
    rows.whole = true;
  }
  if (rows.whole) {
    first = 0;
    last = kScreenRows - 1;
    make_frame_colours(palette_, &colours_);
  }
  first = std::max(first, 0);
  last = std::min(last, kScreenRows - 1);
  convert_rows(screen.pixels(), colours_, frame_.data(), first, last);
  valid_ = true;

  // Rows to show again: the changed ones, and where the pointer was and is.
  if (first <= last) rows.bands[rows.count++] = {first, last};
  if (!rows.whole && pointer != pointer_) {
    for (const PointerLook& p : {pointer_, pointer}) {
      if (p.shown) {
        rows.bands[rows.count++] = {
            p.row, std::min(p.row + kPointerHeight - 1, kScreenRows - 1)};
      }
    }
  }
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

}  // namespace platform
