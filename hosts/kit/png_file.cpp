// What both PNG encoders share: the image check and the whole-or-nothing
// write to a named file. Each encoder (libpng, or zlib alone) gives only
// encode_indexed_png.
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "hosts/kit/file_commit.h"
#include "hosts/kit/png.h"

namespace platform {
namespace {

// Why the image cannot be written, or null: every pixel must name one of
// at most 256 palette entries, or the file is not a valid PNG.
const char* png_image_problem(const uint8_t* pixels, int width, int height,
                              int palette_size) {
  if (width <= 0 || height <= 0 || palette_size <= 0 || palette_size > 256) {
    return "bad image size or palette";
  }
  const size_t count = static_cast<size_t>(width) * height;
  for (size_t i = 0; i < count; ++i) {
    if (pixels[i] >= palette_size) return "pixel outside the palette";
  }
  return nullptr;
}

}  // namespace

bool write_indexed_png_to(std::FILE* file, const uint8_t* pixels, int width,
                          int height, const Rgb* palette, int palette_size,
                          std::string* error) {
  std::string reason;
  if (const char* problem = png_image_problem(pixels, width, height, palette_size)) {
    reason = problem;
  } else if (encode_indexed_png(file, pixels, width, height, palette,
                                palette_size, &reason)) {
    return true;
  }
  if (error != nullptr) *error = reason;
  return false;
}

bool write_indexed_png(const std::string& path, const uint8_t* pixels,
                       int width, int height, const Rgb* palette,
                       int palette_size, std::string* error) {
  const auto fail = [&](const std::string& reason) {
    if (error != nullptr) *error = "cannot write " + path + ": " + reason;
    return false;
  };
  // Checked before the file exists, so a bad image leaves no file.
  if (const char* problem = png_image_problem(pixels, width, height, palette_size)) {
    return fail(problem);
  }
  PendingFile pending(path);
  if (!pending.open(error)) return false;
  std::string problem;
  if (!encode_indexed_png(pending.file(), pixels, width, height, palette,
                          palette_size, &problem)) {
    return fail(problem);
  }
  return pending.commit(true, nullptr, error);
}

}  // namespace platform
