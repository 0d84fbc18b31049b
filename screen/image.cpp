// Images and glyphs in y-up coordinates of the current viewport, drawn a
// row at a time.
#include "screen/image.h"

#include "platform/platform.h"
#include "res/resources.h"
#include "screen/screen.h"

namespace {

// Image pixel values 0 to 3 and the colours they are drawn in.
constexpr uint8_t kShadeColour[4] = {0, 8, 7, 15};

// Pixel values to colours; values above 3 stay transparent.
void ConvertPixels(const uint8_t* values, int count, uint8_t* colours) {
  for (int j = 0; j < count; ++j) {
    const uint8_t v = values[j];
    colours[j] = v > 3 ? platform::Raster::kTransparent : kShadeColour[v];
  }
}

// The constant resources, converted to colours once, the first time any
// image is drawn, and drawn from there: the icon bar is drawn six times at
// every start and the Calculator's face whenever its cache is missing.
// Static room, so nothing is allocated; a resource that would not fit is
// converted at each drawing like any other image.
constexpr size_t kConvertedRoom = 40 * 1024;

struct ConvertedResources {
  bool ready = false;
  const uint8_t* colours[RESOURCE_IMAGE_COUNT] = {};
  uint8_t room[kConvertedRoom];
};

ConvertedResources TheConvertedResources;

const uint8_t* ConvertedColours(const Image* image) {
  ConvertedResources& converted = TheConvertedResources;
  if (!converted.ready) {
    size_t used = 0;
    for (int i = 0; i < RESOURCE_IMAGE_COUNT; ++i) {
      const Image* resource = ResourceImages[i];
      const size_t count = size_t{resource[0]} * resource[1];
      if (used + count > kConvertedRoom) continue;
      ConvertPixels(resource + 2, static_cast<int>(count),
                    converted.room + used);
      converted.colours[i] = converted.room + used;
      used += count;
    }
    converted.ready = true;
  }
  for (int i = 0; i < RESOURCE_IMAGE_COUNT; ++i) {
    if (ResourceImages[i] == image) return converted.colours[i];
  }
  return nullptr;
}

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
  const uint8_t* converted = ConvertedColours(image);
  platform::Raster& gfx = platform::gfx();
  uint8_t row[256];
  for (int i = 0; i < height; ++i) {
    const uint8_t* colours = row;
    if (converted != nullptr) {
      colours = converted + i * width;
    } else {
      ConvertPixels(pixels + i * width, width, row);
    }
    if (double_height) {
      gfx.plot_row(left, ViewportHeight - (y + 2 * i), colours, width);
      gfx.plot_row(left, ViewportHeight - (y + 2 * i + 1), colours, width);
    } else {
      gfx.plot_row(left, ViewportHeight - (y + i), colours, width);
    }
  }
}
