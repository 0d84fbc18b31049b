// The built-in applications, one row each, in the order they start (after
// the shell's own Exit task). Start-up, the desktop's reset and its saved
// start go by this list, the invariant checker by its rules list in the
// same order: an application is one room of its own and a row in each.
#pragma once

#include <cstddef>
#include <cstring>
#include <iterator>
#include <string_view>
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
};

inline constexpr BuiltInApp kBuiltInApps[] = {
    {"Calculator", CalculatorInit, CalculatorReset, StateOf(TheCalc)},
    {"Clock", ClockInit, ClockReset, StateOf(TheClock)},
    {"Diary", DiaryInit, DiaryReset, StateOf(DiaryWindow)},
    {"Notepad", NotepadInit, NotepadReset, StateOf(NotepadWindow)},
    {"Filer", FilerInit, nullptr, {}},
};

// What the invariant checker knows of each application: the rules of its
// state (null: none); what its picture shows besides its window record
// (bytes of its state that its drawing reads); and the pixels it draws from
// outside any state, such as the time, which a repaint of the stack cannot
// give again. A list apart from the one above, so that a program without
// the checker (the browser's) carries none of it.
struct BuiltInRules {
  const char* name;
  void (*check)(RuleReport& report);
  StateBytes picture;
  bool (*own_pixel)(int x, int y);
};

inline constexpr BuiltInRules kBuiltInRules[] = {
    {"Calculator", CalculatorCheck, StateOf(TheCalc.display), nullptr},
    {"Clock", ClockCheck, {}, ClockOwnPixel},
    {"Diary", nullptr, {}, nullptr},
    {"Notepad", nullptr, {}, nullptr},
    {"Filer", nullptr, {}, nullptr},
};

constexpr bool RulesFollowTheApps() {
  if (std::size(kBuiltInRules) != std::size(kBuiltInApps)) return false;
  for (size_t i = 0; i < std::size(kBuiltInApps); ++i) {
    if (std::string_view(kBuiltInRules[i].name) != kBuiltInApps[i].name) return false;
  }
  return true;
}
static_assert(RulesFollowTheApps(), "kBuiltInRules has one row per application, in order");

// The bytes of one field of every row of a list, laid end to end (at least
// one, so a buffer of them is never empty).
template <class Row, size_t N>
constexpr size_t BuiltInBytes(const Row (&rows)[N], StateBytes Row::*field) {
  size_t total = 0;
  for (const Row& row : rows) total += (row.*field).size;
  return total > 0 ? total : 1;
}
inline constexpr size_t kBuiltInStateBytes = BuiltInBytes(kBuiltInApps, &BuiltInApp::state);
inline constexpr size_t kBuiltInPictureBytes =
    BuiltInBytes(kBuiltInRules, &BuiltInRules::picture);

// Copies that field of every row of a list into out, end to end.
template <class Row, size_t N>
void CopyOutBuiltIn(const Row (&rows)[N], StateBytes Row::*field, std::byte* out) {
  for (const Row& row : rows) {
    const StateBytes& bytes = row.*field;
    if (bytes.size == 0) continue;
    std::memcpy(out, bytes.data, bytes.size);
    out += bytes.size;
  }
}

// Puts every row's state back from what CopyOutBuiltIn(kBuiltInApps, &BuiltInApp::state)
// wrote.
inline void RestoreBuiltInStates(const std::byte* in) {
  for (const BuiltInApp& app : kBuiltInApps) {
    if (app.state.size == 0) continue;
    std::memcpy(app.state.data, in, app.state.size);
    in += app.state.size;
  }
}
