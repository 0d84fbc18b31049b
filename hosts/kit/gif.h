// An animated GIF of a session, written with giflib: the 16-colour palette
// as the colour table, one frame whenever the picture changed, each frame
// only the rectangle that changed, each shown until the next change. The
// file is written whole or not at all.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "hosts/kit/file_commit.h"
#include "platform/raster.h"

struct GifFileType;

namespace platform {

class GifWriter {
 public:
  // Pictures closer together than this are one frame (the later picture
  // at the earlier time): a GIF shows nothing for less than 20 ms, and
  // viewers stretch shorter delays to 100 ms.
  static constexpr uint64_t kShortestFrameMs = 20;

  explicit GifWriter(std::string path);
  ~GifWriter();
  GifWriter(const GifWriter&) = delete;
  GifWriter& operator=(const GifWriter&) = delete;

  // Offers the picture as it is at time_ms (never decreasing):
  // kScreenRows x kScreenColumns colour indices, top row first. A picture
  // equal to the one shown makes no frame. False once writing has failed.
  bool picture(const uint8_t* pixels, const Rgb* palette, uint64_t time_ms);
  // Writes the last frame, shown until end_ms (at least kShortestFrameMs),
  // and gives the file its name. False with *error set on any failure, and
  // then no file is left.
  bool finish(uint64_t end_ms, std::string* error);

  // Frames written so far.
  uint64_t frames() const { return frames_; }

 private:
  bool start(const Rgb* palette);
  bool write_pending(uint64_t until_ms);
  bool fail(const std::string& what);

  std::string path_;
  PendingFile file_;
  GifFileType* gif_ = nullptr;
  std::string error_;
  bool failed_ = false;
  Rgb global_[kPaletteSize] = {};
  // The picture the written frames add up to, and its palette.
  std::vector<uint8_t> shown_;
  Rgb shown_palette_[kPaletteSize] = {};
  // The latest picture, not yet written: its delay is known only once the
  // next picture comes.
  std::vector<uint8_t> pending_;
  Rgb pending_palette_[kPaletteSize] = {};
  uint64_t pending_ms_ = 0;
  bool has_pending_ = false;
  uint64_t frames_ = 0;
};

}  // namespace platform
