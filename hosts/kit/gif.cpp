// The GIF writer. giflib does the encoding; this file decides what goes in:
// frames as sub-images over the previous picture (left in place, so no
// transparency and no 17th colour is needed), delays in hundredths of a
// second from the pictures' times, and a loop forever.
#include "hosts/kit/gif.h"

#include <gif_lib.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

namespace platform {
namespace {

constexpr size_t kPicture = size_t{kScreenRows} * kScreenColumns;
// The GIF delay field: hundredths of a second, 16 bits.
constexpr uint64_t kLongestDelay = 65535;

bool same_palette(const Rgb* a, const Rgb* b) {
  for (int i = 0; i < kPaletteSize; ++i) {
    if (!(a[i] == b[i])) return false;
  }
  return true;
}

ColorMapObject* make_map(const Rgb* palette) {
  GifColorType colours[kPaletteSize];
  for (int i = 0; i < kPaletteSize; ++i) {
    colours[i].Red = palette[i].r;
    colours[i].Green = palette[i].g;
    colours[i].Blue = palette[i].b;
  }
  return GifMakeMapObject(kPaletteSize, colours);
}

struct Box {
  int left = 0, top = 0, right = -1, bottom = -1;  // inclusive
};

// The smallest rectangle holding every pixel in which a and b differ.
Box difference(const uint8_t* a, const uint8_t* b) {
  Box box;
  box.left = kScreenColumns;
  box.top = kScreenRows;
  for (int row = 0; row < kScreenRows; ++row) {
    const uint8_t* x = a + static_cast<size_t>(row) * kScreenColumns;
    const uint8_t* y = b + static_cast<size_t>(row) * kScreenColumns;
    if (std::memcmp(x, y, kScreenColumns) == 0) continue;
    int first = 0;
    while (x[first] == y[first]) ++first;
    int last = kScreenColumns - 1;
    while (x[last] == y[last]) --last;
    box.top = std::min(box.top, row);
    box.bottom = row;
    box.left = std::min(box.left, first);
    box.right = std::max(box.right, last);
  }
  return box;
}

}  // namespace

GifWriter::GifWriter(std::string path)
    : path_(path), file_(std::move(path)), shown_(kPicture),
      pending_(kPicture) {}

GifWriter::~GifWriter() {
  // Unfinished: close giflib's descriptor; the pending file removes itself.
  if (gif_ != nullptr) EGifCloseFile(gif_, nullptr);
}

bool GifWriter::fail(const std::string& what) {
  if (!failed_) error_ = what;
  failed_ = true;
  return false;
}

bool GifWriter::picture(const uint8_t* pixels, const Rgb* palette,
                        uint64_t time_ms) {
  if (failed_) return false;
  const uint8_t* latest =
      has_pending_ ? pending_.data() : frames_ > 0 ? shown_.data() : nullptr;
  const Rgb* latest_palette = has_pending_ ? pending_palette_ : shown_palette_;
  if (latest != nullptr && std::memcmp(latest, pixels, kPicture) == 0 &&
      same_palette(latest_palette, palette)) {
    return true;  // nothing to see
  }
  if (has_pending_ && time_ms < pending_ms_ + kShortestFrameMs) {
    // Too soon after the pending picture to be a frame of its own.
    std::memcpy(pending_.data(), pixels, kPicture);
    std::memcpy(pending_palette_, palette, sizeof pending_palette_);
    return true;
  }
  if (has_pending_ && !write_pending(time_ms)) return false;
  std::memcpy(pending_.data(), pixels, kPicture);
  std::memcpy(pending_palette_, palette, sizeof pending_palette_);
  pending_ms_ = time_ms;
  has_pending_ = true;
  return true;
}

bool GifWriter::start(const Rgb* palette) {
  std::string error;
  if (!file_.open(&error)) return fail(error);
  const std::string where = "cannot write " + path_ + ": ";
  // giflib closes the descriptor it is given; the pending file keeps its
  // own, which it flushes to disk and renames once the GIF is complete.
  const int descriptor = dup(fileno(file_.file()));
  if (descriptor < 0) return fail(where + std::strerror(errno));
  int code = 0;
  gif_ = EGifOpenFileHandle(descriptor, &code);
  if (gif_ == nullptr) {
    close(descriptor);
    return fail(where + GifErrorString(code));
  }
  EGifSetGifVersion(gif_, true);
  std::memcpy(global_, palette, sizeof global_);
  ColorMapObject* map = make_map(palette);
  const int described =
      map != nullptr
          ? EGifPutScreenDesc(gif_, kScreenColumns, kScreenRows, 8, 0, map)
          : GIF_ERROR;
  GifFreeMapObject(map);
  if (described != GIF_OK) return fail(where + GifErrorString(gif_->Error));
  // Loop for ever, as a picture of a session on a page is expected to.
  static const unsigned char kLoop[3] = {1, 0, 0};
  if (EGifPutExtensionLeader(gif_, APPLICATION_EXT_FUNC_CODE) != GIF_OK ||
      EGifPutExtensionBlock(gif_, 11, "NETSCAPE2.0") != GIF_OK ||
      EGifPutExtensionBlock(gif_, 3, kLoop) != GIF_OK ||
      EGifPutExtensionTrailer(gif_) != GIF_OK) {
    return fail(where + GifErrorString(gif_->Error));
  }
  return true;
}

bool GifWriter::write_pending(uint64_t until_ms) {
  if (gif_ == nullptr && !start(pending_palette_)) return false;
  const std::string where = "cannot write " + path_ + ": ";

  // A new palette changes every pixel's colour: the whole picture, with a
  // colour table of its own when it is not the file's.
  const bool whole =
      frames_ == 0 || !same_palette(pending_palette_, shown_palette_);
  Box box{0, 0, kScreenColumns - 1, kScreenRows - 1};
  if (!whole) {
    box = difference(shown_.data(), pending_.data());
    // Changed and changed back within one frame's time: an empty change
    // still holds the time, as one unchanged pixel.
    if (box.right < box.left) box = Box{0, 0, 0, 0};
  }
  const int width = box.right - box.left + 1;
  const int height = box.bottom - box.top + 1;

  GraphicsControlBlock control;
  control.DisposalMode = DISPOSE_DO_NOT;
  control.UserInputFlag = false;
  control.TransparentColor = NO_TRANSPARENT_COLOR;
  // From the times rounded down, so the delays add up to the times.
  const uint64_t delay = until_ms / 10 - pending_ms_ / 10;
  control.DelayTime = static_cast<int>(std::min(delay, kLongestDelay));
  GifByteType extension[4];
  const size_t length = EGifGCBToExtension(&control, extension);
  if (EGifPutExtension(gif_, GRAPHICS_EXT_FUNC_CODE, static_cast<int>(length),
                       extension) != GIF_OK) {
    return fail(where + GifErrorString(gif_->Error));
  }

  ColorMapObject* local = nullptr;
  if (!same_palette(pending_palette_, global_)) {
    local = make_map(pending_palette_);
    if (local == nullptr) return fail(where + GifErrorString(D_GIF_ERR_NOT_ENOUGH_MEM));
  }
  const int described =
      EGifPutImageDesc(gif_, box.left, box.top, width, height, false, local);
  GifFreeMapObject(local);
  if (described != GIF_OK) return fail(where + GifErrorString(gif_->Error));

  GifPixelType line[kScreenColumns];
  for (int row = box.top; row <= box.bottom; ++row) {
    const size_t at = static_cast<size_t>(row) * kScreenColumns + box.left;
    std::memcpy(line, pending_.data() + at, static_cast<size_t>(width));
    if (EGifPutLine(gif_, line, width) != GIF_OK) {
      return fail(where + GifErrorString(gif_->Error));
    }
  }
  std::memcpy(shown_.data(), pending_.data(), kPicture);
  std::memcpy(shown_palette_, pending_palette_, sizeof shown_palette_);
  has_pending_ = false;
  ++frames_;
  return true;
}

bool GifWriter::finish(uint64_t end_ms, std::string* error) {
  if (!failed_ && has_pending_) {
    write_pending(std::max(end_ms, pending_ms_ + kShortestFrameMs));
  }
  if (!failed_ && frames_ == 0) {
    fail("cannot write " + path_ + ": no picture to write");
  }
  if (gif_ != nullptr) {
    int code = 0;
    errno = 0;
    const int closed = EGifCloseFile(gif_, &code);
    // A close fails when the last buffered bytes find no room: the system
    // says why, where giflib says only that the close failed.
    const int reason = errno;
    gif_ = nullptr;
    if (closed != GIF_OK) {
      fail("cannot write " + path_ + ": " +
           (code == E_GIF_ERR_CLOSE_FAILED && reason != 0 ? std::strerror(reason)
                                                          : GifErrorString(code)));
    }
  }
  if (failed_) {
    file_.discard();
    *error = error_;
    return false;
  }
  return file_.commit(true, nullptr, error);
}

}  // namespace platform
