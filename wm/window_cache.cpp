// The window image cache: the screen block a window's background image was
// drawn on, saved once in the raster's own area format and put back relative
// to the window's current position. Whole-screen coordinates, flip height 480.
#include "wm/window_cache.h"

#include "platform/memory.h"
#include "platform/platform.h"
#include "screen/screen.h"

namespace {

// The raster's size of the area (x, y, w, h), y-up, both edges included.
uint32_t AreaSize(int16_t x, int16_t y, int16_t w, int16_t h) {
  return platform::gfx().area_size(x, SCREEN_HEIGHT - y - h, x + w,
                                   SCREEN_HEIGHT - y);
}

// Sizes are signed 16-bit counts: anything above this cannot be allocated.
constexpr uint32_t kLargestBlock = 32767;

}  // namespace

int16_t WindowCacheAlloc(Window* window, int16_t x, int16_t y, int16_t w,
                         int16_t h) {
  const uint32_t size = AreaSize(x, y, w, h);
  if (size == 0) return 0;
  window->c_image = size > kLargestBlock ? nullptr : platform::zero_alloc(size);
  if (window->c_image == nullptr) return 0;
  return static_cast<int16_t>(size);
}

// The block must have been made by WindowCacheAlloc for the same w and h:
// the raster is told that capacity and refuses an area that would not fit.
void WindowCacheSave(Window* window, int16_t x, int16_t y, int16_t w,
                     int16_t h) {
  if (window->c_image == nullptr) return;
  const uint32_t size = AreaSize(x, y, w, h);
  if (size == 0 || size > kLargestBlock) return;
  platform::gfx().save_area(x, SCREEN_HEIGHT - y - h, x + w, SCREEN_HEIGHT - y,
                            window->c_image, size);
}

void WindowCacheRestore(Window* window, int16_t x, int16_t y, int16_t h) {
  if (window->c_image == nullptr) return;
  platform::gfx().restore_area(x, SCREEN_HEIGHT - y - h, window->c_image,
                               platform::WriteMode::kCopy);
}
