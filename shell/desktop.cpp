// The program's spine: start-up, the one main loop, shut-down and the
// abort hook. Every pass polls the pointer and the keyboard, keeps the status
// line current, hands new presses to windows or the icon bar, and ends with
// one idle event.
#include "shell/desktop.h"

#include <cstdio>
#include <memory>
#include <optional>

#include "apps/built_in.h"
#include "platform/memory.h"
#include "platform/platform.h"
#include "screen/screen.h"
#include "shell/exit_task.h"
#include "shell/window_side.h"
#include "tasks/iconbar.h"
#include "tasks/refs.h"
#include "tasks/task.h"
#include "wm/repaint.h"
#include "wm/stack.h"
#include "wm/window.h"

namespace {

constexpr char kStartMessage[] = "Veltrin starting...";
constexpr char kNoMouseMessage[] = "Unable to start Veltrin: No mouse.\n";
constexpr char kNoDisplayMessage[] =
    "Unable to start Veltrin: Can't select VGA display.\n";
constexpr char kFarewellMessage[] = "\nVeltrin finished, bye-bye.\n\n";
constexpr char kAbortMessage[] = "\nVeltrin was aborted, whoopsie!\n\n";

bool NewlyDown(const PointerState& now, const PointerState& before,
               uint16_t button) {
  return (now.buttons & button) != 0 && (before.buttons & button) == 0;
}

void RegisterBuiltInTasks() {
  ExitInit();
  DrawIconBar();
  for (const BuiltInApp& app : kBuiltInApps) {
    app.start();
    DrawIconBar();
  }
}

void ShutDown() {
  MouseHide();
  platform::graphics_leave();
  TheShell.InGraphics = 0;
  platform::console_write(kFarewellMessage);
}

// The loop until the Exit task asks to quit, and shut-down; the host may end
// it first, through the abort path.
DesktopEnding RunToTheEnd() {
  // The host may end the program (window closed, a signal): a normal end;
  // the abort hook has already run.
  platform::run_until_host_ends([] {
    while (TheShell.QuitRequested == 0) MainLoopPass();
    ShutDown();
    return true;
  }, false);
  return HostEndedRun();
}

}  // namespace

// Every subsystem ResetDesktopState puts back, as start-up leaves it.
struct DesktopSnapshot {
  platform::MemorySnapshot memory;
  DesktopState desktop;
  std::byte apps[kBuiltInStateBytes];
  platform::ServicesSnapshot services;
};

namespace {

StartedDesktop SaveStartedDesktop() {
  auto started = std::make_shared<DesktopSnapshot>();
  started->memory = platform::memory_snapshot();
  started->desktop = TheDesktop;
  CopyOutBuiltIn(kBuiltInApps, &BuiltInApp::state, started->apps);
  started->services = platform::services_snapshot();
  return started;
}

}  // namespace

void ResetDesktopState() {
  // Memory first: the records it releases are referred to by the tables
  // reset below.
  platform::memory_reset();
  TheDesktop = DesktopLoadState();
  RefNumbersReset();
  for (const BuiltInApp& app : kBuiltInApps) {
    if (app.reset != nullptr) app.reset();
  }
}

void AbortHook() {
  if (TheShell.InGraphics != 1) return;
  MouseHide();
  platform::graphics_leave();
  platform::console_write(kAbortMessage);
  TheShell.InGraphics = 0;
}

void UpdateStatusLine(const PointerState& state) {
  ScreenWaitRetrace();
  char text[32];
  std::snprintf(text, sizeof text, "%3d,%3d; %s%s%s", state.x, state.y,
                (state.buttons & BUTTON_LEFT) ? "S " : "",
                (state.buttons & BUTTON_MIDDLE) ? "M " : "",
                (state.buttons & BUTTON_RIGHT) ? "A" : "");
  DrawBar(0, 470, 360, 10, 15);
  DrawText(0, 478, 4, text);
  StatusWindowText(state.x, state.y);
}

void HandlePress(const PointerState& state) {
  if (WindowPress(state.x, state.y, state.buttons) != 0) return;
  if (state.y <= ICON_BAR_HEIGHT) {
    IconBarPress(state.x, state.y, state.buttons);
  }
}

void MainLoopPass() {
  PointerState& now = TheShell.now;
  PointerState& before = TheShell.before;
  MouseRead(&now);
  if (now.x != before.x || now.y != before.y ||
      now.buttons != before.buttons) {
    UpdateStatusLine(now);
    if (NewlyDown(now, before, BUTTON_LEFT) ||
        NewlyDown(now, before, BUTTON_RIGHT)) {
      // A drag reads the pointer into `now` itself; the press keeps the
      // state it began with.
      const PointerState press = now;
      HandlePress(press);
    }
    before = now;
  }
  if (platform::key_waiting()) {
    const uint16_t code = ReadKey();
    if (code != 0) DeliverKey(code);
  }
  IdleStep();
}

DesktopEnding HostEndedRun() {
  return TheShell.QuitRequested != 0 ? DesktopEnding::kExited : DesktopEnding::kHostEnded;
}

DesktopEnding RunDesktop(platform::Backend& backend, StartedDesktop* started) {
  ResetDesktopState();
  platform::install(&backend);
  platform::set_abort_hook(AbortHook);
  // How start-up ended, when it ended the run: it failed, or the host ended
  // the program during it.
  const std::optional<DesktopEnding> ended = platform::run_until_host_ends(
      [started]() -> std::optional<DesktopEnding> {
        platform::console_write(kStartMessage);
        // A start that failed is a failure to whoever started the program,
        // whatever the console says.
        if (MouseReset() != 1) {
          platform::console_write(kNoMouseMessage);
          return DesktopEnding::kStartFailed;
        }
        if (ScreenOpen() != 1) {
          platform::console_write(kNoDisplayMessage);
          return DesktopEnding::kStartFailed;
        }
        TheShell.InGraphics = 1;
        WindowStackInit();
        RedrawDesktop();
        RegisterBuiltInTasks();
        MouseShow();
        if (started != nullptr) *started = SaveStartedDesktop();
        return std::nullopt;
      },
      std::optional<DesktopEnding>(DesktopEnding::kHostEnded));
  return ended ? *ended : RunToTheEnd();
}

void RestoreDesktop(const DesktopSnapshot& started, platform::Backend* backend) {
  // Memory first, as in ResetDesktopState: the records refer to its blocks.
  platform::memory_restore(started.memory);
  TheDesktop = started.desktop;
  RefNumbersReset();  // start-up gives out no reference numbers
  RestoreBuiltInStates(started.apps);
  platform::services_restore(started.services, backend);
}

DesktopEnding ResumeDesktop(const DesktopSnapshot& started, platform::Backend& backend) {
  RestoreDesktop(started, &backend);
  const bool resumed = platform::run_until_host_ends([&backend] {
    // What start-up tells a backend, in its order: the start message, the
    // mouse asked for and reset (hidden), the display opened, the pointer
    // shown.
    backend.console_write(kStartMessage);
    backend.mouse_present();
    backend.pointer_visibility_changed(-1);
    backend.open_display();
    backend.pointer_visibility_changed(platform::mouse_level());
    return true;
  }, false);
  return resumed ? RunToTheEnd() : DesktopEnding::kHostEnded;
}
