// Writes an 8-bit colour-indexed PNG through libpng. libpng reports errors
// by longjmp, so the part that calls it keeps only plain locals.
#include "hosts/kit/png.h"

#include <png.h>

#include <csetjmp>
#include <cstdio>
#include <cstring>

namespace platform {

namespace {

struct PngFailure {
  char message[160];
  std::jmp_buf jump;
};

[[noreturn]] void OnPngError(png_structp png, png_const_charp message) {
  auto* failure = static_cast<PngFailure*>(png_get_error_ptr(png));
  std::snprintf(failure->message, sizeof failure->message, "%s",
                message != nullptr ? message : "PNG error");
  std::longjmp(failure->jump, 1);
}

void on_png_warning(png_structp, png_const_charp) {}

// Writes the image to an open file; false with failure->message set.
bool write_png(std::FILE* file, const uint8_t* pixels, int width, int height,
              const Rgb* palette, int palette_size, PngFailure* failure) {
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, failure,
                                            OnPngError, on_png_warning);
  if (png == nullptr) {
    std::snprintf(failure->message, sizeof failure->message, "out of memory");
    return false;
  }
  png_infop info = png_create_info_struct(png);
  if (info == nullptr) {
    png_destroy_write_struct(&png, nullptr);
    std::snprintf(failure->message, sizeof failure->message, "out of memory");
    return false;
  }
  if (setjmp(failure->jump) != 0) {
    png_destroy_write_struct(&png, &info);
    return false;
  }
  png_init_io(png, file);
  png_set_IHDR(png, info, static_cast<png_uint_32>(width),
               static_cast<png_uint_32>(height), 8, PNG_COLOR_TYPE_PALETTE,
               PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  png_color colours[PNG_MAX_PALETTE_LENGTH];
  for (int i = 0; i < palette_size; ++i) {
    colours[i].red = palette[i].r;
    colours[i].green = palette[i].g;
    colours[i].blue = palette[i].b;
  }
  png_set_PLTE(png, info, colours, palette_size);
  png_write_info(png, info);
  for (int row = 0; row < height; ++row) {
    png_write_row(png, pixels + static_cast<size_t>(row) * width);
  }
  png_write_end(png, info);
  png_destroy_write_struct(&png, &info);
  return true;
}

}  // namespace

bool encode_indexed_png(std::FILE* file, const uint8_t* pixels, int width,
                        int height, const Rgb* palette, int palette_size,
                        std::string* reason) {
  PngFailure failure{};
  if (write_png(file, pixels, width, height, palette, palette_size, &failure)) {
    return true;
  }
  *reason = failure.message;
  return false;
}

}  // namespace platform
