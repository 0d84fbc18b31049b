// Drawing primitives against the machine's limits (memset, single-pixel
// writes, memcpy) and against what a user of SDL would write.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "hosts/headless/headless_backend.h"
#include "platform/platform.h"
#include "screen/screen.h"
#include "shell/desktop.h"

#ifdef VELTRIN_BENCH_WITH_SDL
#include <SDL.h>
#endif

namespace {

constexpr int kPixels = platform::kScreenColumns * platform::kScreenRows;

// A desktop state with the screen open on the headless backend.
struct OpenScreen {
  platform::HeadlessBackend backend;
  OpenScreen() {
    ResetDesktopState();
    platform::install(&backend);
    ScreenOpen();
  }
  ~OpenScreen() {
    ResetDesktopState();
    platform::install(nullptr);
  }
};

void BM_DrawBarFullScreen(benchmark::State& state) {
  OpenScreen screen;
  int16_t colour = 0;
  for (auto _ : state) {
    DrawBar(0, 0, 640, 480, colour);
    colour = static_cast<int16_t>((colour + 1) & 15);
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(state.iterations() * kPixels);
}
BENCHMARK(BM_DrawBarFullScreen);

void BM_MemsetFullScreen(benchmark::State& state) {
  std::vector<uint8_t> pixels(kPixels);
  int colour = 0;
  for (auto _ : state) {
    std::memset(pixels.data(), colour, pixels.size());
    colour = (colour + 1) & 15;
    benchmark::DoNotOptimize(pixels.data());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(state.iterations() * kPixels);
}
BENCHMARK(BM_MemsetFullScreen);

#ifdef VELTRIN_BENCH_WITH_SDL
void BM_SdlFillRectFullScreen(benchmark::State& state) {
  SDL_Surface* surface =
      SDL_CreateRGBSurfaceWithFormat(0, 640, 480, 8, SDL_PIXELFORMAT_INDEX8);
  Uint32 colour = 0;
  for (auto _ : state) {
    SDL_FillRect(surface, nullptr, colour);
    colour = (colour + 1) & 15;
    benchmark::ClobberMemory();
  }
  SDL_FreeSurface(surface);
  state.SetBytesProcessed(state.iterations() * kPixels);
}
BENCHMARK(BM_SdlFillRectFullScreen);
#endif

// Lines, per pixel drawn.
void LineBench(benchmark::State& state, int16_t x1, int16_t y1, int16_t x2,
               int16_t y2, int pixels) {
  OpenScreen screen;
  int16_t colour = 0;
  for (auto _ : state) {
    DrawLine(x1, y1, x2, y2, colour);
    colour = static_cast<int16_t>((colour + 1) & 15);
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * pixels);
}
void BM_DrawLineHorizontal(benchmark::State& s) { LineBench(s, 0, 240, 639, 240, 640); }
void BM_DrawLineVertical(benchmark::State& s) { LineBench(s, 320, 1, 320, 480, 480); }
void BM_DrawLineDiagonal(benchmark::State& s) { LineBench(s, 0, 1, 479, 480, 480); }
BENCHMARK(BM_DrawLineHorizontal);
BENCHMARK(BM_DrawLineVertical);
BENCHMARK(BM_DrawLineDiagonal);

// The limit for a line: a loop of single-pixel writes along the same path.
void BM_PixelLoopDiagonal(benchmark::State& state) {
  std::vector<uint8_t> pixels(kPixels);
  uint8_t colour = 0;
  for (auto _ : state) {
    for (int i = 0; i < 480; ++i) pixels[i * 640 + i] = colour;
    colour = static_cast<uint8_t>((colour + 1) & 15);
    benchmark::DoNotOptimize(pixels.data());
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * 480);
}
BENCHMARK(BM_PixelLoopDiagonal);

void BM_DrawText80(benchmark::State& state) {
  OpenScreen screen;
  const char line[] =
      "The quick brown fox jumps over the lazy dog 0123456789 !\"#$%&'()*+,-./:;<=>?@[\\]";
  static_assert(sizeof line - 1 == 80);
  for (auto _ : state) {
    DrawText(0, 300, 15, line);
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * 80);
}
BENCHMARK(BM_DrawText80);

// Saving and restoring the calculator face's block (113 x 191).
constexpr int kFaceColumns = 113;
constexpr int kFaceRows = 191;

void BM_SaveRestoreFace(benchmark::State& state) {
  OpenScreen screen;
  platform::Raster& gfx = platform::gfx();
  const int left = 264, top = 480 - 137 - 190;
  std::vector<uint8_t> block(gfx.area_size(left, top, left + kFaceColumns - 1,
                                           top + kFaceRows - 1));
  for (auto _ : state) {
    gfx.save_area(left, top, left + kFaceColumns - 1, top + kFaceRows - 1,
                  block.data(), block.size());
    gfx.restore_area(left + 7, top + 3, block.data(), platform::WriteMode::kCopy);
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * kFaceColumns * kFaceRows);
}
BENCHMARK(BM_SaveRestoreFace);

void BM_MemcpyFace(benchmark::State& state) {
  std::vector<uint8_t> screen(kPixels), block(kFaceColumns * kFaceRows);
  for (auto _ : state) {
    for (int r = 0; r < kFaceRows; ++r) {
      std::memcpy(&block[r * kFaceColumns], &screen[(r + 100) * 640 + 264], kFaceColumns);
    }
    for (int r = 0; r < kFaceRows; ++r) {
      std::memcpy(&screen[(r + 103) * 640 + 271], &block[r * kFaceColumns], kFaceColumns);
    }
    benchmark::DoNotOptimize(screen.data());
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * kFaceColumns * kFaceRows);
}
BENCHMARK(BM_MemcpyFace);

#ifdef VELTRIN_BENCH_WITH_SDL
void BM_SdlBlitFace(benchmark::State& state) {
  SDL_Surface* screen =
      SDL_CreateRGBSurfaceWithFormat(0, 640, 480, 8, SDL_PIXELFORMAT_INDEX8);
  SDL_Surface* block = SDL_CreateRGBSurfaceWithFormat(
      0, kFaceColumns, kFaceRows, 8, SDL_PIXELFORMAT_INDEX8);
  // Same palette on both, so the blit is a plain copy as a user would set it up.
  SDL_SetSurfacePalette(block, screen->format->palette);
  SDL_Rect from{264, 100, kFaceColumns, kFaceRows};
  for (auto _ : state) {
    SDL_Rect to{0, 0, kFaceColumns, kFaceRows};
    SDL_BlitSurface(screen, &from, block, &to);
    SDL_Rect back{271, 103, kFaceColumns, kFaceRows};
    SDL_BlitSurface(block, nullptr, screen, &back);
    benchmark::ClobberMemory();
  }
  SDL_FreeSurface(block);
  SDL_FreeSurface(screen);
  state.SetItemsProcessed(state.iterations() * kFaceColumns * kFaceRows);
}
BENCHMARK(BM_SdlBlitFace);
#endif

}  // namespace
