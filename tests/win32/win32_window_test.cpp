// The Win32 window in physical pixels: its frame is the one of its
// monitor's DPI, and when the window comes to a monitor of another DPI
// (WM_DPICHANGED, sent here as the system sends it) it takes the place the
// system suggests with the frame of the new DPI around a whole-scale
// picture. Runs in the wine harness's X display.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>

#include "hosts/win32/win32_backend.h"

namespace {

SIZE Outer(const RECT& r) { return SIZE{r.right - r.left, r.bottom - r.top}; }

SIZE FrameAt(int width, int height, UINT dpi) {
  RECT frame{0, 0, width, height};
  AdjustWindowRectExForDpi(&frame, WS_OVERLAPPEDWINDOW, FALSE, 0, dpi);
  return Outer(frame);
}

TEST(Win32Window, FrameFollowsTheDpiAroundAWholeScalePicture) {
  platform::DisplayRequest request;
  request.scale = 1;
  platform::Win32Backend backend(request);
  ASSERT_TRUE(backend.open_display());
  const HWND window = backend.window();
  const UINT dpi = GetDpiForWindow(window);
  RECT client{}, outer{};
  GetClientRect(window, &client);
  GetWindowRect(window, &outer);
  EXPECT_EQ(client.right - client.left, 640);
  EXPECT_EQ(client.bottom - client.top, 480);
  EXPECT_EQ(Outer(outer).cx, FrameAt(640, 480, dpi).cx);
  EXPECT_EQ(Outer(outer).cy, FrameAt(640, 480, dpi).cy);

  // To a monitor of 150 %: the scale nearest its old size there (2) does
  // not fit this display with its frame, so the picture stays at 1; the
  // window takes the suggested place and the new DPI's frame.
  for (const UINT next : {144u, 96u}) {
    SCOPED_TRACE(next);
    RECT suggested = outer;
    OffsetRect(&suggested, 10, 20);
    SendMessageW(window, WM_DPICHANGED, MAKEWPARAM(next, next),
                 reinterpret_cast<LPARAM>(&suggested));
    GetWindowRect(window, &outer);
    EXPECT_EQ(outer.left, suggested.left);
    EXPECT_EQ(outer.top, suggested.top);
    EXPECT_EQ(Outer(outer).cx, FrameAt(640, 480, next).cx);
    EXPECT_EQ(Outer(outer).cy, FrameAt(640, 480, next).cy);
  }
  wchar_t title[64] = {};
  GetWindowTextW(window, title, 64);
  EXPECT_EQ(std::wstring(title), L"Veltrin");
  backend.close_display();
}

}  // namespace
