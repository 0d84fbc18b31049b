// The desktop on a web page: the browser backend, and after each run the
// farewell until the page asks to start again.
#include "hosts/web/web_backend.h"
#include "shell/desktop.h"

int main() {
  static platform::WebBackend backend;
  for (;;) {
    RunDesktop(backend);
    backend.farewell_and_wait();
  }
}
