// The built-in applications, one row each, in the order they start (after
// the shell's own Exit task). Start-up, the desktop's reset, its saved
// start and the invariant checker all go by this list: an application is
// one room of its own and one row here.
#pragma once

#include <cstddef>
#include <cstring>
#include <type_traits>

#include "apps/app_rules.h"
#include "apps/calculator.h"
#include "apps/clock.h"
#include "apps/diary.h"
#include "apps/filer.h"
#include "apps/notepad.h"

// A state record's bytes, copied out and put back whole.
struct StateBytes {
  void* data = nullptr;
  size_t size = 0;
};

template <class T>
constexpr StateBytes StateOf(T& state) {
  static_assert(std::is_trivially_copyable_v<T>, "state is copied as bytes");
  return StateBytes{&state, sizeof state};
}

struct BuiltInApp {
  const char* name;   // its task's name in the table
  void (*start)();    // start-up: registers its task and makes its window
  void (*reset)();    // its state back to load; null: it keeps none
  StateBytes state;   // its state, saved with the desktop and put back
  // For the invariant checker: the rules of its state (null: none); what
  // its picture shows besides its window record (bytes of its state that
  // its drawing reads); and the pixels it draws from outside any state,
  // such as the time, which a repaint of the stack cannot give again.
  void (*check)(RuleReport& report);
  StateBytes picture;
  bool (*own_pixel)(int x, int y);
};

inline constexpr BuiltInApp kBuiltInApps[] = {
    {"Calculator", CalculatorInit, CalculatorReset, StateOf(TheCalc), CalculatorCheck,
     StateOf(TheCalc.display), nullptr},
    {"Clock", ClockInit, ClockReset, StateOf(TheClock), ClockCheck, {}, ClockOwnPixel},
    {"Diary", DiaryInit, DiaryReset, StateOf(DiaryWindow), nullptr, {}, nullptr},
    {"Notepad", NotepadInit, NotepadReset, StateOf(NotepadWindow), nullptr, {}, nullptr},
    {"Filer", FilerInit, nullptr, {}, nullptr, {}, nullptr},
};

// The bytes of one field of every row, laid end to end (at least one, so
// a buffer of them is never empty).
constexpr size_t BuiltInBytes(StateBytes BuiltInApp::*field) {
  size_t total = 0;
  for (const BuiltInApp& app : kBuiltInApps) total += (app.*field).size;
  return total > 0 ? total : 1;
}
inline constexpr size_t kBuiltInStateBytes = BuiltInBytes(&BuiltInApp::state);
inline constexpr size_t kBuiltInPictureBytes = BuiltInBytes(&BuiltInApp::picture);

// Copies that field of every row into out, end to end.
inline void CopyOutBuiltIn(StateBytes BuiltInApp::*field, std::byte* out) {
  for (const BuiltInApp& app : kBuiltInApps) {
    const StateBytes& bytes = app.*field;
    if (bytes.size == 0) continue;
    std::memcpy(out, bytes.data, bytes.size);
    out += bytes.size;
  }
}

// Puts every row's state back from what CopyOutBuiltIn(&BuiltInApp::state)
// wrote.
inline void RestoreBuiltInStates(const std::byte* in) {
  for (const BuiltInApp& app : kBuiltInApps) {
    if (app.state.size == 0) continue;
    std::memcpy(app.state.data, in, app.state.size);
    in += app.state.size;
  }
}
