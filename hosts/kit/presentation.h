// The picture a host presents: the screen memory converted to 32-bit pixels
// through the palette, the pointer's arrow composed over it (unless the
// host shows a pointer of its own), and which rows have to be shown again
// since the last presentation. A host only puts those rows on its display
// (hosts/kit/scaled_output.h scales them).
#pragma once

#include <cstdint>
#include <vector>

#include "platform/backend.h"
#include "hosts/kit/frame.h"
#include "platform/raster.h"

namespace platform {

// What the pointer looks like on the presented picture: drawn at the
// device position while the mouse service's visibility level is 0.
struct PointerLook {
  bool shown = false;
  int16_t column = 0;
  int16_t row = 0;
  bool operator==(const PointerLook&) const = default;
};
PointerLook pointer_look(const MouseReading& mouse, int visibility_level);

// What a long resume shows in place of the screen it replays unseen: a bar
// over a black picture, filled to `permille` thousandths of its inside.
// Only the presented picture has it, never the screen memory.
struct ProgressLook {
  bool shown = false;
  int permille = 0;
  bool operator==(const ProgressLook&) const = default;
};
// The bar's outline (white, one pixel wide) and its inside, which fills
// from the left; black between them.
inline constexpr int kProgressLeft = 160;
inline constexpr int kProgressTop = 232;
inline constexpr int kProgressWidth = 320;
inline constexpr int kProgressHeight = 16;
inline constexpr int kProgressInset = 3;  // from the outline to the inside
// Columns of the inside that are filled at `permille`.
int progress_filled_columns(int permille);

// A pointer state the program has not read yet is shown together with what
// the program draws for it (the status line), not a frame before: the main
// loop reads the mouse within two polls, and after that the frame is shown
// whoever reads.
class PointerReadGate {
 public:
  // The program read the device's state.
  void read(const MouseReading& mouse) {
    read_ = mouse;
    unread_polls_ = 0;
  }
  // At an input poll, with the device's state: true while presenting waits
  // for the program to read it.
  bool holds(const MouseReading& mouse) {
    const bool unread = mouse.column != read_.column || mouse.row != read_.row ||
                        mouse.buttons != read_.buttons;
    if (!unread || unread_polls_ >= kUnreadPolls) return false;
    ++unread_polls_;
    return true;
  }

 private:
  static constexpr int kUnreadPolls = 2;
  MouseReading read_ = kMouseAtReset;  // the state the program last read
  int unread_polls_ = 0;               // polls since the device changed from it
};

// Picture rows first..last (top row 0) and within them the columns
// first_column..last_column, inclusive.
struct RowBand {
  int first = 0;
  int last = -1;
  int first_column = 0;
  int last_column = kScreenColumns - 1;
};

// What one presentation changed: the areas drawn since the last one, and
// where the pointer was and is when it moved. `whole`: every row, and the
// host's area round the picture as well, is to be shown again.
struct PresentedRows {
  static constexpr int kMaxBands = Raster::kDirtyAreas + 2;
  bool whole = false;
  int count = 0;
  RowBand bands[kMaxBands];
};

// How a host takes the picture: the pointer drawn over it (a window) or
// not (a page shows its own), and the pixels' layout. Without the pointer
// the screen is converted once, straight into the picture the host reads.
struct PresentationForm {
  bool draws_pointer = true;
  PixelLayout layout = PixelLayout::kArgbWord;
};

class Presentation {
 public:
  explicit Presentation(PresentationForm form = {});

  // What the host showed is gone (a new or exposed window, a new size):
  // the next update presents everything.
  void invalidate();
  // True when update() would present something new.
  bool changed(const Raster& screen, const PointerLook& pointer,
               const ProgressLook& progress = {}) const;
  // Brings the picture up to what the screen and the pointer show now and
  // says which of its rows changed (the pointer counts only when the form
  // draws it). A progress shown is the whole picture instead; the screen
  // is shown whole again once it is gone.
  PresentedRows update(Raster& screen, const PointerLook& pointer,
                       const ProgressLook& progress = {});

  // 640 x 480 pixels in the form's layout, top row first, pointer
  // included when the form draws it. They stay where they are for the
  // presentation's life.
  const uint32_t* pixels() const {
    return form_.draws_pointer ? presented_.data() : frame_.data();
  }

 private:
  PresentationForm form_;
  std::vector<uint32_t> frame_;      // the screen without the pointer
  std::vector<uint32_t> presented_;  // frame_ with the pointer over it, if drawn
  Rgb palette_[kPaletteSize] = {};
  FrameColours colours_ = {};  // palette_ as pixels
  bool valid_ = false;         // frame_ holds a whole conversion
  bool invalid_ = true;        // the host lost what it showed
  uint64_t generation_ = 0;    // of the raster, at the last update
  PointerLook pointer_;        // at the last update
  ProgressLook progress_;      // at the last update
};

// The same picture as colour indices, for hosts whose display takes an
// indexed picture with the palette and converts it itself (an 8-bit DIB):
// the changed rows are copied once, the pointer drawn in two indices past
// the screen's 16. A change of the palette makes the update whole.
inline constexpr uint8_t kPointerOutlineIndex = kPaletteSize;
inline constexpr uint8_t kPointerFillIndex = kPaletteSize + 1;

class IndexedPresentation {
 public:
  // Presents into `indices`, the host's 640 x 480 picture (top row first,
  // one byte a pixel), which it keeps alive and reads after each update.
  explicit IndexedPresentation(uint8_t* indices);

  void invalidate() { invalid_ = true; }
  bool changed(const Raster& screen, const PointerLook& pointer,
               const ProgressLook& progress = {}) const;
  // A progress shown is drawn in the pointer's two indices (black, white).
  PresentedRows update(Raster& screen, const PointerLook& pointer,
                       const ProgressLook& progress = {});

 private:
  uint8_t* indices_;
  Rgb palette_[kPaletteSize] = {};
  bool invalid_ = true;
  uint64_t generation_ = 0;
  PointerLook pointer_;
  ProgressLook progress_;
};

}  // namespace platform
