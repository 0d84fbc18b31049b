// Images and glyphs in y-up coordinates of the current viewport, drawn a
// row at a time.
#include "screen/image.h"

#include "platform/platform.h"
#include "res/resources.h"
#include "screen/screen.h"

namespace {

// Image pixel values 0 to 3 and the colours they are drawn in.
constexpr uint8_t kShadeColour[4] = {0, 8, 7, 15};

}  // namespace

void DrawGlyph(int16_t glyph, int16_t x, int16_t y, int16_t colour) {
  if (glyph < 1 || glyph > GLYPH_COUNT) return;  // no such glyph: nothing
  const uint8_t* rows = GlyphTable[glyph - 1];
  platform::Raster& gfx = platform::gfx();
  for (int i = 0; i < 8; ++i) {
    const uint8_t bits = rows[7 - i];
    if (bits == 0) continue;
    // Clear bits stay transparent.
    uint8_t pixels[8];
    for (int j = 0; j < 8; ++j) {
      pixels[j] = (bits & (0x80 >> j)) ? static_cast<uint8_t>(colour & 0x0F)
                                       : platform::Raster::kTransparent;
    }
    gfx.plot_row(x + 4, ViewportHeight - (y + 4 + i), pixels, 8);
  }
}

void DrawImage(int16_t x, int16_t y, int16_t double_height, int16_t centre,
               const Image* image) {
  const int width = image[0];
  const int height = image[1];
  int left = x;
  if (centre) left += (40 - width) / 2;
  const uint8_t* pixels = image + 2;
  platform::Raster& gfx = platform::gfx();
  // Values above 3 stay transparent.
  uint8_t colours[256];
  for (int i = 0; i < height; ++i) {
    for (int j = 0; j < width; ++j) {
      const uint8_t v = pixels[i * width + j];
      colours[j] = v > 3 ? platform::Raster::kTransparent : kShadeColour[v];
    }
    if (double_height) {
      gfx.plot_row(left, ViewportHeight - (y + 2 * i), colours, width);
      gfx.plot_row(left, ViewportHeight - (y + 2 * i + 1), colours, width);
    } else {
      gfx.plot_row(left, ViewportHeight - (y + i), colours, width);
    }
  }
}
