// The raster's saved areas: packing screen rows into the saved layout and
// putting them back, copied or XORed, in register-wide runs where the
// processor has them.
#include <algorithm>
#include <cstring>

#include "platform/raster.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define VELTRIN_RASTER_AVX2 1
#else
#define VELTRIN_RASTER_AVX2 0
#endif

namespace platform {
namespace {

// Saved area: a 6-byte header (width and height as little-endian 16-bit
// counts, then a mark), then each row top first in (width + 1) / 2 bytes.
// Byte k of a row holds pixel k in its high nibble and pixel k + half in its
// low nibble, so packing and unpacking walk both halves of the row in
// straight runs, eight bytes at a time.
constexpr size_t kAreaHeader = 6;
constexpr uint8_t kAreaMark0 = 0xA5;
constexpr uint8_t kAreaMark1 = 0x5A;
constexpr uint32_t kLargestArea = 65535;

int64_t row_bytes(int64_t width) { return (width + 1) / 2; }

constexpr uint64_t kLowNibbles = 0x0F0F0F0F0F0F0F0Full;

uint64_t load8(const uint8_t* p) {
  uint64_t v;
  std::memcpy(&v, p, sizeof v);
  return v;
}
void store8(uint8_t* p, uint64_t v) { std::memcpy(p, &v, sizeof v); }

// Sixteen bytes at a time where the processor has 16-byte registers (every
// x86-64 does): a saved row of a window's face is then a few steps wide.
#if defined(__SSE2__)
__m128i load16(const uint8_t* p) {
  return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
}
void store16(uint8_t* p, __m128i v) {
  _mm_storeu_si128(reinterpret_cast<__m128i*>(p), v);
}
#endif

#if VELTRIN_RASTER_AVX2
// Saved rows are a few register widths long and bound by the stores, so
// 32-byte registers, where the processor has them, nearly halve the time.
bool have_wide_registers() {
  static const bool have = __builtin_cpu_supports("avx2");
  return have;
}

// pack_row (below) for pairs 0 .. count - 1, 32 at a time; count >= 32, the
// last step ending at the last pair and overlapping the one before it.
__attribute__((target("avx2"))) void pack_pairs_wide(const uint8_t* high,
                                                   const uint8_t* low,
                                                   uint8_t* out,
                                                   int64_t count) {
  for (int64_t k = 0;; k += 32) {
    if (k + 32 > count) k = count - 32;
    const __m256i h =
        _mm256_loadu_si256(reinterpret_cast<const __m256i*>(high + k));
    const __m256i l =
        _mm256_loadu_si256(reinterpret_cast<const __m256i*>(low + k));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + k),
                        _mm256_or_si256(_mm256_slli_epi16(h, 4), l));
    if (k + 32 == count) break;
  }
}

// unpack_whole_row (below) 32 bytes at a time; low_count >= 32.
__attribute__((target("avx2"))) void unpack_whole_row_wide(const uint8_t* src,
                                                        uint8_t* dst,
                                                        int64_t half,
                                                        int64_t low_count) {
  const __m256i nibbles = _mm256_set1_epi8(0x0F);
  for (int64_t k = 0;; k += 32) {
    if (k + 32 > low_count) k = low_count - 32;
    const __m256i v =
        _mm256_loadu_si256(reinterpret_cast<const __m256i*>(src + k));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(dst + k),
                        _mm256_and_si256(_mm256_srli_epi16(v, 4), nibbles));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(dst + half + k),
                        _mm256_and_si256(v, nibbles));
    if (k + 32 == low_count) break;
  }
  if (half > low_count) {
    dst[half - 1] = static_cast<uint8_t>((src[half - 1] >> 4) & 0x0F);
  }
}
#endif

// out[k] = high[k] << 4 | low[k] for pixel indices (each below 16, so no
// byte spills into its neighbour when shifted as a word).
void pack_row(const uint8_t* high, const uint8_t* low, int64_t low_count,
             uint8_t* out, int64_t count) {
  int64_t k = 0;
#if defined(__SSE2__)
  if (low_count >= 16) {
    auto pack16 = [&](int64_t at) {
      store16(out + at, _mm_or_si128(_mm_slli_epi16(load16(high + at), 4),
                                     load16(low + at)));
    };
    for (; k + 16 <= low_count; k += 16) pack16(k);
    // The last few pairs: one more step ending at the last one, overlapping
    // bytes already packed (it writes them again with the same values).
    if (k < low_count) {
      pack16(low_count - 16);
      k = low_count;
    }
  }
#endif
  for (; k + 8 <= low_count; k += 8) {
    store8(out + k, (load8(high + k) << 4) | load8(low + k));
  }
  for (; k < count; ++k) {
    const uint8_t l = k < low_count ? low[k] : 0;
    out[k] = static_cast<uint8_t>((high[k] << 4) | l);
  }
}

// dst[i] = the high (or low) nibble of src[i], copied or XORed.
void unpack_run(const uint8_t* src, uint8_t* dst, int64_t count, bool high,
               WriteMode mode) {
  const int shift = high ? 4 : 0;
  int64_t i = 0;
#if defined(__SSE2__)
  const __m128i nibbles = _mm_set1_epi8(0x0F);
  const __m128i shift_by = _mm_cvtsi32_si128(shift);
#endif
  if (mode == WriteMode::kCopy) {
#if defined(__SSE2__)
    if (count >= 16) {
      auto unpack16 = [&](int64_t at) {
        store16(dst + at, _mm_and_si128(_mm_srl_epi16(load16(src + at), shift_by),
                                        nibbles));
      };
      for (; i + 16 <= count; i += 16) unpack16(i);
      // Copying is idempotent: the rest is one step ending at the last byte.
      if (i < count) unpack16(count - 16);
      return;
    }
#endif
    for (; i + 8 <= count; i += 8) {
      store8(dst + i, (load8(src + i) >> shift) & kLowNibbles);
    }
    for (; i < count; ++i) dst[i] = static_cast<uint8_t>((src[i] >> shift) & 0x0F);
  } else {
#if defined(__SSE2__)
    for (; i + 16 <= count; i += 16) {
      store16(dst + i,
              _mm_xor_si128(load16(dst + i),
                            _mm_and_si128(_mm_srl_epi16(load16(src + i), shift_by),
                                          nibbles)));
    }
#endif
    for (; i + 8 <= count; i += 8) {
      store8(dst + i, load8(dst + i) ^ ((load8(src + i) >> shift) & kLowNibbles));
    }
    for (; i < count; ++i) {
      dst[i] = static_cast<uint8_t>(dst[i] ^ ((src[i] >> shift) & 0x0F));
    }
  }
}

#if defined(__SSE2__)
// A whole saved row back in copy mode, both halves from one pass over the
// packed bytes: pixels 0 .. half - 1 from the high nibbles, half .. half +
// low_count - 1 from the low ones. Needs low_count >= 16; the last step
// overlaps the one before it, which copying allows.
void unpack_whole_row(const uint8_t* src, uint8_t* dst, int64_t half,
                    int64_t low_count) {
  const __m128i nibbles = _mm_set1_epi8(0x0F);
  auto unpack16 = [&](int64_t k) {
    const __m128i v = load16(src + k);
    store16(dst + k, _mm_and_si128(_mm_srli_epi16(v, 4), nibbles));
    store16(dst + half + k, _mm_and_si128(v, nibbles));
  };
  int64_t k = 0;
  for (; k + 16 <= low_count; k += 16) unpack16(k);
  if (k < low_count) unpack16(low_count - 16);
  // An odd width leaves the last high pixel without a low partner.
  if (half > low_count) {
    dst[half - 1] = static_cast<uint8_t>((src[half - 1] >> 4) & 0x0F);
  }
}
#endif

}  // namespace

uint32_t Raster::area_size(int left, int top, int right, int bottom) const {
  if (left > right) std::swap(left, right);
  if (top > bottom) std::swap(top, bottom);
  const int64_t width = int64_t{right} - left + 1;
  const int64_t height = int64_t{bottom} - top + 1;
  // Saturate rather than wrap for corners far apart: such a size is
  // impossible either way.
  const int64_t per_row = 4 * ((width + 7) / 8);
  if (per_row > (int64_t{UINT32_MAX} - 6) / height) return UINT32_MAX;
  return static_cast<uint32_t>(6 + per_row * height);
}

bool Raster::save_area(int left, int top, int right, int bottom, void* buffer,
                       size_t capacity) const {
  if (left > right) std::swap(left, right);
  if (top > bottom) std::swap(top, bottom);
  const uint32_t size = area_size(left, top, right, bottom);
  if (size > kLargestArea || size > capacity || buffer == nullptr) {
    return false;
  }
  const int64_t width = int64_t{right} - left + 1;
  const int64_t height = int64_t{bottom} - top + 1;
  auto* out = static_cast<uint8_t*>(buffer);
  out[0] = static_cast<uint8_t>(width & 0xFF);
  out[1] = static_cast<uint8_t>(width >> 8);
  out[2] = static_cast<uint8_t>(height & 0xFF);
  out[3] = static_cast<uint8_t>(height >> 8);
  out[4] = kAreaMark0;
  out[5] = kAreaMark1;
  const int64_t half = row_bytes(width);
  const int64_t ax = int64_t{vp_left_} + left;
  const int64_t ay = int64_t{vp_top_} + top;
  const bool inside_columns = ax >= 0 && ax + width <= kScreenColumns;
#if VELTRIN_RASTER_AVX2
  const bool wide = inside_columns && width - half >= 32 && have_wide_registers();
#endif
  for (int64_t y = 0; y < height; ++y) {
    uint8_t* dst = out + kAreaHeader + y * half;
    const int64_t row = ay + y;
    if (row < 0 || row >= kScreenRows) {
      std::memset(dst, 0, static_cast<size_t>(half));
      continue;
    }
    const uint8_t* src = pixels_ + row * kScreenColumns;
#if VELTRIN_RASTER_AVX2
    if (wide) {
      pack_pairs_wide(src + ax, src + ax + half, dst, width - half);
      // An odd width leaves the last high pixel without a low partner.
      if (half > width - half) dst[half - 1] = static_cast<uint8_t>(src[ax + half - 1] << 4);
      continue;
    }
#endif
    if (inside_columns) {
      pack_row(src + ax, src + ax + half, width - half, dst, half);
      continue;
    }
    // Partly off the screen: off-screen pixels save as 0.
    std::memset(dst, 0, static_cast<size_t>(half));
    for (int64_t x = 0; x < width; ++x) {
      const int64_t column = ax + x;
      if (column < 0) continue;
      if (column >= kScreenColumns) break;
      const bool high = x < half;
      uint8_t& b = dst[high ? x : x - half];
      b = static_cast<uint8_t>(b | (src[column] << (high ? 4 : 0)));
    }
  }
  return true;
}

void Raster::restore_area(int left, int top, const void* buffer,
                          WriteMode mode) {
  changed();
  if (buffer == nullptr) return;
  const auto* in = static_cast<const uint8_t*>(buffer);
  const int64_t width = in[0] | (in[1] << 8);
  const int64_t height = in[2] | (in[3] << 8);
  // Only a block that save_area() filled is read: anything else (a block
  // never saved into, or foreign data) has no size we could trust.
  if (in[4] != kAreaMark0 || in[5] != kAreaMark1 || width == 0 ||
      height == 0 ||
      static_cast<int64_t>(kAreaHeader) + row_bytes(width) * height >
          kLargestArea) {
    return;
  }
  const Clip clip = clip_window();
  const int64_t ax = int64_t{vp_left_} + left;
  const int64_t ay = int64_t{vp_top_} + top;
  const int64_t c0 = std::max(ax, clip.left);
  const int64_t c1 = std::min(ax + width - 1, clip.right);
  const int64_t r0 = std::max(ay, clip.top);
  const int64_t r1 = std::min(ay + height - 1, clip.bottom);
  if (c0 > c1 || r0 > r1) return;
  const int64_t half = row_bytes(width);
  // The visible columns of the area, split at the row's two halves.
  const int64_t x0 = c0 - ax, x1 = c1 - ax;
  const int64_t high_first = x0, high_last = std::min(x1, half - 1);
  const int64_t low_first = std::max(x0, half), low_last = x1;
#if defined(__SSE2__)
  const bool whole_rows = mode == WriteMode::kCopy && x0 == 0 &&
                          x1 == width - 1 && width - half >= 16;
#if VELTRIN_RASTER_AVX2
  const bool wide = width - half >= 32 && have_wide_registers();
#endif
#endif
  for (int64_t row = r0; row <= r1; ++row) {
    const uint8_t* src = in + kAreaHeader + (row - ay) * half;
    uint8_t* dst = pixels_ + row * kScreenColumns;
#if defined(__SSE2__)
    if (whole_rows) {
#if VELTRIN_RASTER_AVX2
      if (wide) {
        unpack_whole_row_wide(src, dst + ax, half, width - half);
        continue;
      }
#endif
      unpack_whole_row(src, dst + ax, half, width - half);
      continue;
    }
#endif
    if (high_first <= high_last) {
      unpack_run(src + high_first, dst + (ax + high_first),
                high_last - high_first + 1, true, mode);
    }
    if (low_first <= low_last) {
      unpack_run(src + (low_first - half), dst + (ax + low_first),
                low_last - low_first + 1, false, mode);
    }
  }
  touch(r0, r1, c0, c1);
}

}  // namespace platform
