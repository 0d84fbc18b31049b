// Each changed picture row is widened once, into a row buffer that stays in
// the processor's cache, and copied from there to each of the output rows
// it covers: widening straight into a large output would fetch every line
// of it from memory first. Only the changed columns are widened and copied.
#include "hosts/kit/scaled_output.h"

#include <algorithm>
#include <cstring>

namespace platform {
namespace {

// Four pixels a step for the usual factors: each output group of four is
// one shuffle of the four input pixels.
typedef uint32_t Pixels4 __attribute__((vector_size(16)));

Pixels4 load4(const uint32_t* in) {
  Pixels4 v;
  std::memcpy(&v, in, sizeof v);
  return v;
}

void store4(uint32_t* out, Pixels4 v) { std::memcpy(out, &v, sizeof v); }

template <int kScale>
void widen_by(const uint32_t* in, int count, uint32_t* out) {
  int i = 0;
  for (; i + 4 <= count; i += 4, in += 4, out += 4 * kScale) {
    const Pixels4 v = load4(in);
    if constexpr (kScale == 2) {
      store4(out, __builtin_shufflevector(v, v, 0, 0, 1, 1));
      store4(out + 4, __builtin_shufflevector(v, v, 2, 2, 3, 3));
    } else if constexpr (kScale == 3) {
      store4(out, __builtin_shufflevector(v, v, 0, 0, 0, 1));
      store4(out + 4, __builtin_shufflevector(v, v, 1, 1, 2, 2));
      store4(out + 8, __builtin_shufflevector(v, v, 2, 3, 3, 3));
    } else {
      static_assert(kScale == 4);
      store4(out, __builtin_shufflevector(v, v, 0, 0, 0, 0));
      store4(out + 4, __builtin_shufflevector(v, v, 1, 1, 1, 1));
      store4(out + 8, __builtin_shufflevector(v, v, 2, 2, 2, 2));
      store4(out + 12, __builtin_shufflevector(v, v, 3, 3, 3, 3));
    }
  }
  for (; i < count; ++i, ++in, out += kScale) std::fill_n(out, kScale, *in);
}

}  // namespace

void widen_pixels(const uint32_t* in, int count, int scale, uint32_t* out) {
  switch (scale) {
    case 1:
      std::memcpy(out, in, static_cast<size_t>(count) * sizeof(uint32_t));
      return;
    case 2:
      widen_by<2>(in, count, out);
      return;
    case 3:
      widen_by<3>(in, count, out);
      return;
    case 4:
      widen_by<4>(in, count, out);
      return;
    default:
      for (int i = 0; i < count; ++i) std::fill_n(out + i * scale, scale, in[i]);
  }
}

int ScaledOutput::write(const uint32_t* picture, const PresentedRows& rows,
                        const PictureFit& fit, const OutputSurface& out,
                        OutputRect rects[PresentedRows::kMaxBands],
                        PixelConverter convert, void* context) {
  const int scale = fit.scale;
  wide_.resize(static_cast<size_t>(kScreenColumns) * scale);
  std::vector<uint8_t>& converted = converted_;
  int rect_count = 0;
  for (int b = 0; b < rows.count; ++b) {
    const RowBand& band = rows.bands[b];
    // The band's output columns, cut to the output.
    const int left = std::max(fit.x + band.first_column * scale, 0);
    const int right = std::min(fit.x + (band.last_column + 1) * scale, out.width);
    const int top = std::max(fit.y + band.first * scale, 0);
    const int bottom = std::min(fit.y + (band.last + 1) * scale, out.height);
    if (left >= right || top >= bottom) continue;
    const int count = right - left;
    const size_t row_bytes = static_cast<size_t>(count) * out.bytes_per_pixel;
    // Picture columns first..last give output columns left..right - 1.
    const int first = (left - fit.x) / scale;
    const int last = (right - 1 - fit.x) / scale;
    const int skip = left - (fit.x + first * scale);
    const uint8_t* row_pixels = nullptr;  // the current picture row, widened
    for (int y = top; y < bottom; ++y) {
      if ((y - fit.y) % scale == 0 || y == top) {
        const uint32_t* in = picture + ((y - fit.y) / scale) * kScreenColumns + first;
        widen_pixels(in, last - first + 1, scale, wide_.data());
        const uint32_t* from = wide_.data() + skip;
        if (convert != nullptr) {
          converted.resize(row_bytes);
          convert(from, count, converted.data(), context);
          row_pixels = converted.data();
        } else {
          row_pixels = reinterpret_cast<const uint8_t*>(from);
        }
      }
      uint8_t* out_row = out.pixels + static_cast<ptrdiff_t>(y) * out.pitch +
                         static_cast<ptrdiff_t>(left) * out.bytes_per_pixel;
      std::memcpy(out_row, row_pixels, row_bytes);
    }
    rects[rect_count++] = {left, top, right - left, bottom - top};
  }
  return rect_count;
}

}  // namespace platform
