// What the SDL backend does to show a frame: colour indices into ARGB
// pixels (the whole screen, and the status line's rows that a pointer move
// changes) against copying the converted bytes; a texture upload of the
// whole frame against the changed rows; and the backend's own presentation
// of the changed rows and of the whole screen. The file's name sorts it
// last in the table: once a backend exists, its watcher thread takes SIGINT
// (for the program it expects to end), so Ctrl+C no longer stops the run.
#include <benchmark/benchmark.h>

#include <SDL.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "platform/platform.h"
#include "platform/raster.h"
#include "hosts/sdl/sdl_backend.h"
#include "hosts/kit/frame.h"

namespace {

using platform::kScreenColumns;
using platform::kScreenRows;

constexpr int kPixels = kScreenColumns * kScreenRows;
constexpr size_t kFrameBytes = size_t{kPixels} * sizeof(uint32_t);
// The status line: y 470..480 up, display rows 0..10.
constexpr int kStatusFirstRow = 0;
constexpr int kStatusLastRow = 10;
constexpr int kStatusRows = kStatusLastRow - kStatusFirstRow + 1;

// A desktop-like picture: every index in use, changing along each row.
std::vector<uint8_t> Picture() {
  std::vector<uint8_t> pixels(kPixels);
  for (int i = 0; i < kPixels; ++i) {
    pixels[i] = static_cast<uint8_t>((i / 3 + i / kScreenColumns) & 0x0F);
  }
  return pixels;
}

platform::FrameColours Colours() {
  platform::FrameColours colours;
  platform::make_frame_colours(platform::kDefaultPalette, &colours);
  return colours;
}

void ConvertBench(benchmark::State& state, platform::FrameConverter converter,
                  int first, int last) {
  const std::vector<uint8_t> picture = Picture();
  const platform::FrameColours colours = Colours();
  std::vector<uint32_t> frame(kPixels);
  for (auto _ : state) {
    platform::convert_rows(picture.data(), colours, frame.data(), first, last,
                           converter);
    benchmark::DoNotOptimize(frame.data());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(state.iterations() * (last - first + 1) *
                          kScreenColumns * int64_t{sizeof(uint32_t)});
}

void BM_FrameConvertFullScreen(benchmark::State& s) {
  ConvertBench(s, platform::FrameConverter::kBest, 0, kScreenRows - 1);
}
void BM_FrameConvertFullScreenPortable(benchmark::State& s) {
  ConvertBench(s, platform::FrameConverter::kPortable, 0, kScreenRows - 1);
}
BENCHMARK(BM_FrameConvertFullScreen);
BENCHMARK(BM_FrameConvertFullScreenPortable);

// The limit: copying the converted frame's bytes. The copy lands 64 bytes
// past a page offset of its source: two buffers at the same page offset
// make the C library's block copy of a few pages several times slower on
// some processors, which would flatter whatever is compared with it.
constexpr size_t kCopySkew = 64 / sizeof(uint32_t);

void MemcpyBench(benchmark::State& state, size_t bytes) {
  std::vector<uint32_t> from(kPixels, 0xFF0000AAu), to(kPixels + kCopySkew);
  for (auto _ : state) {
    std::memcpy(to.data() + kCopySkew, from.data(), bytes);
    benchmark::DoNotOptimize(to.data());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(bytes));
}
void BM_MemcpyConvertedFrame(benchmark::State& s) { MemcpyBench(s, kFrameBytes); }
BENCHMARK(BM_MemcpyConvertedFrame);

void BM_FrameConvertStatusRows(benchmark::State& s) {
  ConvertBench(s, platform::FrameConverter::kBest, kStatusFirstRow,
               kStatusLastRow);
}
void BM_MemcpyStatusRows(benchmark::State& s) {
  MemcpyBench(s, size_t{kStatusRows} * kScreenColumns * sizeof(uint32_t));
}
BENCHMARK(BM_FrameConvertStatusRows);
BENCHMARK(BM_MemcpyStatusRows);

// The upload into a streaming texture of SDL's software renderer, the one
// an X server without GL (Xvfb) gets: the whole frame, as presentation
// does now, against the changed rows only.
void UploadBench(benchmark::State& state, int rows) {
  SDL_Surface* target = SDL_CreateRGBSurfaceWithFormat(
      0, kScreenColumns, kScreenRows, 32, SDL_PIXELFORMAT_ARGB8888);
  SDL_Renderer* renderer =
      target != nullptr ? SDL_CreateSoftwareRenderer(target) : nullptr;
  SDL_Texture* texture =
      renderer != nullptr
          ? SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888,
                              SDL_TEXTUREACCESS_STREAMING, kScreenColumns,
                              kScreenRows)
          : nullptr;
  if (texture == nullptr) {
    state.SkipWithError(SDL_GetError());
  } else {
    std::vector<uint32_t> frame(kPixels, 0xFF0000AAu);
    const SDL_Rect area{0, 0, kScreenColumns, rows};
    for (auto _ : state) {
      SDL_UpdateTexture(texture, &area, frame.data(),
                        kScreenColumns * static_cast<int>(sizeof(uint32_t)));
      benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * rows * kScreenColumns *
                            int64_t{sizeof(uint32_t)});
  }
  if (texture != nullptr) SDL_DestroyTexture(texture);
  if (renderer != nullptr) SDL_DestroyRenderer(renderer);
  if (target != nullptr) SDL_FreeSurface(target);
}
void BM_SdlUploadFullFrame(benchmark::State& s) { UploadBench(s, kScreenRows); }
void BM_SdlUploadStatusRows(benchmark::State& s) { UploadBench(s, kStatusRows); }
BENCHMARK(BM_SdlUploadFullFrame);
BENCHMARK(BM_SdlUploadStatusRows);

// The backend's presentation, on SDL's dummy video driver so that what is
// timed is this program's work (conversion, pointer, scaling into the
// window's surface) and not a window system's. A frame is shown at most
// once a refresh, so each iteration lets the frame come untimed and times
// only the poll that presents. rows: the rows repainted before it.
void PresentBench(benchmark::State& state, int rows) {
  using Clock = std::chrono::steady_clock;
  setenv("SDL_VIDEODRIVER", "dummy", 1);
  auto backend = std::make_unique<platform::SdlBackend>();
  platform::install(backend.get());
  platform::Raster& screen = platform::gfx();
  platform::graphics_enter();
  if (!platform::in_graphics()) {
    state.SkipWithError(SDL_GetError());
  } else {
    platform::mouse_reset();
    platform::mouse_show();  // the pointer is drawn over every frame
    backend->read_mouse();   // as the program does before it draws
    backend->wait_retrace();
    backend->key_waiting();  // the first, whole frame
    int colour = 0;
    for (auto _ : state) {
      screen.set_fill_colour(colour = (colour + 1) & 15);
      screen.fill_rect(0, 0, kScreenColumns - 1, rows - 1);
      backend->wait_retrace();
      const Clock::time_point start = Clock::now();
      backend->key_waiting();
      state.SetIterationTime(
          std::chrono::duration<double>(Clock::now() - start).count());
    }
    if (backend->present_count() < static_cast<uint64_t>(state.iterations())) {
      state.SkipWithError("a poll did not present");
    }
    platform::graphics_leave();
  }
  platform::install(nullptr);
}
void BM_SdlBackendPresentStatusRows(benchmark::State& s) {
  PresentBench(s, kStatusRows);
}
void BM_SdlBackendPresentFullScreen(benchmark::State& s) {
  PresentBench(s, kScreenRows);
}
// A fixed count: every iteration waits a whole refresh (about 17 ms).
BENCHMARK(BM_SdlBackendPresentStatusRows)->UseManualTime()->Iterations(30);
BENCHMARK(BM_SdlBackendPresentFullScreen)->UseManualTime()->Iterations(30);

}  // namespace
