// Pointer, keyboard and clock input: y-up positions, the button mapping,
// key codes with the extended-key table, the clock reading.
#include <gtest/gtest.h>

#include <vector>

#include "platform/platform.h"
#include "screen/input.h"
#include "tests/support/fixture.h"

namespace {

using InputTest = DesktopTest;
using platform::kDeviceButtonLeft;
using platform::kDeviceButtonMiddle;
using platform::kDeviceButtonRight;

TEST_F(InputTest, PointerPositionIsYUp) {
  PointerState state{};
  backend().set_pointer(0, 480, 0);
  MouseRead(&state);
  EXPECT_EQ(state.x, 0);
  EXPECT_EQ(state.y, 480);
  backend().set_pointer(0, 1, 0);
  MouseRead(&state);
  EXPECT_EQ(state.y, 1);
  backend().set_pointer(639, 240, 0);
  MouseRead(&state);
  EXPECT_EQ(state.x, 639);
  EXPECT_EQ(state.y, 240);
}

TEST_F(InputTest, ButtonsSwapRightAndMiddle) {
  struct Case {
    uint16_t device;
    uint16_t buttons;
  };
  const Case cases[] = {
      {0, 0},
      {kDeviceButtonLeft, BUTTON_LEFT},
      {kDeviceButtonRight, BUTTON_RIGHT},
      {kDeviceButtonMiddle, BUTTON_MIDDLE},
      {kDeviceButtonLeft | kDeviceButtonRight, 5},
      {kDeviceButtonLeft | kDeviceButtonRight | kDeviceButtonMiddle, 7},
  };
  for (const Case& c : cases) {
    backend().set_pointer(5, 7, c.device);
    PointerState state{};
    MouseRead(&state);
    EXPECT_EQ(state.buttons, c.buttons) << c.device;
  }
}

TEST_F(InputTest, HideAndShowNest) {
  EXPECT_EQ(platform::mouse_level(), -1);  // after the reset
  MouseShow();
  EXPECT_EQ(platform::mouse_level(), 0);
  PointerHide();
  PointerHide();
  PointerShow();
  EXPECT_LT(platform::mouse_level(), 0);
  PointerShow();
  EXPECT_EQ(platform::mouse_level(), 0);
  MouseShow();  // never above shown
  EXPECT_EQ(platform::mouse_level(), 0);
  MouseHide();
  EXPECT_LT(platform::mouse_level(), 0);
}

TEST_F(InputTest, KeyCodes) {
  struct Case {
    std::vector<uint8_t> bytes;
    uint16_t code;
  };
  const Case cases[] = {
      {{'A'}, 65},          {{8}, 8},            {{127}, 8},
      {{0xD7}, 0xD7},       {{0, 0x3B}, 0x181},  {{0, 0x5D}, 0x1DA},
      {{0, 0x8A}, 0x1EC},   {{0, 0x48}, 0x18E},  {{0, 0x50}, 0x18F},
      {{0, 0x47}, 30},      {{0, 0x77}, 30},     {{0, 0x53}, 127},
      {{0, 0x93}, 127},     {{0, 0x68}, 0},      {{0, 0x0F}, 0},
  };
  for (const Case& c : cases) {
    backend().push_key_bytes(c.bytes);
    ASSERT_TRUE(platform::key_waiting());
    EXPECT_EQ(ReadKey(), c.code) << int(c.bytes.back());
    EXPECT_FALSE(platform::key_waiting()) << "one key, all its bytes";
  }
}

TEST_F(InputTest, ExtendedTableFollowsItsRule) {
  // Function keys: F1-F9 0x181.., F10-F12 0x1CA..; Shift +0x10, Ctrl +0x20.
  const uint16_t base[12] = {0x181, 0x182, 0x183, 0x184, 0x185, 0x186,
                             0x187, 0x188, 0x189, 0x1CA, 0x1CB, 0x1CC};
  for (int i = 0; i < 12; ++i) {
    EXPECT_EQ(ExtendedKeyTable[i].code, base[i]);
    EXPECT_EQ(ExtendedKeyTable[12 + i].code, base[i] + 0x10);
    EXPECT_EQ(ExtendedKeyTable[24 + i].code, base[i] + 0x20);
  }
  // Every row's extended code reads as its own key code.
  for (const ExtendedKeyRow& row : ExtendedKeyTable) {
    backend().push_key_bytes({0, static_cast<uint8_t>(row.extended)});
    EXPECT_EQ(ReadKey(), row.code) << std::hex << row.extended;
  }
}

TEST_F(InputTest, ClockReadsTimeThenDateWithTheFullYear) {
  backend().set_clock({13, 5, 9, 42}, {2026, 12, 24});
  ClockReading r{};
  ReadClock(&r);
  EXPECT_EQ(r.hour, 13);
  EXPECT_EQ(r.minute, 5);
  EXPECT_EQ(r.second, 9);
  EXPECT_EQ(r.day, 24);
  EXPECT_EQ(r.month, 12);
  EXPECT_EQ(r.year, 2026);
}

}  // namespace
