// Drawing primitives in y-up coordinates: each turns y into the raster's
// top-down row with the current viewport's flip height.
#include "screen/screen.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "platform/platform.h"

namespace {

// The raster row of a y-up coordinate in the current viewport.
int Row(int y) { return ViewportHeight - y; }

constexpr size_t kTextLimit = 255;

}  // namespace

void ScreenReset() { ViewportHeight = 0; }

int16_t ScreenOpen() {
  platform::Raster& gfx = platform::gfx();
  if (platform::graphics_attach_driver() < 0) return 0;
  platform::graphics_enter();
  if (platform::graphics_status() != platform::kGraphicsOk) return 0;
  gfx.set_palette_entry(3, 240, 240, 230);
  ViewportHeight = SCREEN_HEIGHT;
  return 1;
}

void ScreenPaintDesktop() {
  platform::Raster& gfx = platform::gfx();
  gfx.set_background(0);
  gfx.clear_screen();
  DrawBar(0, 0, SCREEN_WIDTH, SCREEN_HEIGHT, 1);
}

void ScreenWaitRetrace() { platform::wait_retrace(); }

void ScreenSetViewport(int16_t x, int16_t y, int16_t w, int16_t h) {
  platform::gfx().set_viewport(x, SCREEN_HEIGHT - y - h, x + w,
                               SCREEN_HEIGHT - y, true);
  ViewportHeight = h;
}

void ScreenFullViewport() {
  platform::Raster& gfx = platform::gfx();
  gfx.set_viewport(0, 0, gfx.max_column(), gfx.max_row(), true);
  ViewportHeight = SCREEN_HEIGHT;
}

void DrawBar(int16_t x, int16_t y, int16_t w, int16_t h, int16_t colour) {
  platform::Raster& gfx = platform::gfx();
  gfx.set_fill_colour(colour);
  gfx.fill_rect(x, Row(y + h), x + w, Row(y));
}

void DrawFrame(int16_t x, int16_t y, int16_t w, int16_t h, int16_t colour) {
  const int16_t right = static_cast<int16_t>(x + w);
  const int16_t top = static_cast<int16_t>(y + h);
  DrawLine(x, y, right, y, colour);
  DrawLine(right, y, right, top, colour);
  DrawLine(right, top, x, top, colour);
  DrawLine(x, top, x, y, colour);
}

void DrawLine(int16_t x1, int16_t y1, int16_t x2, int16_t y2,
              int16_t colour) {
  platform::Raster& gfx = platform::gfx();
  gfx.set_colour(colour);
  gfx.line(x1, Row(y1), x2, Row(y2));
}

void DrawText(int16_t x, int16_t y, int16_t colour, const char* text) {
  platform::Raster& gfx = platform::gfx();
  gfx.set_colour(colour);
  gfx.move_to(x, Row(y));
  gfx.write_text(text);
}

void DrawTextF(int16_t x, int16_t y, int16_t colour, const char* format,
               ...) {
  if (std::strlen(format) > kTextLimit) return;
  char text[kTextLimit + 1];
  va_list args;
  va_start(args, format);
  // The format is always one of the program's own literals (checked by the
  // format attribute at every call); the result is cut to 255 characters.
  const int written = std::vsnprintf(text, sizeof text, format, args);
  va_end(args);
  if (written < 0) return;
  DrawText(x, y, colour, text);
}

void DrawDisc(int16_t x, int16_t y, int16_t radius, int16_t colour) {
  platform::Raster& gfx = platform::gfx();
  gfx.set_colour(colour);
  gfx.set_fill_colour(colour);
  gfx.fill_disc(x, Row(y), radius);
}

void DrawDragBox(int16_t x1, int16_t y1, int16_t x2, int16_t y2,
                 int16_t colour) {
  platform::Raster& gfx = platform::gfx();
  gfx.set_write_mode(platform::WriteMode::kXor);
  gfx.set_line_style(platform::LineStyle::kDotted);
  gfx.set_colour(colour);
  // Corners may come in either order; the raster wants them ordered.
  const int top = Row(y1 > y2 ? y1 : y2);
  const int bottom = Row(y1 > y2 ? y2 : y1);
  gfx.outline_rect(x1 < x2 ? x1 : x2, top, x1 < x2 ? x2 : x1, bottom);
  gfx.set_write_mode(platform::WriteMode::kCopy);
  gfx.set_line_style(platform::LineStyle::kSolid);
}
