// The desktop on a web page: each run on the browser backend through the
// kept session (recorded, resumed or played), and after a run that ended by
// itself the farewell until the page asks to start again.
#include "hosts/web/web_backend.h"
#include "hosts/web/web_session.h"
#include "shell/desktop.h"

int main() {
  static platform::WebBackend backend;
  for (;;) {
    bool again = false;
    {
      platform::WebSession session(backend);
      again = session.finish(RunDesktop(session.backend()) == DesktopEnding::kExited);
    }
    if (again || backend.run_end_asked()) {
      backend.clear_input();
    } else {
      backend.farewell_and_wait();
    }
  }
}
