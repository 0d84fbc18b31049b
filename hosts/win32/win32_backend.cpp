// The Win32 backend. The window's messages are taken at the windowed
// host's input polls; a presentation puts the changed rows of colour
// indices into the DIB section (the one copy), and GDI scales just those
// rows into the window. An untouched desktop rests in
// MsgWaitForMultipleObjects.
#include "hosts/win32/win32_backend.h"

#include <mmsystem.h>
#include <windowsx.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>

#include "hosts/kit/console_line.h"
#include "hosts/kit/system_files.h"
#include "hosts/kit/window_size.h"
#include "hosts/win32/win32_keys.h"
#include "platform/platform.h"

namespace platform {
namespace {

constexpr wchar_t kClassName[] = L"VeltrinWindow";
constexpr wchar_t kTitle[] = L"Veltrin";
constexpr DWORD kWindowedStyle = WS_OVERLAPPEDWINDOW;
// The program's icon in its resources (hosts/win32/veltrin.rc.in).
constexpr int kIconId = 1;
constexpr int kDefaultRefreshHz = 60;

// The screen's 16 colours and the pointer's two behind them.
constexpr int kDibColours = kPaletteSize + 2;

// Ctrl+C, Ctrl+Break and the console window closing arrive on a thread of
// their own: it sets the flag and wakes a poll resting in its wait.
std::atomic<bool> g_interrupted{false};
std::atomic<bool> g_finished{false};
HANDLE g_wake = nullptr;

BOOL WINAPI on_console_event(DWORD event) {
  // A second request while the first is unanswered means the program is
  // stuck away from its polls: it ends at once.
  if (g_interrupted.exchange(true)) std::_Exit(130);
  if (g_wake != nullptr) SetEvent(g_wake);
  if (event == CTRL_CLOSE_EVENT || event == CTRL_LOGOFF_EVENT ||
      event == CTRL_SHUTDOWN_EVENT) {
    // The system ends the process when this returns: give the abort path
    // its moment first.
    for (int i = 0; i < 400 && !g_finished.load(); ++i) Sleep(10);
  }
  return TRUE;
}

void report_no_display(const char* what) {
  char line[160];
  std::snprintf(line, sizeof line, "Windows: %s (error %lu)", what,
                static_cast<unsigned long>(GetLastError()));
  tell_user(line);
}

KeyModifiers modifiers_now() {
  const auto down = [](int key) { return (GetKeyState(key) & 0x8000) != 0; };
  Win32KeyState state;
  state.shift = down(VK_SHIFT);
  state.left_ctrl = down(VK_LCONTROL);
  state.right_ctrl = down(VK_RCONTROL);
  state.left_alt = down(VK_LMENU);
  state.right_alt = down(VK_RMENU);
  state.num_lock = (GetKeyState(VK_NUMLOCK) & 1) != 0;
  return win32_key_modifiers(state);
}

}  // namespace

Win32Backend::Win32Backend(const DisplayRequest& request, KeptSettings kept)
    : WindowedHost(std::move(kept)), request_(request) {
  g_interrupted.store(false);
  g_finished.store(false);
  if (g_wake == nullptr) g_wake = CreateEventW(nullptr, FALSE, FALSE, nullptr);
  SetConsoleCtrlHandler(on_console_event, TRUE);
}

Win32Backend::~Win32Backend() {
  close_display();
  g_finished.store(true);
  SetConsoleCtrlHandler(on_console_event, FALSE);
}

bool Win32Backend::open_display() {
  if (window_ != nullptr) return true;
  HINSTANCE instance = GetModuleHandleW(nullptr);
  WNDCLASSEXW window_class{};
  window_class.cbSize = sizeof window_class;
  window_class.style = CS_OWNDC | CS_HREDRAW | CS_VREDRAW;
  window_class.lpfnWndProc = window_proc;
  window_class.hInstance = instance;
  window_class.hCursor = LoadCursorW(nullptr, IDC_ARROW);
  // The program's own icon, at the sizes the system asks for (the big one
  // for Alt+Tab, the small one for the title bar and taskbar).
  window_class.hIcon = static_cast<HICON>(
      LoadImageW(instance, MAKEINTRESOURCEW(kIconId), IMAGE_ICON, GetSystemMetrics(SM_CXICON),
                 GetSystemMetrics(SM_CYICON), LR_DEFAULTCOLOR));
  window_class.hIconSm = static_cast<HICON>(
      LoadImageW(instance, MAKEINTRESOURCEW(kIconId), IMAGE_ICON, GetSystemMetrics(SM_CXSMICON),
                 GetSystemMetrics(SM_CYSMICON), LR_DEFAULTCOLOR));
  if (window_class.hIcon == nullptr) window_class.hIcon = LoadIconW(nullptr, IDI_APPLICATION);
  window_class.lpszClassName = kClassName;
  if (RegisterClassExW(&window_class) == 0 &&
      GetLastError() != ERROR_CLASS_ALREADY_EXISTS) {
    report_no_display("cannot register the window class");
    return false;
  }

  // The scale asked for, or the largest whole one at which the window,
  // frame included, fits the work area of the primary monitor, where it
  // opens; all in physical pixels, at that monitor's DPI.
  dpi_ = GetDpiForSystem();
  const RECT work = work_area();
  int scale = request_.scale > 0
                  ? request_.scale
                  : whole_scale(work.right - work.left, work.bottom - work.top);
  SIZE frame{};
  for (; scale >= 1; --scale) {
    frame = frame_size(scale);
    // A scale from the settings file gives way to a smaller work area; one
    // from the command line is the user's word.
    if (scale == 1 || (request_.scale > 0 && !kept_settings().scale_from_file) ||
        (frame.cx <= work.right - work.left && frame.cy <= work.bottom - work.top)) {
      break;
    }
  }
  set_windowed_scale(std::max(scale, 1));
  const int x = work.left + std::max<LONG>(0, (work.right - work.left - frame.cx) / 2);
  const int y = work.top + std::max<LONG>(0, (work.bottom - work.top - frame.cy) / 2);
  window_ = CreateWindowExW(0, kClassName, kTitle, kWindowedStyle, x, y, frame.cx, frame.cy,
                            nullptr, nullptr, instance, this);
  if (window_ == nullptr) {
    report_no_display("cannot create the window");
    return false;
  }

  // The picture: an 8-bit DIB section whose colour table is the palette.
  struct {
    BITMAPINFOHEADER header;
    RGBQUAD colours[256];
  } info{};
  info.header.biSize = sizeof info.header;
  info.header.biWidth = kScreenColumns;
  info.header.biHeight = -kScreenRows;  // top row first, as the screen
  info.header.biPlanes = 1;
  info.header.biBitCount = 8;
  info.header.biCompression = BI_RGB;
  info.header.biClrUsed = kDibColours;
  HDC window_dc = GetDC(window_);
  void* bits = nullptr;
  picture_ = CreateDIBSection(window_dc, reinterpret_cast<BITMAPINFO*>(&info),
                              DIB_RGB_COLORS, &bits, nullptr, 0);
  picture_dc_ = CreateCompatibleDC(window_dc);
  const int hz = GetDeviceCaps(window_dc, VREFRESH);
  ReleaseDC(window_, window_dc);
  if (picture_ == nullptr || picture_dc_ == nullptr) {
    report_no_display("cannot create the picture");
    close_display();
    return false;
  }
  dpi_ = GetDpiForWindow(window_);
  bits_ = static_cast<uint8_t*>(bits);
  std::memset(bits_, 0, kScreenColumns * kScreenRows);
  picture_old_ = SelectObject(picture_dc_, picture_);
  RGBQUAD pointer_colours[2] = {{0, 0, 0, 0}, {255, 255, 255, 0}};
  SetDIBColorTable(picture_dc_, kPointerOutlineIndex, 2, pointer_colours);
  presentation_ = std::make_unique<IndexedPresentation>(bits_);

  set_frame_period(int64_t{1000000000} / (hz > 1 ? hz : kDefaultRefreshHz));
  // Waits of a few milliseconds (the retrace, the rest) need a finer timer
  // than the system's default 15.6 ms.
  timer_period_set_ = timeBeginPeriod(1) == TIMERR_NOERROR;
  measure_window();
  window_opened();
  ShowWindow(window_, SW_SHOWNORMAL);
  if (request_.fullscreen) toggle_fullscreen();
  UpdateWindow(window_);
  SetForegroundWindow(window_);
  return true;
}

void Win32Backend::close_display() {
  if (picture_dc_ != nullptr) {
    if (picture_old_ != nullptr) SelectObject(picture_dc_, picture_old_);
    DeleteDC(picture_dc_);
  }
  if (picture_ != nullptr) DeleteObject(picture_);
  picture_dc_ = nullptr;
  picture_ = nullptr;
  picture_old_ = nullptr;
  bits_ = nullptr;
  presentation_.reset();
  if (window_ != nullptr) {
    HWND window = window_;
    window_ = nullptr;  // messages from here on belong to no backend
    DestroyWindow(window);
  }
  if (timer_period_set_) timeEndPeriod(1);
  timer_period_set_ = false;
}

bool Win32Backend::mouse_present() { return GetSystemMetrics(SM_MOUSEPRESENT) != 0; }

TimeOfDay Win32Backend::time_of_day() {
  SYSTEMTIME local;
  GetLocalTime(&local);
  TimeOfDay t;
  t.hour = static_cast<uint8_t>(local.wHour);
  t.minute = static_cast<uint8_t>(local.wMinute);
  t.second = static_cast<uint8_t>(std::min<WORD>(local.wSecond, 59));
  t.hundredths = static_cast<uint8_t>(local.wMilliseconds / 10);
  return t;
}

CalendarDate Win32Backend::date() {
  SYSTEMTIME local;
  GetLocalTime(&local);
  CalendarDate d;
  d.year = local.wYear;
  d.month = static_cast<uint8_t>(local.wMonth);
  d.day = static_cast<uint8_t>(local.wDay);
  return d;
}

void Win32Backend::console_write(std::string_view text) {
  std::fwrite(text.data(), 1, text.size(), stdout);
  std::fflush(stdout);
  console_text_written(text);
}

bool Win32Backend::interrupted() const { return g_interrupted.load(); }

LRESULT CALLBACK Win32Backend::window_proc(HWND window, UINT message,
                                           WPARAM wparam, LPARAM lparam) {
  if (message == WM_NCCREATE) {
    auto* create = reinterpret_cast<CREATESTRUCTW*>(lparam);
    SetWindowLongPtrW(window, GWLP_USERDATA,
                      reinterpret_cast<LONG_PTR>(create->lpCreateParams));
  }
  auto* self = reinterpret_cast<Win32Backend*>(GetWindowLongPtrW(window, GWLP_USERDATA));
  if (self == nullptr || (self->window_ != nullptr && self->window_ != window) ||
      message == WM_NCCREATE || message == WM_NCDESTROY) {
    return DefWindowProcW(window, message, wparam, lparam);
  }
  if (self->window_ == nullptr) {
    // Created but not yet handed back by CreateWindowExW, or being
    // destroyed: the window is not the program's yet or any more.
    if (message == WM_CLOSE) return 0;
    return DefWindowProcW(window, message, wparam, lparam);
  }
  return self->handle(message, wparam, lparam);
}

LRESULT Win32Backend::handle(UINT message, WPARAM wparam, LPARAM lparam) {
  not_idle();
  switch (message) {
    case WM_CLOSE:
      window_closed();  // the program ends through its abort path
      return 0;
    case WM_SIZE:
      measure_window();
      if (presentation_) presentation_->invalidate();
      // A size the user gave (the frame dragged, maximised, restored) is
      // the one kept; while dragging, once the drag ends.
      if (wparam != SIZE_MINIMIZED && !sizing_) window_resized();
      return 0;
    case WM_ENTERSIZEMOVE:
      sizing_ = true;
      return 0;
    case WM_EXITSIZEMOVE:
      sizing_ = false;
      window_resized();
      return 0;
    case WM_DPICHANGED:
      follow_dpi(HIWORD(wparam), *reinterpret_cast<const RECT*>(lparam));
      return 0;
    case WM_GETMINMAXINFO: {
      const SIZE frame = frame_size(1);
      auto* limits = reinterpret_cast<MINMAXINFO*>(lparam);
      if (!fullscreen_) {
        limits->ptMinTrackSize.x = frame.cx;
        limits->ptMinTrackSize.y = frame.cy;
      }
      return 0;
    }
    case WM_ERASEBKGND:
      return 1;  // the paint covers every pixel
    case WM_PAINT: {
      PAINTSTRUCT paint;
      HDC target = BeginPaint(window_, &paint);
      paint_whole(target);
      EndPaint(window_, &paint);
      return 0;
    }
    case WM_SETCURSOR:
      // The system's cursor is hidden over the picture: the program draws
      // its own pointer there, when the pointer is shown at all.
      if (LOWORD(lparam) == HTCLIENT) {
        POINT at;
        GetCursorPos(&at);
        ScreenToClient(window_, &at);
        const PictureFit& f = fit();
        const int right = f.x + kScreenColumns * f.scale;
        const int bottom = f.y + kScreenRows * f.scale;
        if (at.x >= f.x && at.x < right && at.y >= f.y && at.y < bottom) {
          SetCursor(nullptr);
          return TRUE;
        }
      }
      break;
    case WM_MOUSEMOVE:
      if (!tracking_leave_) {
        TRACKMOUSEEVENT track{sizeof track, TME_LEAVE, window_, 0};
        tracking_leave_ = TrackMouseEvent(&track) != 0;
      }
      set_position(GET_X_LPARAM(lparam), GET_Y_LPARAM(lparam));
      return 0;
    case WM_MOUSELEAVE: {
      // Outside the window the pointer holds at the nearest edge.
      tracking_leave_ = false;
      POINT at;
      GetCursorPos(&at);
      ScreenToClient(window_, &at);
      set_position(at.x, at.y);
      return 0;
    }
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
    case WM_MBUTTONDOWN:
    case WM_LBUTTONUP:
    case WM_RBUTTONUP:
    case WM_MBUTTONUP: {
      set_position(GET_X_LPARAM(lparam), GET_Y_LPARAM(lparam));
      uint16_t buttons = 0;
      if ((wparam & MK_LBUTTON) != 0) buttons |= kDeviceButtonLeft;
      if ((wparam & MK_RBUTTON) != 0) buttons |= kDeviceButtonRight;
      if ((wparam & MK_MBUTTON) != 0) buttons |= kDeviceButtonMiddle;
      // Held buttons keep the mouse ours outside the window too.
      if (buttons != 0) {
        SetCapture(window_);
      } else if (GetCapture() == window_) {
        ReleaseCapture();
      }
      set_buttons(buttons);
      return 0;
    }
    case WM_KILLFOCUS:
    case WM_CAPTURECHANGED:
      // Releases happening elsewhere never reach this window.
      if (message == WM_KILLFOCUS || reinterpret_cast<HWND>(lparam) != window_) {
        set_buttons(0);
      }
      return 0;
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
    case WM_CHAR:
      if (handle_key(message, wparam, lparam)) return 0;
      break;
    case WM_KEYUP:
    case WM_SYSKEYUP:
      // Windows keeps PrintScreen's press to itself: its release is the key.
      if (wparam == VK_SNAPSHOT) {
        answer(window_key(HostKey::kPrintScreen, modifiers_now()));
        return 0;
      }
      if (message == WM_SYSKEYUP) return 0;
      break;
    case WM_SYSCHAR:
      // Alt combinations are keys of the program, not the window menu's.
      return 0;
    default:
      break;
  }
  return DefWindowProcW(window_, message, wparam, lparam);
}

bool Win32Backend::handle_key(UINT message, WPARAM wparam, LPARAM lparam) {
  if (message == WM_CHAR) {
    // The character a press typed, when the press types at all.
    const wchar_t unit = static_cast<wchar_t>(wparam);
    char utf8[8];
    const int size = WideCharToMultiByte(CP_UTF8, 0, &unit, 1, utf8, sizeof utf8,
                                         nullptr, nullptr);
    text_typed(std::string_view(utf8, size > 0 ? static_cast<size_t>(size) : 0));
    return true;
  }
  const HostKey key = win32_host_key(static_cast<unsigned>(wparam),
                                     static_cast<uint32_t>(lparam));
  const KeyModifiers modifiers = modifiers_now();
  if (key == HostKey::kPrintScreen) return true;  // taken at its release
  // Alt+F4 closes the window, as everywhere on the system.
  if (message == WM_SYSKEYDOWN && key == HostKey::kF4 && (modifiers & kModAlt) != 0) {
    return false;
  }
  key_down(key, modifiers, (lparam & (1 << 30)) != 0);
  return true;
}

void Win32Backend::take_events(bool look) {
  if (!look) return;
  MSG message;
  while (!holding() && PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
    if (message.message == WM_QUIT) {
      window_closed();
      return;
    }
    TranslateMessage(&message);
    DispatchMessageW(&message);
    if (window_ == nullptr) return;
  }
}

void Win32Backend::measure_window() {
  RECT client{};
  GetClientRect(window_, &client);
  const int w = std::max<int>(1, client.right - client.left);
  const int h = std::max<int>(1, client.bottom - client.top);
  set_window_measure(w, h, w, h);
  show_title();
}

void Win32Backend::show_title() {
  // The scale shows while it is not the largest there is: the screen's in
  // full screen, else what the monitor holds for the window and frame.
  const int largest =
      fullscreen_ ? whole_scale(output_width(), output_height()) : largest_window_scale();
  std::wstring title = wide_text(window_title(fit().scale, largest));
  if (title == title_) return;
  title_ = std::move(title);
  SetWindowTextW(window_, title_.c_str());
}

SIZE Win32Backend::frame_size(int scale) const {
  RECT frame{0, 0, kScreenColumns * scale, kScreenRows * scale};
  AdjustWindowRectExForDpi(&frame, kWindowedStyle, FALSE, 0, dpi_);
  return SIZE{frame.right - frame.left, frame.bottom - frame.top};
}

RECT Win32Backend::work_area() const {
  MONITORINFO monitor{};
  monitor.cbSize = sizeof monitor;
  const HMONITOR on = window_ != nullptr
                          ? MonitorFromWindow(window_, MONITOR_DEFAULTTONEAREST)
                          : MonitorFromPoint(POINT{0, 0}, MONITOR_DEFAULTTOPRIMARY);
  if (!GetMonitorInfoW(on, &monitor)) return RECT{0, 0, kScreenColumns, kScreenRows};
  return monitor.rcWork;
}

void Win32Backend::follow_dpi(UINT dpi, const RECT& suggested) {
  // The window moved to a monitor of another DPI (or the user changed the
  // scaling): the picture keeps about its size on the desk, at a whole
  // scale again, so it stays sharp; the frame is the new DPI's.
  const UINT before = dpi_ != 0 ? dpi_ : USER_DEFAULT_SCREEN_DPI;
  dpi_ = dpi;
  if (fullscreen_) {
    MONITORINFO monitor{};
    monitor.cbSize = sizeof monitor;
    GetMonitorInfoW(MonitorFromRect(&suggested, MONITOR_DEFAULTTONEAREST), &monitor);
    const RECT& r = monitor.rcMonitor;
    SetWindowPos(window_, nullptr, r.left, r.top, r.right - r.left, r.bottom - r.top,
                 SWP_NOZORDER | SWP_NOOWNERZORDER | SWP_NOACTIVATE);
    return;
  }
  const int wanted = static_cast<int>((windowed_scale() * dpi + before / 2) / before);
  const int scale = std::clamp(wanted, 1, largest_window_scale());
  const SIZE frame = frame_size(scale);
  awaiting_window_scale(scale);
  SetWindowPos(window_, nullptr, suggested.left, suggested.top, frame.cx, frame.cy,
               SWP_NOZORDER | SWP_NOOWNERZORDER | SWP_NOACTIVATE);
  measure_window();
  if (presentation_) presentation_->invalidate();
  if (scale != windowed_scale()) {
    set_windowed_scale(scale);
    keep_settings();
  }
}

void Win32Backend::toggle_fullscreen() {
  if (!fullscreen_) {
    windowed_placement_.length = sizeof windowed_placement_;
    GetWindowPlacement(window_, &windowed_placement_);
    MONITORINFO monitor{};
    monitor.cbSize = sizeof monitor;
    GetMonitorInfoW(MonitorFromWindow(window_, MONITOR_DEFAULTTONEAREST), &monitor);
    fullscreen_ = true;
    SetWindowLongW(window_, GWL_STYLE, WS_POPUP | WS_VISIBLE);
    const RECT& r = monitor.rcMonitor;
    SetWindowPos(window_, HWND_TOP, r.left, r.top, r.right - r.left,
                 r.bottom - r.top, SWP_FRAMECHANGED | SWP_NOOWNERZORDER);
  } else {
    fullscreen_ = false;
    awaiting_window_scale(windowed_scale());
    SetWindowLongW(window_, GWL_STYLE, kWindowedStyle | WS_VISIBLE);
    SetWindowPlacement(window_, &windowed_placement_);
    SetWindowPos(window_, nullptr, 0, 0, 0, 0,
                 SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOOWNERZORDER |
                     SWP_FRAMECHANGED);
  }
  measure_window();
  presentation_->invalidate();
}

bool Win32Backend::picture_changed() const {
  return presentation_ && presentation_->changed(gfx(), current_pointer(), progress_look());
}

void Win32Backend::present() {
  Raster& screen = gfx();
  GdiFlush();  // GDI is done with the bits before they change
  const PresentedRows rows = presentation_->update(screen, current_pointer(), progress_look());
  if (rows.whole) {
    RGBQUAD colours[kPaletteSize];
    for (int i = 0; i < kPaletteSize; ++i) {
      const Rgb& c = screen.palette()[i];
      colours[i] = RGBQUAD{c.b, c.g, c.r, 0};
    }
    SetDIBColorTable(picture_dc_, 0, kPaletteSize, colours);
  }
  HDC target = GetDC(window_);
  if (rows.whole) {
    paint_whole(target);
  } else {
    SetStretchBltMode(target, COLORONCOLOR);
    const PictureFit& f = fit();
    const int scale = f.scale;
    for (int b = 0; b < rows.count; ++b) {
      const RowBand& band = rows.bands[b];
      const int count = band.last - band.first + 1;
      const int columns = band.last_column - band.first_column + 1;
      if (count <= 0 || columns <= 0) continue;
      StretchBlt(target, f.x + band.first_column * scale, f.y + band.first * scale,
                 columns * scale, count * scale, picture_dc_, band.first_column,
                 band.first, columns, count, SRCCOPY);
    }
  }
  ReleaseDC(window_, target);
  frame_shown();
}

void Win32Backend::paint_whole(HDC target) {
  if (picture_dc_ == nullptr) return;
  // Black borders round the picture, then the picture at its scale.
  const PictureFit& f = fit();
  const int scale = f.scale;
  const int client_w = output_width();
  const int client_h = output_height();
  const RECT picture{f.x, f.y, f.x + kScreenColumns * scale, f.y + kScreenRows * scale};
  HBRUSH black = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
  const RECT borders[4] = {
      {0, 0, client_w, picture.top},
      {0, picture.bottom, client_w, client_h},
      {0, picture.top, picture.left, picture.bottom},
      {picture.right, picture.top, client_w, picture.bottom},
  };
  for (const RECT& border : borders) {
    if (border.left < border.right && border.top < border.bottom) {
      FillRect(target, &border, black);
    }
  }
  SetStretchBltMode(target, COLORONCOLOR);
  StretchBlt(target, picture.left, picture.top, kScreenColumns * scale,
             kScreenRows * scale, picture_dc_, 0, 0, kScreenColumns,
             kScreenRows, SRCCOPY);
}

void Win32Backend::wait_for_events(int ms) {
  // While a button change waits to be read, messages stay queued behind
  // it: only a wake-up ends the wait early.
  if (!holding()) {
    MsgWaitForMultipleObjects(1, &g_wake, FALSE, static_cast<DWORD>(ms), QS_ALLINPUT);
  } else {
    WaitForSingleObject(g_wake, static_cast<DWORD>(ms));
  }
}

int Win32Backend::largest_window_scale() {
  const RECT work = work_area();
  int largest = 1;
  for (int scale = 2; scale <= kLargestScale; ++scale) {
    const SIZE frame = frame_size(scale);
    if (frame.cx > work.right - work.left || frame.cy > work.bottom - work.top) break;
    largest = scale;
  }
  return largest;
}

void Win32Backend::set_window_scale(int scale) {
  const SIZE frame = frame_size(scale);
  awaiting_window_scale(scale);
  SetWindowPos(window_, nullptr, 0, 0, frame.cx, frame.cy,
               SWP_NOMOVE | SWP_NOZORDER | SWP_NOOWNERZORDER);
  measure_window();
  presentation_->invalidate();
}

std::string Win32Backend::clipboard_text() {
  std::string text;
  if (IsClipboardFormatAvailable(CF_UNICODETEXT) && OpenClipboard(window_)) {
    if (HANDLE data = GetClipboardData(CF_UNICODETEXT)) {
      if (const auto* wide = static_cast<const wchar_t*>(GlobalLock(data))) {
        const int size = WideCharToMultiByte(CP_UTF8, 0, wide, -1, nullptr, 0, nullptr, nullptr);
        if (size > 1) {
          text.resize(static_cast<size_t>(size));
          WideCharToMultiByte(CP_UTF8, 0, wide, -1, text.data(), size, nullptr, nullptr);
          text.resize(static_cast<size_t>(size - 1));  // without its terminator
        }
        GlobalUnlock(data);
      }
    }
    CloseClipboard();
  }
  return text;
}

}  // namespace platform
