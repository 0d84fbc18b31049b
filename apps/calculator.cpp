// The Calculator: a four-function decimal calculator. Numbers travel between
// the steps of a calculation as text; each result goes back through "%f".
#include "apps/calculator.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/memory.h"
#include "res/resources.h"
#include "screen/screen.h"
#include "wm/repaint.h"
#include "wm/stack.h"
#include "wm/window.h"

CalcState TheCalc;

namespace {

constexpr int16_t kKeyWidth = 18;
constexpr int16_t kKeyHeight = 21;
constexpr size_t kEntryDigits = 8;  // 9 characters with the point
constexpr size_t kDisplayCut = 9;
constexpr char kErrorText[] = "Error";

struct KeyPlace {
  const char* label;
  int16_t x;
  int16_t y;
};

// In control-index order; positions in work-area coordinates.
constexpr KeyPlace kKeys[] = {
    {"0", 8, 8},   {"1", 8, 38},   {"2", 34, 38}, {"3", 60, 38}, {"4", 8, 68},
    {"5", 34, 68}, {"6", 60, 68},  {"7", 8, 98},  {"8", 34, 98}, {"9", 60, 98},
    {".", 34, 8},  {"=", 60, 8},   {"+", 86, 8},  {"-", 86, 38}, {"*", 86, 68},
    {"/", 86, 98}, {"C", 86, 128},
};

// Bounded copy into one of the state's texts.
void SetText(char (&text)[CALC_TEXT_CAPACITY], const char* value) {
  const size_t length = strnlen(value, sizeof text - 1);
  std::memmove(text, value, length);
  text[length] = '\0';
}

int16_t TextWidth(const char* text) {
  return static_cast<int16_t>(8 * std::strlen(text));
}

void EnterError() {
  TheCalc.error = 1;
  SetText(TheCalc.display, kErrorText);
}

bool IsOperator(char ch) {
  return ch == '+' || ch == '-' || ch == '*' || ch == '/';
}

void OnClick(const Event* event) {
  Window* window = TheCalc.window;
  if (window == nullptr) return;
  if (event->window == ICON_BAR_WINDOW) {
    WindowOpen(window);
    return;
  }
  if (event->window != window) return;
  const int16_t k = event->control;
  if (k < 0) {
    WindowFocus(window);
    return;
  }
  // A control index comes from the window's own slots; an index past them
  // or an empty slot is not a key.
  if (k >= WINDOW_CONTROLS) return;
  const Control* control = window->controls[k];
  if (control == nullptr || control == CONTROLS_UNSET) return;
  CalcKey(static_cast<uint8_t>(control->label[0]));
}

}  // namespace

void CalculatorReset() { TheCalc = CalcState{}; }

void CalculatorInit() {
  auto* window = static_cast<Window*>(platform::zero_alloc(sizeof(Window)));
  if (window == nullptr) return;
  if (RegisterTask("Calculator", CalculatorEvHandler, CalculatorIcon, 0) == 0) {
    return;  // the record stays allocated and unused
  }
  const int16_t face_w = CalculatorFace[0];
  const int16_t face_h = CalculatorFace[1];
  const int16_t w = static_cast<int16_t>(face_w + 1);
  const int16_t h = static_cast<int16_t>(face_h + 17);
  WindowPrepare(window, static_cast<int16_t>((SCREEN_WIDTH - w) / 2),
                static_cast<int16_t>((SCREEN_HEIGHT - h) / 2), w, h,
                WF_TITLE | WF_RESERVED | WF_NO_FILL, "");
  window->b_image = CalculatorFace;
  TheCalc.window = window;
  WindowRegister(window);
  for (const KeyPlace& key : kKeys) {
    ControlAdd(window, key.x, key.y, kKeyWidth, kKeyHeight, 0, key.label, 0,
               15);
  }
  CalcClear();
}

int16_t CalculatorEvHandler(Event* event) {
  switch (event->type) {
    case EV_REDRAW:
      if (TheCalc.window != nullptr && event->window == TheCalc.window) {
        DrawText(static_cast<int16_t>(92 - TextWidth(TheCalc.display)), 174, 0,
                 TheCalc.display);
      }
      break;
    case EV_CLOSE:
      if (TheCalc.window != nullptr) WindowClose(TheCalc.window);
      break;
    case EV_CLICK:
      OnClick(event);
      break;
    case EV_KEY:
      CalcKey(event->key);
      break;
    default:
      break;
  }
  return 1;
}

void CalcKey(uint16_t key) {
  const Window* window = TheCalc.window;
  const int16_t x = window != nullptr ? window->x : 0;
  const int16_t y = window != nullptr ? window->y : 0;
  const auto ch = static_cast<uint8_t>(key & 0xFF);
  if (TheCalc.error == 1) {
    if (ch == 'C' || ch == 'c') CalcClear();
  } else if (ch >= '0' && ch <= '9') {
    CalcDigit(static_cast<char>(ch));
  } else if (ch == '.') {
    CalcPoint();
  } else if (IsOperator(static_cast<char>(ch)) || ch == '=') {
    CalcOperate(static_cast<char>(ch));
  } else if (ch == 13) {
    CalcOperate('=');
  } else if (ch == 'C' || ch == 'c') {
    CalcClear();
  } else if (ch == 0xD7) {
    CalcOperate('*');
  } else if (ch == 0xF6 || ch == 0xF7) {
    CalcOperate('/');
  }
  CalcPaintDisplay(x, y);
}

void CalcClear() {
  TheCalc.error = 0;
  SetText(TheCalc.entry, "0");
  SetText(TheCalc.display, "0");
  SetText(TheCalc.accum, "0");
  TheCalc.a = 0.0;
  TheCalc.b = 0.0;
  TheCalc.pending = '=';
}

void CalcDigit(char digit) {
  char* entry = TheCalc.entry;
  const size_t limit =
      std::strchr(entry, '.') != nullptr ? kEntryDigits + 1 : kEntryDigits;
  const size_t length = std::strlen(entry);
  if (length < limit) {
    if (std::strcmp(entry, "0") == 0) {
      entry[0] = digit;
      entry[1] = '\0';
    } else {
      entry[length] = digit;
      entry[length + 1] = '\0';
    }
  }
  SetText(TheCalc.display, entry);
}

void CalcPoint() {
  char* entry = TheCalc.entry;
  const size_t length = std::strlen(entry);
  if (length >= kEntryDigits || std::strchr(entry, '.') != nullptr) return;
  entry[length] = '.';
  entry[length + 1] = '\0';
  SetText(TheCalc.display, entry);
}

void CalcOperate(char op) {
  CalcState& calc = TheCalc;
  const bool nothing_entered = std::strcmp(calc.entry, "0") == 0;
  if (op != '=' && nothing_entered) {
    calc.pending = static_cast<uint16_t>(op);
    return;
  }
  if (IsOperator(op) && calc.pending == '=') {
    SetText(calc.accum, calc.entry);
    SetText(calc.entry, "0");
    calc.pending = static_cast<uint16_t>(op);
    return;
  }

  double r = 0.0;
  calc.a = std::strtod(calc.accum, nullptr);
  calc.b = std::strtod(calc.entry, nullptr);
  switch (calc.pending) {
    case '+':
      r = calc.a + calc.b;
      break;
    case '-':
      r = calc.a - calc.b;
      break;
    case '*':
      r = calc.a * calc.b;
      break;
    case '/':
      if (std::fabs(calc.b) < CALC_MIN_DIVISOR) {
        EnterError();
        return;
      }
      r = calc.a / calc.b;
      break;
    default:
      break;
  }
  if (r > CALC_MAX_RESULT) {
    EnterError();
    return;
  }

  // Negative results have no lower bound; one whose "%f" text would not fit
  // the texts is refused like any other result out of range.
  char text[CALC_TEXT_CAPACITY];
  const int length = std::snprintf(text, sizeof text, "%f", r);
  if (length < 0 || length >= CALC_TEXT_CAPACITY) {
    EnterError();
    return;
  }
  SetText(calc.accum, text);

  // The range check comes first: converting a double outside int32 is
  // undefined.
  const bool whole = r >= static_cast<double>(INT32_MIN) &&
                     r <= static_cast<double>(INT32_MAX) &&
                     static_cast<double>(static_cast<int32_t>(r)) == r;
  if (whole) {
    std::snprintf(calc.display, sizeof calc.display, "%ld",
                  static_cast<long>(static_cast<int32_t>(r)));
  } else {
    SetText(calc.display, calc.accum);
    if (std::strlen(calc.display) >= kDisplayCut) {
      calc.display[kDisplayCut] = '\0';
      if (calc.display[kDisplayCut - 1] == '.') {
        calc.display[kDisplayCut - 1] = '\0';
      }
    }
  }
  SetText(calc.entry, "0");
  calc.pending = static_cast<uint16_t>(op);
}

void CalcPaintDisplay(int16_t x, int16_t y) {
  // Painted straight onto the screen, so only while the window is shown;
  // windows in front that overlap it are painted over it again.
  Window* window = TheCalc.window;
  if (window == nullptr || (window->flags & WF_OPEN) == 0) return;
  DrawBar(static_cast<int16_t>(x + 9), static_cast<int16_t>(y + 159), 95, 25,
          15);
  DrawText(static_cast<int16_t>(x + 93 - TextWidth(TheCalc.display)),
           static_cast<int16_t>(y + 175), 0, TheCalc.display);
  WindowRedrawInFront(window);
}

namespace {

// The entry text: 1 to kEntryDigits + 1 characters of digits with at most
// one point, at most kEntryDigits digits, and no leading zero before
// another digit.
void CheckEntry(RuleReport& report, const char* entry) {
  const size_t length = std::strlen(entry);
  size_t digits = 0;
  size_t points = 0;
  for (size_t i = 0; i < length; ++i) {
    if (entry[i] == '.') {
      ++points;
    } else if (entry[i] >= '0' && entry[i] <= '9') {
      ++digits;
    } else {
      report.Fail("calculator entry \"%s\" holds '%c'", entry, entry[i]);
      return;
    }
  }
  if (length == 0 || length > kEntryDigits + 1 || digits > kEntryDigits || points > 1 ||
      (length > 1 && entry[0] == '0' && entry[1] != '.')) {
    report.Fail("calculator entry \"%s\" is outside its limits", entry);
  }
}

}  // namespace

void CalculatorCheck(RuleReport& report) {
  const CalcState& calc = TheCalc;
  const struct {
    const char* name;
    const char* text;
  } texts[] = {
      {"entry", calc.entry}, {"accum", calc.accum}, {"display", calc.display}};
  bool terminated = true;
  for (const auto& text : texts) {
    if (!Terminated(text.text, CALC_TEXT_CAPACITY)) {
      report.Fail("calculator %s has no terminator within %d characters",
                  text.name, CALC_TEXT_CAPACITY);
      terminated = false;
    }
  }
  // Before its start-up (or when it was left out) the state is untouched.
  if (calc.window == nullptr || !terminated) return;

  CheckEntry(report, calc.entry);
  char* end = nullptr;
  std::strtod(calc.accum, &end);
  if (calc.accum[0] == '\0' || end == nullptr || *end != '\0') {
    report.Fail("calculator accum \"%s\" is not a number", calc.accum);
  }
  if (calc.error != 0 && calc.error != 1) {
    report.Fail("calculator error flag is %d", calc.error);
  }
  if (calc.error == 1 && std::strcmp(calc.display, kErrorText) != 0) {
    report.Fail("calculator in error shows \"%s\"", calc.display);
  }
  const uint16_t pending = calc.pending;
  if (pending != '+' && pending != '-' && pending != '*' && pending != '/' &&
      pending != '=') {
    report.Fail("calculator pending operator is %u", pending);
  }
}
