// Writes an 8-bit colour-indexed PNG with zlib alone, for targets that
// have zlib but no libpng (Windows builds). The file is the same format
// the libpng writer gives: IHDR, PLTE, one IDAT of unfiltered rows, IEND.
#include <zlib.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

#include "hosts/kit/png.h"

namespace platform {

namespace {

void put_u32(std::vector<uint8_t>* out, uint32_t value) {
  out->push_back(static_cast<uint8_t>(value >> 24));
  out->push_back(static_cast<uint8_t>(value >> 16));
  out->push_back(static_cast<uint8_t>(value >> 8));
  out->push_back(static_cast<uint8_t>(value));
}

// A chunk: length, type, data, and the CRC of type and data.
void put_chunk(std::vector<uint8_t>* out, const char type[4],
               const uint8_t* data, size_t size) {
  put_u32(out, static_cast<uint32_t>(size));
  const size_t start = out->size();
  out->insert(out->end(), type, type + 4);
  out->insert(out->end(), data, data + size);
  const uLong crc = crc32(0L, out->data() + start, static_cast<uInt>(size + 4));
  put_u32(out, static_cast<uint32_t>(crc));
}

// The whole file in memory; false when zlib fails (out of memory).
bool encode(const uint8_t* pixels, int width, int height, const Rgb* palette,
            int palette_size, std::vector<uint8_t>* out) {
  static constexpr uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  out->assign(kSignature, kSignature + sizeof kSignature);

  std::vector<uint8_t> header;
  put_u32(&header, static_cast<uint32_t>(width));
  put_u32(&header, static_cast<uint32_t>(height));
  header.insert(header.end(), {8, 3, 0, 0, 0});  // depth 8, palette, no interlace
  put_chunk(out, "IHDR", header.data(), header.size());

  std::vector<uint8_t> colours;
  for (int i = 0; i < palette_size; ++i) {
    colours.insert(colours.end(), {palette[i].r, palette[i].g, palette[i].b});
  }
  put_chunk(out, "PLTE", colours.data(), colours.size());

  // Each row behind its filter byte (0, none).
  const size_t row_bytes = static_cast<size_t>(width) + 1;
  std::vector<uint8_t> raw(row_bytes * static_cast<size_t>(height));
  for (int row = 0; row < height; ++row) {
    uint8_t* line = raw.data() + row_bytes * static_cast<size_t>(row);
    line[0] = 0;
    std::memcpy(line + 1, pixels + static_cast<size_t>(row) * width,
                static_cast<size_t>(width));
  }
  uLongf packed_size = compressBound(static_cast<uLong>(raw.size()));
  std::vector<uint8_t> packed(packed_size);
  if (compress2(packed.data(), &packed_size, raw.data(),
                static_cast<uLong>(raw.size()), Z_DEFAULT_COMPRESSION) != Z_OK) {
    return false;
  }
  put_chunk(out, "IDAT", packed.data(), packed_size);
  put_chunk(out, "IEND", nullptr, 0);
  return true;
}

}  // namespace

bool encode_indexed_png(std::FILE* file, const uint8_t* pixels, int width,
                        int height, const Rgb* palette, int palette_size,
                        std::string* reason) {
  std::vector<uint8_t> bytes;
  if (!encode(pixels, width, height, palette, palette_size, &bytes)) {
    *reason = "out of memory";
    return false;
  }
  errno = 0;
  if (std::fwrite(bytes.data(), 1, bytes.size(), file) != bytes.size()) {
    *reason = std::strerror(errno != 0 ? errno : EIO);
    return false;
  }
  return true;
}

}  // namespace platform
