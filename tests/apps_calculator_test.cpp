// The Calculator: its arithmetic through the key sequences a user types,
// its window and keys, and the display strip painted on the screen.
#include <gtest/gtest.h>

#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <ostream>
#include <string>
#include <vector>

#include "apps/calculator.h"
#include "platform/memory.h"
#include "res/resources.h"
#include "screen/input.h"
#include "screen/screen.h"
#include "tasks/task.h"
#include "tests/support/fixture.h"
#include "tests/support/replay_harness.h"
#include "wm/draw.h"
#include "wm/repaint.h"
#include "wm/stack.h"
#include "wm/window.h"

namespace {

// Types the keys one by one, as CalcKey receives them.
void Type(const std::string& keys) {
  for (const char ch : keys) CalcKey(static_cast<uint8_t>(ch));
}

struct Sequence {
  const char* keys;  // typed one by one from the cleared state
  const char* display;
};

const Sequence kSequences[] = {
    {"", "0"},
    {"123456789", "12345678"},
    {"1234567.89", "1234567.8"},
    {"12345678.", "12345678"},
    {"00", "0"},
    {"05", "5"},
    {"7+8=", "15"},
    {"3-5=", "-2"},
    {"-5=", "-5"},
    {"1/3=", "0.333333"},
    {"1/3*3=", "0.999999"},
    {"1234567.5+0.25=", "1234567.7"},
    {"12345678+0.5=", "12345678"},
    {"2/0=", "Error"},
    {"2/0=5+3=", "Error"},
    {"2/0=5+3=c", "0"},
    {"2/0+3=", "5"},
    {"5*0+3=", "8"},
    {"99999999+1=", "Error"},
    {"99999999*1=", "99999999"},
    {"5=", "0"},
    {"5+3=", "8"},
    {"5+3==", "0"},
    {"5+3=*2=", "16"},
    {"5+3=2*4=", "8"},
    {"5+*3=", "15"},
    {"1-99999999=*2=", "-199999996"},
    {"1-99999999=*2=*10=", "-1999999960"},
    // Enter, and the signs 0xD7 (octal 327) for '*', 0xF6 and 0xF7 (366,
    // 367) for '/'.
    {"7+8\r", "15"},
    {"6\3277=", "42"},
    {"8\3662=", "4"},
    {"9\3673=", "3"},
    {"C", "0"},
    {"12+3C", "0"},
    {"12+3c4=", "0"},
    // Keys with no meaning change nothing.
    {"12x", "12"},
    {"12 ", "12"},
    // A whole result beyond the 32-bit range is shown cut like any other.
    {"1-99999999=*2=*10=*10=", "-19999999"},
    // A negative result whose "%f" text would overrun the texts is refused.
    {"1-99999999=*99999999=", "Error"},
    {"1-99999999=*99999999=c", "0"},
    // The texts hold 21 characters: -10^12 needs 21 and fits, -10^13 needs
    // 22 and is refused.
    {"0-1000000=*1000000=", "-10000000"},
    {"0-1000000=*10000000=", "Error"},
    {"0-999999=*1000000=", "-99999900"},
};

void PrintTo(const Sequence& s, std::ostream* os) {
  *os << "keys \"";
  for (const char* p = s.keys; *p != '\0'; ++p) {
    const auto c = static_cast<unsigned char>(*p);
    if (c >= 0x20 && c < 0x7F) {
      *os << static_cast<char>(c);
    } else {
      char hex[8];
      std::snprintf(hex, sizeof hex, "\\x%02X", c);
      *os << hex;
    }
  }
  *os << "\" display \"" << s.display << "\"";
}

class CalcSequenceTest : public ::testing::TestWithParam<Sequence> {
 protected:
  void SetUp() override {
    CalculatorReset();
    CalcClear();
  }
  void TearDown() override { CalculatorReset(); }
};

TEST_P(CalcSequenceTest, DisplayReads) {
  const Sequence& s = GetParam();
  Type(s.keys);
  EXPECT_STREQ(TheCalc.display, s.display) << "keys \"" << s.keys << "\"";
  EXPECT_LT(std::strlen(TheCalc.accum), sizeof TheCalc.accum);
  EXPECT_LE(std::strlen(TheCalc.entry), 9u);
}

// A test name that reads as the keys: "7+8=" becomes "n7_7plus8eq".
std::string SequenceName(const ::testing::TestParamInfo<Sequence>& info) {
  // Appended piece by piece: GCC 12 at -O3 warns falsely (-Wrestrict) on
  // a literal + std::string chain.
  std::string name = "n";
  name += std::to_string(info.index);
  name += '_';
  for (const char* p = info.param.keys; *p != '\0'; ++p) {
    const auto c = static_cast<unsigned char>(*p);
    switch (c) {
      case '+':
        name += "plus";
        break;
      case '-':
        name += "minus";
        break;
      case '*':
        name += "times";
        break;
      case '/':
        name += "over";
        break;
      case '=':
        name += "eq";
        break;
      case '.':
        name += "pt";
        break;
      default:
        if (std::isalnum(c) != 0) {
          name += static_cast<char>(c);
        } else {
          char hex[8];
          std::snprintf(hex, sizeof hex, "x%02X", c);
          name += hex;
        }
    }
  }
  return name;
}

INSTANTIATE_TEST_SUITE_P(KeySequences, CalcSequenceTest,
                         ::testing::ValuesIn(kSequences), SequenceName);

TEST(CalcStateTest, ErrorLeavesTheOperandsAndOnlyClearLeavesIt) {
  CalculatorReset();
  CalcClear();
  Type("2/0");
  const CalcState before = TheCalc;
  Type("=");
  EXPECT_EQ(TheCalc.error, 1);
  EXPECT_STREQ(TheCalc.entry, before.entry);
  EXPECT_STREQ(TheCalc.accum, before.accum);
  EXPECT_EQ(TheCalc.pending, before.pending);
  Type("123+-*/=.\r");
  CalcKey(0x181);  // F1
  EXPECT_STREQ(TheCalc.display, "Error");
  Type("c");
  EXPECT_EQ(TheCalc.error, 0);
  EXPECT_STREQ(TheCalc.display, "0");
  EXPECT_EQ(TheCalc.pending, '=');
}

TEST(CalcStateTest, OnlyTheLowEightBitsOfAKeyCount) {
  CalculatorReset();
  CalcClear();
  CalcKey(0x100 + '7');
  CalcKey(0x200 + '+');
  CalcKey(0x300 + '8');
  CalcKey(0x1D0 | '\r');  // not Enter: 0x1DD has low bits 0xDD
  EXPECT_STREQ(TheCalc.display, "8");
  CalcKey(0x100 + '\r');
  EXPECT_STREQ(TheCalc.display, "15");
  // Extended keys of the key table act as nothing.
  CalcKey(0x18E);  // Up
  CalcKey(0x1AB);  // Ctrl+End
  EXPECT_STREQ(TheCalc.display, "15");
}

TEST(CalcStateTest, ResultCarriedOnIsRoundedToSixDecimals) {
  CalculatorReset();
  CalcClear();
  Type("2/3=");
  EXPECT_STREQ(TheCalc.accum, "0.666667");
  EXPECT_STREQ(TheCalc.display, "0.666667");
  Type("*3=");
  EXPECT_STREQ(TheCalc.display, "2.000001");
  Type("c1234567.5+0.25=");  // 1234567.750000: cut, not rounded
  EXPECT_STREQ(TheCalc.accum, "1234567.750000");
  EXPECT_STREQ(TheCalc.display, "1234567.7");
}

// Through the real program: keys clicked with the mouse and typed, the strip
// in the shot compared with the expected text drawn by the font on a plain
// strip.
constexpr char kCalculatorScenario[] = R"(# By mouse, then by keyboard.
pointer 580 25 left
pointer 580 25
# 1 / 3 = clicked, "/" with the right button.
pointer 281 186 left
pointer 281 186
pointer 359 246 right
pointer 359 246
pointer 333 186 left
pointer 333 186
pointer 333 156 left
pointer 333 156
run 4
shot mouse
# The face away from the keys takes the keyboard.
pointer 294 277 left
pointer 294 277
text c1-99999999=*2=
run 60
shot keys
# Typed on into an error; only C leaves it.
text /0=123
run 40
shot error
)";

Screen StripShowing(const char* text) {
  return DrawnScreen([text] {
    DrawBar(263 + 9, 136 + 159, 95, 25, 15);
    DrawText(static_cast<int16_t>(263 + 93 -
                                  8 * static_cast<int>(std::strlen(text))),
             136 + 175, 0, text);
  });
}

TEST(CalculatorScenarioTest, StripShowsTheResultOfMouseAndKeys) {
  const ReplayRun run = RunScript(kCalculatorScenario);
  ASSERT_EQ(run.error, "");
  const Area white_box{263 + 9, 136 + 159, 95, 25};
  const struct {
    const char* shot;
    const char* text;
  } expected[] = {
      {"mouse", "0.333333"}, {"keys", "-199999996"}, {"error", "Error"}};
  for (const auto& e : expected) {
    const platform::Shot* shot = FindShot(run, e.shot);
    ASSERT_NE(shot, nullptr);
    EXPECT_TRUE(ScreensMatch(ScreenOf(*shot), StripShowing(e.text),
                             std::string("calculator-") + e.shot, white_box));
  }
}

// The calculator's window on the desktop: where it sits, its keys, and the
// strip painted on the screen.
class CalculatorTest : public DesktopTest {
 protected:
  void SetUp() override {
    DesktopTest::SetUp();
    CalculatorInit();
    ASSERT_NE(TheCalc.window, nullptr);
  }
  static Window* Calc() { return TheCalc.window; }

  // The display strip's white box with a pixel around it, and the four
  // columns left of it where an eleven-character text begins.
  static std::vector<uint8_t> Strip() {
    return AreaPixels(CurrentScreen(), Area{Calc()->x + 4, Calc()->y + 158, 101, 27});
  }

  // The strip as drawing the window shows it now, from the state alone.
  static std::vector<uint8_t> StripAsRedrawn() {
    WindowDraw(Calc());
    return Strip();
  }

  static void Click(int16_t control, uint16_t buttons) {
    SharedEvent.type = EV_CLICK;
    SharedEvent.x = 0;
    SharedEvent.y = 0;
    SharedEvent.buttons = buttons;
    SharedEvent.window = Calc();
    SharedEvent.control = control;
    DispatchEvent(CalculatorEvHandler, &SharedEvent);
  }
  static void IconClick(uint16_t buttons) {
    SharedEvent.type = EV_CLICK;
    SharedEvent.buttons = buttons;
    SharedEvent.window = ICON_BAR_WINDOW;
    SharedEvent.control = 0;
    DispatchEvent(CalculatorEvHandler, &SharedEvent);
  }
  static void Key(uint16_t code) {
    SharedEvent.type = EV_KEY;
    SharedEvent.key = code;
    DispatchEvent(CalculatorEvHandler, &SharedEvent);
  }
};

// Its window's record is checked with the other applications' in
// apps_records_test.
TEST_F(CalculatorTest, WindowCarriesSeventeenKeys) {
  const Window* w = Calc();
  struct Key {
    char label;
    int16_t x, y;
  };
  const Key keys[] = {
      {'0', 8, 8},   {'1', 8, 38},  {'2', 34, 38}, {'3', 60, 38}, {'4', 8, 68},
      {'5', 34, 68}, {'6', 60, 68}, {'7', 8, 98},  {'8', 34, 98}, {'9', 60, 98},
      {'.', 34, 8},  {'=', 60, 8},  {'+', 86, 8},  {'-', 86, 38}, {'*', 86, 68},
      {'/', 86, 98}, {'C', 86, 128}};
  for (int i = 0; i < 17; ++i) {
    const Control* c = w->controls[i];
    ASSERT_NE(c, nullptr) << i;
    EXPECT_EQ(c->label[0], keys[i].label) << i;
    EXPECT_EQ(c->label[1], '\0') << i;
    EXPECT_EQ(c->x, keys[i].x) << i;
    EXPECT_EQ(c->y, keys[i].y) << i;
    EXPECT_EQ(c->w, 18) << i;
    EXPECT_EQ(c->h, 21) << i;
    EXPECT_EQ(c->value, 0);
    EXPECT_EQ(c->attr1, 0);
    EXPECT_EQ(c->attr2, 15);
    // The middle of each key's white face finds it.
    EXPECT_EQ(ControlAt(w, static_cast<int16_t>(w->x + 1 + keys[i].x + 9),
                        static_cast<int16_t>(w->y + 1 + keys[i].y + 11)),
              i);
  }
  EXPECT_EQ(w->controls[17], nullptr);
  EXPECT_STREQ(TheCalc.display, "0");
}

TEST_F(CalculatorTest, OpensOnAnyIconClickAndShowsItsDisplay) {
  IconClick(BUTTON_RIGHT);
  ASSERT_NE(Calc()->flags & WF_OPEN, 0);
  const int x = Calc()->x;
  const int y = Calc()->y;
  // The "0" sits in the last character cell, ending at work-area x 91.
  bool ink = false;
  for (int px = x + 85; px <= x + 92; ++px) {
    for (int py = y + 168; py <= y + 175; ++py) ink |= PixelAt(px, py) == 0;
  }
  EXPECT_TRUE(ink);
  for (int px = x + 9; px <= x + 84; ++px) {
    for (int py = y + 159; py <= y + 184; ++py) {
      ASSERT_EQ(PixelAt(px, py), 15) << px << "," << py;
    }
  }
  SaveShot("open");
}

TEST_F(CalculatorTest, TypedStripEqualsTheStripDrawnByTheWindow) {
  IconClick(BUTTON_LEFT);
  const char* const sequences[] = {"7", "1/3=", "12345678",
                                   "2/0=", "1-99999999=*2=*10="};
  for (const char* keys : sequences) {
    Type(std::string("c") + keys);
    const std::vector<uint8_t> typed = Strip();
    EXPECT_EQ(typed, StripAsRedrawn()) << keys;
  }
  SaveShot("long-result");
}

TEST_F(CalculatorTest, LongResultStartsLeftOfTheStrip) {
  IconClick(BUTTON_LEFT);
  const int x = Calc()->x;
  const int y = Calc()->y;
  // The first of eleven cells, x + 5 to x + 12, starts 4 columns left of
  // the white box (x + 9), over the face; ten cells leave it alone.
  Type("1-99999999=*2=");
  ASSERT_STREQ(TheCalc.display, "-199999996");
  const Area first_cell{x + 5, y + 168, 7, 7};
  const Screen ten = CurrentScreen();
  Type("c");
  EXPECT_TRUE(ScreensMatch(CurrentScreen(), ten, TestLabel("calculator", "ten"), first_cell));
  Type("1-99999999=*2=*10=");
  ASSERT_STREQ(TheCalc.display, "-1999999960");
  EXPECT_NE(AreaPixels(CurrentScreen(), first_cell), AreaPixels(ten, first_cell));
  EXPECT_EQ(Strip(), StripAsRedrawn());
  SaveShot("eleven");
}

TEST_F(CalculatorTest, UnusedKeyStillRepaintsTheStrip) {
  IconClick(BUTTON_LEFT);
  Type("42");
  const std::vector<uint8_t> shown = Strip();
  DrawBar(static_cast<int16_t>(Calc()->x + 9),
          static_cast<int16_t>(Calc()->y + 159), 95, 25, 2);
  Key(0x181);  // F1
  EXPECT_EQ(Strip(), shown);
}

TEST_F(CalculatorTest, KeysActWhileClosedWithoutPainting) {
  IconClick(BUTTON_LEFT);
  Click(-1, BUTTON_LEFT);  // focus, which the window keeps when closed
  Type("6*7");
  SharedEvent.type = EV_CLOSE;
  SharedEvent.window = nullptr;  // not looked at
  DispatchEvent(CalculatorEvHandler, &SharedEvent);
  ASSERT_EQ(Calc()->flags & WF_OPEN, 0);
  const Screen desktop = CurrentScreen();
  Key('=');
  Key(0x181);
  EXPECT_TRUE(ScreensMatch(CurrentScreen(), desktop, TestLabel("calculator", "desktop")));
  EXPECT_STREQ(TheCalc.display, "42");
  IconClick(BUTTON_LEFT);
  const std::vector<uint8_t> reopened = Strip();
  Type("c42");
  EXPECT_EQ(Strip(), reopened);
}

// A window of the test's own, to lie in front of the calculator.
int16_t FrontOwner(Event*) { return 1; }

TEST_F(CalculatorTest, WindowInFrontStaysInFront) {
  IconClick(BUTTON_LEFT);
  ASSERT_EQ(RegisterTask("Front", FrontOwner, CalculatorIcon, 0), 1);
  auto* front = static_cast<Window*>(platform::zero_alloc(sizeof(Window)));
  ASSERT_NE(front, nullptr);
  // Over the left half of the display strip.
  front->x = static_cast<int16_t>(Calc()->x - 60);
  front->y = static_cast<int16_t>(Calc()->y + 150);
  front->w = 110;
  front->h = 60;
  front->min_w = -1;
  front->max_w = -1;
  front->flags = WF_TITLE | WF_RESERVED;
  front->frame_colour = front->title_colour = front->work_colour = -1;
  front->focus_colour = front->thumb_colour = front->trough_colour = -1;
  front->work_colour = 10;
  front->controls[0] = CONTROLS_UNSET;
  ASSERT_EQ(WindowRegister(front), 0);
  ASSERT_EQ(WindowOpen(front), 0);
  const Screen covered = CurrentScreen();
  Type("123456");
  EXPECT_TRUE(ScreensMatch(CurrentScreen(), covered, TestLabel("calculator", "covered"),
                           Area{front->x, front->y, front->w, front->h}));
  // The part of the strip that shows is painted.
  EXPECT_STREQ(TheCalc.display, "123456");
  bool ink = false;
  for (int px = Calc()->x + 85; px <= Calc()->x + 92; ++px) {
    for (int py = Calc()->y + 168; py <= Calc()->y + 175; ++py) {
      ink |= PixelAt(px, py) == 0;
    }
  }
  EXPECT_TRUE(ink);
  SaveShot("front");
}

TEST_F(CalculatorTest, ClicksPressKeysAndOnlyTheFaceTakesTheFocus) {
  IconClick(BUTTON_LEFT);
  Click(7, BUTTON_LEFT);                  // 7
  Click(12, BUTTON_RIGHT);                // +
  Click(8, BUTTON_MIDDLE | BUTTON_LEFT);  // 8
  Click(11, BUTTON_LEFT);                 // =
  EXPECT_STREQ(TheCalc.display, "15");
  EXPECT_EQ(Calc()->flags & WF_FOCUS, 0);
  EXPECT_EQ(FocusedOwner(), nullptr);
  Click(16, BUTTON_LEFT);  // C
  EXPECT_STREQ(TheCalc.display, "0");
  // Indices past the keys are no key.
  Click(17, BUTTON_LEFT);
  Click(31, BUTTON_LEFT);
  Click(200, BUTTON_LEFT);
  EXPECT_STREQ(TheCalc.display, "0");
  Click(-1, BUTTON_LEFT);
  EXPECT_NE(Calc()->flags & WF_FOCUS, 0);
  EXPECT_EQ(FocusedOwner(), &CalculatorEvHandler);
  Key('9');
  EXPECT_STREQ(TheCalc.display, "9");
}

TEST_F(CalculatorTest, EventsForOtherWindowsAndIdleChangeNothing) {
  IconClick(BUTTON_LEFT);
  Type("5");
  const Screen screen = CurrentScreen();
  Window other{};
  SharedEvent.type = EV_CLICK;
  SharedEvent.window = &other;
  SharedEvent.control = 3;
  DispatchEvent(CalculatorEvHandler, &SharedEvent);
  SharedEvent.type = EV_REDRAW;
  SharedEvent.window = &other;
  DispatchEvent(CalculatorEvHandler, &SharedEvent);
  SharedEvent.type = EV_NULL;
  DispatchEvent(CalculatorEvHandler, &SharedEvent);
  EXPECT_TRUE(ScreensMatch(CurrentScreen(), screen, TestLabel("calculator", "screen")));
  EXPECT_STREQ(TheCalc.display, "5");
}

}  // namespace
