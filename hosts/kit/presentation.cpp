// Only the area the raster marked dirty is converted again; the pointer is
// drawn into a copy of the converted picture, never into the screen
// memory, so moving it costs the area it covered and covers.
#include "hosts/kit/presentation.h"

#include <algorithm>

#include "hosts/kit/view.h"

namespace platform {
namespace {

constexpr uint32_t kBlack = 0xFF000000u;

// The areas drawn since the last update, cut to the screen; all of it when
// whole. Returns how many.
int take_areas(Raster& screen, bool whole, Raster::DirtyArea areas[Raster::kDirtyAreas]) {
  int count = screen.take_dirty_areas(areas);
  if (whole) {
    areas[0] = Raster::DirtyArea{0, kScreenRows - 1, 0, kScreenColumns - 1};
    count = 1;
  }
  int kept = 0;
  for (int i = 0; i < count; ++i) {
    Raster::DirtyArea area = areas[i];
    area.first_row = std::max(area.first_row, 0);
    area.last_row = std::min(area.last_row, kScreenRows - 1);
    area.first_column = std::max(area.first_column, 0);
    area.last_column = std::min(area.last_column, kScreenColumns - 1);
    if (area.first_row <= area.last_row && area.first_column <= area.last_column) {
      areas[kept++] = area;
    }
  }
  return kept;
}

// The bands of one update: the areas drawn since the last, and where the
// pointer was and is when it moved.
void find_bands(const Raster::DirtyArea* areas, int count, const PointerLook& before,
                const PointerLook& now, PresentedRows* rows) {
  for (int i = 0; i < count; ++i) {
    rows->bands[rows->count++] = {areas[i].first_row, areas[i].last_row,
                                  areas[i].first_column, areas[i].last_column};
  }
  if (!rows->whole && now != before) {
    for (const PointerLook& p : {before, now}) {
      if (p.shown) {
        rows->bands[rows->count++] = {
            p.row, std::min(p.row + kPointerHeight - 1, kScreenRows - 1),
            p.column, std::min(p.column + kPointerWidth - 1, kScreenColumns - 1)};
      }
    }
  }
}

// Copies the bands' pixels from one 640 x 480 picture to another.
template <typename Pixel>
void copy_bands(const PresentedRows& rows, const Pixel* from, Pixel* to) {
  for (int b = 0; b < rows.count; ++b) {
    const RowBand& band = rows.bands[b];
    const auto width = static_cast<size_t>(band.last_column - band.first_column + 1);
    for (int row = band.first; row <= band.last; ++row) {
      const size_t at = static_cast<size_t>(row) * kScreenColumns + band.first_column;
      std::copy_n(from + at, width, to + at);
    }
  }
}

// The progress picture over a whole 640 x 480 picture.
template <typename Pixel>
void draw_progress(Pixel* picture, int permille, Pixel black, Pixel white) {
  std::fill_n(picture, kScreenColumns * kScreenRows, black);
  const auto fill = [picture, white](int left, int top, int width, int height) {
    for (int row = top; row < top + height; ++row) {
      std::fill_n(picture + static_cast<size_t>(row) * kScreenColumns + left, width, white);
    }
  };
  const int right = kProgressLeft + kProgressWidth - 1;
  const int bottom = kProgressTop + kProgressHeight - 1;
  fill(kProgressLeft, kProgressTop, kProgressWidth, 1);
  fill(kProgressLeft, bottom, kProgressWidth, 1);
  fill(kProgressLeft, kProgressTop, 1, kProgressHeight);
  fill(right, kProgressTop, 1, kProgressHeight);
  const int filled = progress_filled_columns(permille);
  if (filled > 0) {
    fill(kProgressLeft + kProgressInset, kProgressTop + kProgressInset, filled,
         kProgressHeight - 2 * kProgressInset);
  }
}

// What a progress presents: the whole screen, in one band.
PresentedRows whole_screen() {
  PresentedRows rows;
  rows.whole = true;
  rows.count = 1;
  rows.bands[0] = RowBand{0, kScreenRows - 1, 0, kScreenColumns - 1};
  return rows;
}

}  // namespace

int progress_filled_columns(int permille) {
  const int inside = kProgressWidth - 2 * kProgressInset;
  return inside * std::clamp(permille, 0, 1000) / 1000;
}

PointerLook pointer_look(const MouseReading& mouse, int visibility_level) {
  PointerLook look;
  look.shown = visibility_level == 0;
  if (look.shown) {
    look.column = mouse.column;
    look.row = mouse.row;
  }
  return look;
}

// The pictures start zeroed, which is one fill of memory (the browser's is
// native): nothing shows them before the first update, which is whole.
Presentation::Presentation(PresentationForm form)
    : form_(form),
      frame_(kScreenColumns * kScreenRows),
      presented_(form.draws_pointer ? kScreenColumns * kScreenRows : 0) {}

void Presentation::invalidate() { invalid_ = true; }

bool Presentation::changed(const Raster& screen, const PointerLook& pointer,
                           const ProgressLook& progress) const {
  if (progress.shown || progress_.shown) return invalid_ || progress != progress_;
  const bool moved = form_.draws_pointer && pointer != pointer_;
  return invalid_ || screen.generation() != generation_ || moved;
}

PresentedRows Presentation::update(Raster& screen, const PointerLook& shown_pointer,
                                   const ProgressLook& progress) {
  const PointerLook pointer = form_.draws_pointer ? shown_pointer : PointerLook{};
  if (progress.shown) {
    // The screen is left as it is; what it drew meanwhile is taken when
    // the progress has gone, by a whole conversion. Black and white are
    // the same words in either layout.
    uint32_t* picture = form_.draws_pointer ? presented_.data() : frame_.data();
    draw_progress(picture, progress.permille, kBlack, 0xFFFFFFFFu);
    progress_ = progress;
    valid_ = false;
    invalid_ = false;
    return whole_screen();
  }
  progress_ = progress;
  PresentedRows rows;
  rows.whole = invalid_ || !valid_;

  // The picture without the pointer, in the colours of the palette now.
  if (!std::equal(palette_, palette_ + kPaletteSize, screen.palette())) {
    std::copy(screen.palette(), screen.palette() + kPaletteSize, palette_);
    rows.whole = true;
  }
  Raster::DirtyArea areas[Raster::kDirtyAreas];
  const int count = take_areas(screen, rows.whole, areas);
  if (rows.whole) make_frame_colours(palette_, &colours_, form_.layout);
  for (int i = 0; i < count; ++i) {
    convert_area(screen.pixels(), colours_, frame_.data(), areas[i].first_row,
                 areas[i].last_row, areas[i].first_column, areas[i].last_column);
  }
  valid_ = true;

  // Areas to show again: the changed ones, and where the pointer was and is.
  find_bands(areas, count, pointer_, pointer, &rows);
  if (form_.draws_pointer) {
    copy_bands(rows, frame_.data(), presented_.data());
    if (pointer.shown) draw_pointer(presented_.data(), pointer.column, pointer.row);
  }

  generation_ = screen.generation();
  pointer_ = pointer;
  invalid_ = false;
  return rows;
}

IndexedPresentation::IndexedPresentation(uint8_t* indices) : indices_(indices) {}

bool IndexedPresentation::changed(const Raster& screen, const PointerLook& pointer,
                                  const ProgressLook& progress) const {
  if (progress.shown || progress_.shown) return invalid_ || progress != progress_;
  return invalid_ || screen.generation() != generation_ || pointer != pointer_;
}

PresentedRows IndexedPresentation::update(Raster& screen, const PointerLook& pointer,
                                          const ProgressLook& progress) {
  if (progress.shown) {
    draw_progress(indices_, progress.permille, kPointerOutlineIndex, kPointerFillIndex);
    progress_ = progress;
    invalid_ = false;
    return whole_screen();
  }
  PresentedRows rows;
  rows.whole = invalid_ || progress_.shown;  // the screen comes back whole
  progress_ = progress;
  if (!std::equal(palette_, palette_ + kPaletteSize, screen.palette())) {
    std::copy(screen.palette(), screen.palette() + kPaletteSize, palette_);
    rows.whole = true;
  }
  Raster::DirtyArea areas[Raster::kDirtyAreas];
  const int count = take_areas(screen, rows.whole, areas);
  find_bands(areas, count, pointer_, pointer, &rows);
  // The bands hold every pixel the pointer left, so copying them takes it away.
  copy_bands(rows, screen.pixels(), indices_);
  if (pointer.shown) {
    draw_pointer_indices(indices_, pointer.column, pointer.row,
                         kPointerOutlineIndex, kPointerFillIndex);
  }
  generation_ = screen.generation();
  pointer_ = pointer;
  invalid_ = false;
  return rows;
}

}  // namespace platform
