// The latency figure's probe, outside the program measured: it asks the X
// server for an input event (XTest) and reads the window's pixels (shared
// memory images) until any of them differ from the picture before the
// request, and writes "latency-us KIND N" for each event to stdout. The
// clock starts when the request is flushed to the server, so the time the
// server, the toolkit and the program take to pass the event on counts.
// An event that changes nothing within a second is written as "miss KIND".
// Usage: input_probe WINDOW_ID move|key COUNT
//   move: the pointer to a new place in the window's top-left 200 x 100
//   key: the keys 1 2 3 c in turn (a calculator's digits and its clear)
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>
#include <sys/ipc.h>
#include <sys/shm.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <vector>

namespace {

long long NowUs() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<long long>(now.tv_sec) * 1000000 + now.tv_nsec / 1000;
}

void SleepUs(long long us) {
  timespec wait{static_cast<time_t>(us / 1000000), static_cast<long>(us % 1000000) * 1000};
  nanosleep(&wait, nullptr);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4 || (std::strcmp(argv[2], "move") != 0 && std::strcmp(argv[2], "key") != 0)) {
    std::fprintf(stderr, "usage: input_probe WINDOW_ID move|key COUNT\n");
    return 2;
  }
  const Window window = std::strtoul(argv[1], nullptr, 0);
  const bool moves = std::strcmp(argv[2], "move") == 0;
  const int count = std::atoi(argv[3]);
  Display* display = XOpenDisplay(nullptr);
  if (display == nullptr) {
    std::fprintf(stderr, "input_probe: no X display\n");
    return 1;
  }
  int event_base = 0;
  int error_base = 0;
  int major = 0;
  int minor = 0;
  if (!XTestQueryExtension(display, &event_base, &error_base, &major, &minor) ||
      !XShmQueryExtension(display)) {
    std::fprintf(stderr, "input_probe: the X server lacks XTest or MIT-SHM\n");
    return 1;
  }
  XWindowAttributes attributes{};
  if (XGetWindowAttributes(display, window, &attributes) == 0) {
    std::fprintf(stderr, "input_probe: no window %s\n", argv[1]);
    return 1;
  }
  XShmSegmentInfo segment{};
  XImage* image = XShmCreateImage(display, attributes.visual,
                                  static_cast<unsigned>(attributes.depth), ZPixmap, nullptr,
                                  &segment, static_cast<unsigned>(attributes.width),
                                  static_cast<unsigned>(attributes.height));
  if (image == nullptr) {
    std::fprintf(stderr, "input_probe: no shared image\n");
    return 1;
  }
  const size_t bytes = static_cast<size_t>(image->bytes_per_line) * static_cast<size_t>(image->height);
  segment.shmid = shmget(IPC_PRIVATE, bytes, IPC_CREAT | 0600);
  segment.shmaddr = image->data = static_cast<char*>(shmat(segment.shmid, nullptr, 0));
  segment.readOnly = False;
  XShmAttach(display, &segment);
  XSync(display, False);
  shmctl(segment.shmid, IPC_RMID, nullptr);  // gone once both sides detach
  std::vector<char> before(bytes);

  int root_x = 0;
  int root_y = 0;
  Window child = 0;
  XTranslateCoordinates(display, window, attributes.root, 0, 0, &root_x, &root_y, &child);
  const KeySym keys[] = {XK_1, XK_2, XK_3, XK_c};
  // Gaps between events, cycling: 5 to 29 ms, so events meet the frame at
  // every phase.
  const long long gaps_us[] = {5000, 11000, 17000, 23000, 29000};
  for (int i = 0; i < count; ++i) {
    SleepUs(gaps_us[i % 5]);
    XShmGetImage(display, window, image, 0, 0, AllPlanes);
    std::memcpy(before.data(), image->data, bytes);
    const long long start = NowUs();
    if (moves) {
      XTestFakeMotionEvent(display, -1, root_x + 20 + i * 7 % 200, root_y + 60 + i * 13 % 100,
                           CurrentTime);
    } else {
      const KeyCode code = XKeysymToKeycode(display, keys[i % 4]);
      XTestFakeKeyEvent(display, code, True, CurrentTime);
      XTestFakeKeyEvent(display, code, False, CurrentTime);
    }
    XFlush(display);
    long long end = 0;
    while (NowUs() - start < 1000000) {
      XShmGetImage(display, window, image, 0, 0, AllPlanes);
      if (std::memcmp(before.data(), image->data, bytes) != 0) {
        end = NowUs();
        break;
      }
    }
    if (end == 0) {
      std::printf("miss %s\n", argv[2]);
    } else {
      std::printf("latency-us %s %lld\n", argv[2], end - start);
    }
  }
  XShmDetach(display, &segment);
  shmdt(segment.shmaddr);
  XCloseDisplay(display);
  return 0;
}
