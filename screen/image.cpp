// Images and glyphs drawn pixel by pixel in y-up coordinates of the
// current viewport.
#include "screen/image.h"

#include "platform/platform.h"
#include "res/resources.h"
#include "screen/screen.h"

namespace {

// Image pixel values 0 to 3 and the colours they are drawn in.
constexpr uint8_t kShadeColour[4] = {0, 8, 7, 15};

void PutPixel(int x, int y, int colour) {
  platform::gfx().plot(x, ViewportHeight - y, colour);
}

}  // namespace

void DrawGlyph(int16_t glyph, int16_t x, int16_t y, int16_t colour) {
  if (glyph < 1 || glyph > GLYPH_COUNT) return;  // no such glyph: nothing
  const uint8_t* rows = GlyphTable[glyph - 1];
  for (int i = 0; i < 8; ++i) {
    const uint8_t bits = rows[7 - i];
    for (int j = 0; j < 8; ++j) {
      if (bits & (0x80 >> j)) PutPixel(x + 4 + j, y + 4 + i, colour);
    }
  }
}

void DrawImage(int16_t x, int16_t y, int16_t double_height, int16_t centre,
               const Image* image) {
  const int width = image[0];
  const int height = image[1];
  int left = x;
  if (centre) left += (40 - width) / 2;
  const uint8_t* pixels = image + 2;
  for (int i = 0; i < height; ++i) {
    for (int j = 0; j < width; ++j) {
      const uint8_t v = pixels[i * width + j];
      if (v > 3) continue;
      if (double_height) {
        PutPixel(left + j, y + 2 * i, kShadeColour[v]);
        PutPixel(left + j, y + 2 * i + 1, kShadeColour[v]);
      } else {
        PutPixel(left + j, y + i, kShadeColour[v]);
      }
    }
  }
}
