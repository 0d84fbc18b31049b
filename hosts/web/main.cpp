// The desktop on a web page: each run on the browser backend through the
// kept session (recorded, resumed or played), and after a run that ended by
// itself the farewell until the page asks to start again.
//
// The browser build has no exceptions, so a run the host ends (the page's
// Start afresh, a played recording's end) is not unwound: the paused
// program's stack is dropped where it is, and the page goes on with
// web_run_ended, which does what follows a run and starts the next.
#include <emscripten.h>

#include <optional>

#include "hosts/web/web_backend.h"
#include "hosts/web/web_session.h"
#include "platform/platform.h"
#include "shell/desktop.h"

// Never settles: the stack unwound into Asyncify's data is never rewound.
// Once the unwinding is over, that data and the program's stack are let go
// and web_run_ended starts on a fresh stack.
EM_ASYNC_JS(void, web_drop_run, (int stack_top), {
  await new Promise(function() {
    Promise.resolve().then(function() {
      _free(Asyncify.currData);
      Asyncify.currData = null;
      stackRestore(stack_top);
      _web_run_ended();
    });
  });
});
EM_JS(int, web_stack_top, (), { return stackSave(); });

namespace {

platform::WebBackend backend;
std::optional<platform::WebSession> session;  // the run's, while it lasts
int stack_top = 0;                            // the stack as main found it

// What follows a run that ended so.
void AfterRun(DesktopEnding ending) {
  const bool again = session->finish(ending == DesktopEnding::kExited);
  session.reset();
  if (again || backend.run_end_asked()) {
    backend.clear_input();
  } else {
    backend.farewell_and_wait();
  }
}

[[noreturn]] void Runs() {
  for (;;) {
    session.emplace(backend);
    AfterRun(RunDesktop(session->backend()));
  }
}

void DropRun() { web_drop_run(stack_top); }

}  // namespace

extern "C" EMSCRIPTEN_KEEPALIVE void web_run_ended() {
  AfterRun(HostEndedRun());
  Runs();
}

int main() {
  stack_top = web_stack_top();
  platform::set_host_end(DropRun);
  Runs();
}
