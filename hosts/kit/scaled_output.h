// The presented picture put into a host's output at a whole scale: only
// the changed areas, each picture row widened (and converted to the
// output's pixels) once and copied to every output row it covers.
#pragma once

#include <cstdint>
#include <vector>

#include "hosts/kit/presentation.h"
#include "hosts/kit/view.h"

namespace platform {

// A host's output pixels: height rows of width pixels, pitch bytes apart.
struct OutputSurface {
  uint8_t* pixels = nullptr;
  int width = 0;
  int height = 0;
  int pitch = 0;
  int bytes_per_pixel = 4;
};

// An output area, in output pixels.
struct OutputRect {
  int x = 0, y = 0, w = 0, h = 0;
};

// Turns count ARGB8888 pixels into the output's own pixel format.
using PixelConverter = void (*)(const uint32_t* in, int count, uint8_t* out,
                                void* context);

class ScaledOutput {
 public:
  // Writes the areas of the 640 x 480 ARGB picture in rows.bands, placed
  // and scaled by fit and cut to the output, into out. Without a converter
  // the output takes the ARGB8888 pixels as they are. Fills rects with the
  // output area of each band that shows and returns how many.
  int write(const uint32_t* picture, const PresentedRows& rows,
            const PictureFit& fit, const OutputSurface& out,
            OutputRect rects[PresentedRows::kMaxBands],
            PixelConverter convert = nullptr, void* context = nullptr);

 private:
  std::vector<uint32_t> wide_;      // one picture row at the output's scale
  std::vector<uint8_t> converted_;  // the same in the output's pixels
};

// count pixels, each repeated scale times, into out.
void widen_pixels(const uint32_t* in, int count, int scale, uint32_t* out);

}  // namespace platform
