// The baseline of the Windows figures: the least Win32 program that opens a
// window, a 640 x 480 client area painted the icon bar's cream (so the
// first-frame probe waits for the same colour as for the desktop), repainted
// whole once a second by a timer, as a clock that repaints everything would.
// Built by bench/win32_figures.sh with MinGW in the same run; never part of
// the program. A console program, so that wine turns the figures' SIGINT
// into a Ctrl+C, which ends it.
#include <windows.h>

namespace {

LRESULT CALLBACK Handle(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  switch (message) {
    case WM_PAINT: {
      PAINTSTRUCT paint;
      HDC dc = BeginPaint(window, &paint);
      RECT all;
      GetClientRect(window, &all);
      HBRUSH cream = CreateSolidBrush(RGB(0xF0, 0xF0, 0xE6));
      FillRect(dc, &all, cream);
      DeleteObject(cream);
      EndPaint(window, &paint);
      return 0;
    }
    case WM_TIMER:
      InvalidateRect(window, nullptr, FALSE);
      return 0;
    case WM_DESTROY:
      PostQuitMessage(0);
      return 0;
    default:
      return DefWindowProcW(window, message, wparam, lparam);
  }
}

}  // namespace

int wmain() {
  HINSTANCE instance = GetModuleHandleW(nullptr);
  WNDCLASSW kind{};
  kind.lpfnWndProc = Handle;
  kind.hInstance = instance;
  kind.hCursor = LoadCursorW(nullptr, MAKEINTRESOURCEW(32512));
  kind.lpszClassName = L"VeltrinBaseline";
  if (RegisterClassW(&kind) == 0) return 1;
  const DWORD style = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX;
  RECT frame{0, 0, 640, 480};
  AdjustWindowRect(&frame, style, FALSE);
  HWND window = CreateWindowW(L"VeltrinBaseline", L"Veltrin baseline", style, CW_USEDEFAULT,
                              CW_USEDEFAULT, frame.right - frame.left, frame.bottom - frame.top,
                              nullptr, nullptr, instance, nullptr);
  if (window == nullptr) return 1;
  ShowWindow(window, SW_SHOWNORMAL);
  UpdateWindow(window);
  SetTimer(window, 1, 1000, nullptr);
  MSG message;
  while (GetMessageW(&message, nullptr, 0, 0) > 0) {
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }
  return static_cast<int>(message.wParam);
}
