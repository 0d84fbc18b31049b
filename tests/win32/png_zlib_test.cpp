// The PNG writer on zlib alone: the file read back chunk by chunk (every
// CRC checked, the rows inflated) holds the picture and its palette, and a
// failed write names the file and why.
#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "hosts/kit/png.h"
#include "platform/raster.h"

namespace {

namespace fs = std::filesystem;

uint32_t U32(const uint8_t* p) {
  return uint32_t{p[0]} << 24 | uint32_t{p[1]} << 16 | uint32_t{p[2]} << 8 | p[3];
}

struct Chunk {
  std::string type;
  std::vector<uint8_t> data;
};

// The chunks of a PNG file; fails the test on a bad signature or CRC.
std::vector<Chunk> ReadChunks(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)),
                             std::istreambuf_iterator<char>());
  static constexpr uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  std::vector<Chunk> chunks;
  if (bytes.size() < 8 || !std::equal(kSignature, kSignature + 8, bytes.begin())) {
    ADD_FAILURE() << "no PNG signature";
    return chunks;
  }
  size_t at = 8;
  while (at + 12 <= bytes.size()) {
    const uint32_t size = U32(&bytes[at]);
    if (at + 12 + size > bytes.size()) break;
    Chunk chunk;
    chunk.type.assign(reinterpret_cast<const char*>(&bytes[at + 4]), 4);
    chunk.data.assign(bytes.begin() + at + 8, bytes.begin() + at + 8 + size);
    const uLong crc = crc32(0L, &bytes[at + 4], size + 4);
    EXPECT_EQ(U32(&bytes[at + 8 + size]), crc) << chunk.type;
    chunks.push_back(std::move(chunk));
    at += 12 + size;
  }
  EXPECT_EQ(at, bytes.size()) << "bytes after the last chunk";
  return chunks;
}

TEST(PngOnZlib, FileHoldsThePictureAndItsPalette) {
  constexpr int kWidth = 37, kHeight = 5;  // odd sizes: no row padding
  std::vector<uint8_t> pixels(kWidth * kHeight);
  for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = static_cast<uint8_t>(i * 7 % 16);
  platform::Rgb palette[16];
  for (int i = 0; i < 16; ++i) {
    palette[i] = {static_cast<uint8_t>(i * 16), static_cast<uint8_t>(255 - i),
                  static_cast<uint8_t>(i)};
  }
  const fs::path dir = fs::path(VELTRIN_TEST_OUTPUT_DIR) / "png_zlib";
  fs::create_directories(dir);
  const fs::path path = dir / "picture.png";
  std::string error;
  ASSERT_TRUE(platform::write_indexed_png(path.string(), pixels.data(), kWidth,
                                          kHeight, palette, 16, &error))
      << error;

  const std::vector<Chunk> chunks = ReadChunks(path);
  ASSERT_EQ(chunks.size(), 4u);
  EXPECT_EQ(chunks[0].type, "IHDR");
  EXPECT_EQ(chunks[1].type, "PLTE");
  EXPECT_EQ(chunks[2].type, "IDAT");
  EXPECT_EQ(chunks[3].type, "IEND");
  const std::vector<uint8_t>& header = chunks[0].data;
  ASSERT_EQ(header.size(), 13u);
  EXPECT_EQ(U32(&header[0]), uint32_t{kWidth});
  EXPECT_EQ(U32(&header[4]), uint32_t{kHeight});
  // Depth 8, colour type 3 (palette), default compression and filters,
  // no interlace.
  EXPECT_EQ(std::vector<uint8_t>(header.begin() + 8, header.end()),
            (std::vector<uint8_t>{8, 3, 0, 0, 0}));
  ASSERT_EQ(chunks[1].data.size(), 48u);
  for (int i = 0; i < 16; ++i) {
    EXPECT_EQ((platform::Rgb{chunks[1].data[i * 3], chunks[1].data[i * 3 + 1],
                             chunks[1].data[i * 3 + 2]}),
              palette[i]);
  }
  std::vector<uint8_t> rows((kWidth + 1) * kHeight);
  uLongf size = static_cast<uLongf>(rows.size());
  ASSERT_EQ(uncompress(rows.data(), &size, chunks[2].data.data(),
                       static_cast<uLong>(chunks[2].data.size())),
            Z_OK);
  ASSERT_EQ(size, rows.size());
  for (int row = 0; row < kHeight; ++row) {
    EXPECT_EQ(rows[row * (kWidth + 1)], 0) << "filter of row " << row;
    EXPECT_TRUE(std::equal(pixels.begin() + row * kWidth, pixels.begin() + (row + 1) * kWidth,
                           rows.begin() + row * (kWidth + 1) + 1))
        << "row " << row;
  }
}

TEST(PngOnZlib, RefusalsNameTheFileAndLeaveNothing) {
  const uint8_t pixels[4] = {0, 1, 2, 16};
  const platform::Rgb palette[16] = {};
  const fs::path dir = fs::path(VELTRIN_TEST_OUTPUT_DIR) / "png_zlib";
  fs::create_directories(dir);
  struct Case {
    fs::path path;
    int palette_size;
    std::string reason;
  } cases[] = {
      {dir / "outside.png", 16, "pixel outside the palette"},
      {dir / "no-palette.png", 0, "bad image size or palette"},
      {dir / "missing" / "folder.png", 17, "No such file or directory"},
  };
  for (const Case& c : cases) {
    std::string error;
    EXPECT_FALSE(platform::write_indexed_png(c.path.string(), pixels, 2, 2,
                                             palette, c.palette_size, &error));
    EXPECT_EQ(error, "cannot write " + c.path.string() + ": " + c.reason);
    EXPECT_FALSE(fs::exists(c.path));
  }
}

}  // namespace
