// Preloaded into the program by a test: the X server takes SDL's wake-up
// events only after everything the program sends later, as a busy server
// may when it serves SDL's main connection before its second one. Each
// wake-up stays in Xlib's buffer until its connection closes, after the
// window has gone. Each one held is told on stderr, so the test knows the
// case came about.
#include <X11/Xlib.h>
#include <dlfcn.h>

#include <atomic>
#include <cstdio>

namespace {

std::atomic<Display*> held{nullptr};

template <class Fn>
Fn next(const char* name) {
  return reinterpret_cast<Fn>(dlsym(RTLD_NEXT, name));
}

}  // namespace

extern "C" Status XSendEvent(Display* display, Window window, Bool propagate,
                             long mask, XEvent* event) {
  static const auto send =
      next<Status (*)(Display*, Window, Bool, long, XEvent*)>("XSendEvent");
  if (event->type == ClientMessage &&
      event->xclient.message_type == XInternAtom(display, "_SDL_WAKEUP", True)) {
    held.store(display);
    std::fputs("late_wakeup: a wake-up held\n", stderr);
  }
  return send(display, window, propagate, mask, event);
}

extern "C" int XFlush(Display* display) {
  static const auto flush = next<int (*)(Display*)>("XFlush");
  if (display == held.load()) return 1;
  return flush(display);
}
