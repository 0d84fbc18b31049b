// The first-frame probe of the Windows figures: starts a command and reads
// the X server until a viewable top-level window of the given name shows
// the given colour at a point of its picture, then writes
// "first-frame-us N" (from just before exec) to stdout and ends the
// command with SIGINT (SIGKILL when it has not ended 5 s later). A reading takes a fraction of a millisecond, so the
// figure is good to about that, where screenshots taken by separate
// programs were good to some 40 ms.
// The point: the picture's 640 x 480 area sits centred in the window with
// equal borders left, right and below (wine's frame); it is read at
// (COLUMN, ROW) of that area.
// Usage: frame_probe NAME RRGGBB COLUMN ROW COMMAND [ARG...]
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

namespace {

long long NowUs() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<long long>(now.tv_sec) * 1000000 + now.tv_nsec / 1000;
}

bool NameIs(Display* display, Window window, const char* name) {
  char* got = nullptr;
  if (XFetchName(display, window, &got) == 0 || got == nullptr) return false;
  const bool same = std::strcmp(got, name) == 0;
  XFree(got);
  return same;
}

int IgnoreErrors(Display*, XErrorEvent*) { return 0; }  // windows come and go

// The colour at the point, or -1 when no such window shows yet.
long ColourNow(Display* display, const char* name, int column, int row) {
  Window root_back = 0;
  Window parent = 0;
  Window* children = nullptr;
  unsigned count = 0;
  if (XQueryTree(display, DefaultRootWindow(display), &root_back, &parent, &children, &count) == 0) {
    return -1;
  }
  long colour = -1;
  for (unsigned i = count; i-- > 0 && colour < 0;) {
    XWindowAttributes a{};
    if (XGetWindowAttributes(display, children[i], &a) == 0 || a.map_state != IsViewable) continue;
    if (a.width < 640 || a.height < 480 || !NameIs(display, children[i], name)) continue;
    const int ox = (a.width - 640) / 2;
    const int oy = a.height - 480 - ox;
    XImage* pixel = XGetImage(display, children[i], ox + column, oy + row, 1, 1, AllPlanes, ZPixmap);
    if (pixel == nullptr) continue;
    colour = static_cast<long>(XGetPixel(pixel, 0, 0) & 0xFFFFFF);
    XDestroyImage(pixel);
  }
  if (children != nullptr) XFree(children);
  return colour;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 6) {
    std::fprintf(stderr, "usage: frame_probe NAME RRGGBB COLUMN ROW COMMAND [ARG...]\n");
    return 2;
  }
  const long wanted = std::strtol(argv[2], nullptr, 16);
  const int column = std::atoi(argv[3]);
  const int row = std::atoi(argv[4]);
  Display* display = XOpenDisplay(nullptr);
  if (display == nullptr) {
    std::fprintf(stderr, "frame_probe: no X display\n");
    return 1;
  }
  XSetErrorHandler(IgnoreErrors);
  const long long start = NowUs();
  const pid_t child = fork();
  if (child < 0) {
    std::perror("frame_probe: fork");
    return 1;
  }
  if (child == 0) {
    execvp(argv[5], argv + 5);
    std::perror("frame_probe: exec");
    _exit(127);
  }
  long long seen = 0;
  while (NowUs() - start < 60000000) {
    if (ColourNow(display, argv[1], column, row) == wanted) {
      seen = NowUs();
      break;
    }
    int status = 0;
    if (waitpid(child, &status, WNOHANG) == child) {
      std::fprintf(stderr, "frame_probe: %s ended before its frame\n", argv[5]);
      return 1;
    }
  }
  // SIGINT ends the program as Ctrl+C would; one that ignores it is killed.
  kill(child, SIGINT);
  const long long asked = NowUs();
  while (waitpid(child, nullptr, WNOHANG) != child) {
    if (NowUs() - asked > 5000000) {
      kill(child, SIGKILL);
      waitpid(child, nullptr, 0);
      break;
    }
    usleep(1000);
  }
  XCloseDisplay(display);
  if (seen == 0) {
    std::fprintf(stderr, "frame_probe: no frame of %s within a minute\n", argv[1]);
    return 1;
  }
  std::printf("first-frame-us %lld\n", seen - start);
  return 0;
}
