// The y-up screen: a 640 x 480 screen of 16 colour indices with its origin
// at the bottom-left corner, the current viewport and its flip height, and
// the drawing primitives every other part of the desktop draws with.
#pragma once

#include <cstdint>

inline constexpr int16_t SCREEN_WIDTH = 640;
inline constexpr int16_t SCREEN_HEIGHT = 480;
// The icon bar along the bottom of the screen: no window reaches below it.
inline constexpr int16_t ICON_BAR_HEIGHT = 50;

// The height used to flip y in the current viewport: 0 before ScreenOpen,
// 480 on the full screen, h after ScreenSetViewport(x, y, w, h).
extern int16_t& ViewportHeight;  // part of the desktop state

// 1 on success, 0 when the display cannot be opened.
int16_t ScreenOpen();
void ScreenPaintDesktop();
void ScreenWaitRetrace();
void ScreenSetViewport(int16_t x, int16_t y, int16_t w, int16_t h);
void ScreenFullViewport();

void DrawBar(int16_t x, int16_t y, int16_t w, int16_t h, int16_t colour);
void DrawFrame(int16_t x, int16_t y, int16_t w, int16_t h, int16_t colour);
void DrawLine(int16_t x1, int16_t y1, int16_t x2, int16_t y2, int16_t colour);
void DrawText(int16_t x, int16_t y, int16_t colour, const char* text);
void DrawTextF(int16_t x, int16_t y, int16_t colour, const char* format, ...)
    __attribute__((format(printf, 4, 5)));
void DrawDisc(int16_t x, int16_t y, int16_t radius, int16_t colour);
void DrawDragBox(int16_t x1, int16_t y1, int16_t x2, int16_t y2,
                 int16_t colour);

// Back to the load state (ViewportHeight 0), for tests.
void ScreenReset();
