// Widening writes each pixel scale times with the scale known to the
// compiler for the usual factors; the other output rows of a picture row
// are byte copies of its first, already in the host's own pixel format.
#include "platform/scaled_output.h"

#include <algorithm>
#include <cstring>

namespace platform {
namespace {

template <int kScale>
void widen_by(const uint32_t* in, uint32_t* out) {
  for (int column = 0; column < kScreenColumns; ++column) {
    const uint32_t pixel = in[column];
    for (int k = 0; k < kScale; ++k) out[column * kScale + k] = pixel;
  }
}

}  // namespace

void widen_row(const uint32_t* in, int scale, uint32_t* out) {
  switch (scale) {
    case 1:
      std::memcpy(out, in, kScreenColumns * sizeof(uint32_t));
      return;
    case 2:
      widen_by<2>(in, out);
      return;
    case 3:
      widen_by<3>(in, out);
      return;
    case 4:
      widen_by<4>(in, out);
      return;
    default:
      for (int column = 0; column < kScreenColumns; ++column) {
        std::fill_n(out + column * scale, scale, in[column]);
      }
  }
}

int ScaledOutput::write(const uint32_t* picture, const PresentedRows& rows,
                        const PictureFit& fit, const OutputSurface& out,
                        OutputRect rects[PresentedRows::kMaxBands],
                        PixelConverter convert, void* context) {
  const int scale = fit.scale;
  const int left = std::max(fit.x, 0);
  const int right = std::min(fit.x + kScreenColumns * scale, out.width);
  if (left >= right) return 0;
  const int count = right - left;
  const size_t row_bytes = static_cast<size_t>(count) * out.bytes_per_pixel;
  // The whole widened row fits: it is widened straight into the output.
  const bool direct = convert == nullptr && left == fit.x &&
                      right == fit.x + kScreenColumns * scale;
  if (!direct && scale > 1) wide_.resize(static_cast<size_t>(kScreenColumns) * scale);

  int rect_count = 0;
  for (int b = 0; b < rows.count; ++b) {
    const int top = std::max(fit.y + rows.bands[b].first * scale, 0);
    const int bottom = std::min(fit.y + (rows.bands[b].last + 1) * scale, out.height);
    const uint8_t* first_of_row = nullptr;  // the output row to copy
    for (int y = top; y < bottom; ++y) {
      uint8_t* out_row = out.pixels + static_cast<ptrdiff_t>(y) * out.pitch +
                         static_cast<ptrdiff_t>(left) * out.bytes_per_pixel;
      if ((y - fit.y) % scale != 0 && y != top) {
        std::memcpy(out_row, first_of_row, row_bytes);
        continue;
      }
      const uint32_t* in = picture + ((y - fit.y) / scale) * kScreenColumns;
      if (direct) {
        widen_row(in, scale, reinterpret_cast<uint32_t*>(out_row));
      } else {
        const uint32_t* from = in;
        if (scale > 1) {
          widen_row(in, scale, wide_.data());
          from = wide_.data();
        }
        from += left - fit.x;
        if (convert != nullptr) {
          convert(from, count, out_row, context);
        } else {
          std::memcpy(out_row, from, row_bytes);
        }
      }
      first_of_row = out_row;
    }
    if (top < bottom) rects[rect_count++] = {left, top, right - left, bottom - top};
  }
  return rect_count;
}

}  // namespace platform
