// The icon bar: its strip, icon placement by position, the x-to-position
// mapping and presses reaching the task under the pointer.
#include <gtest/gtest.h>

#include <vector>

#include "screen/input.h"
#include "screen/screen.h"
#include "tasks/iconbar.h"
#include "tasks/task.h"
#include "tests/support/fixture.h"

namespace {

std::vector<Event> g_clicks;
std::vector<int> g_clicked;

template <int N>
int16_t Task(Event* event) {
  if (event->type == EV_CLICK) {
    g_clicks.push_back(*event);
    g_clicked.push_back(N);
  }
  return 1;
}

// Solid icons of value 0 (black) in the widths the desktop's icons have.
template <int W, int H>
struct SolidIcon {
  Image bytes[2 + W * H];
  constexpr SolidIcon() : bytes{} {
    bytes[0] = W;
    bytes[1] = H;
  }
};
constexpr SolidIcon<32, 18> kWide;
constexpr SolidIcon<22, 18> kNarrow;
constexpr SolidIcon<33, 17> kOdd;

class IconBarTest : public DesktopTest {
 protected:
  void SetUp() override {
    DesktopTest::SetUp();
    g_clicks.clear();
    g_clicked.clear();
  }
  static void RegisterSix() {
    RegisterTask("Exit", Task<1>, kWide.bytes, 0);
    RegisterTask("Calculator", Task<2>, kNarrow.bytes, 0);
    RegisterTask("Clock", Task<3>, kOdd.bytes, 0);
    RegisterTask("Diary", Task<4>, kWide.bytes, 0);
    RegisterTask("Notepad", Task<5>, kWide.bytes, 0);
    RegisterTask("Filer", Task<6>, kWide.bytes, 1);
  }
  // Columns holding black in row y, within [from, to].
  static std::vector<int> BlackColumns(int y, int from, int to) {
    std::vector<int> columns;
    for (int x = from; x <= to; ++x) {
      if (PixelAt(x, y) == 0) columns.push_back(x);
    }
    return columns;
  }
};

TEST_F(IconBarTest, EmptyTableGivesTheBareBar) {
  RedrawDesktop();
  for (int x = 0; x < 640; ++x) {
    EXPECT_EQ(PixelAt(x, 50), 0) << x;   // black top edge
    EXPECT_EQ(PixelAt(x, 51), 1) << x;   // desktop above it
  }
  for (int y = 1; y <= 49; ++y) {
    EXPECT_EQ(PixelAt(0, y), 0);
    EXPECT_EQ(PixelAt(639, y), 0);
    EXPECT_EQ(PixelAt(1, y), 3);
    EXPECT_EQ(PixelAt(638, y), 3);
  }
  EXPECT_EQ(PixelAt(320, 1), 3);  // no black bottom line: y 0 is off screen
}

TEST_F(IconBarTest, IconsSitCentredAtDoubleHeightInTheirCells) {
  RegisterSix();
  RedrawDesktop();
  SaveShot("six-icons");
  struct Cell {
    int cell_x;
    int width;
    int height;
  };
  // Exit 600, Calculator 560, Clock 520, Diary 480, Notepad 440, Filer 0.
  const Cell cells[] = {{600, 32, 18}, {560, 22, 18}, {520, 33, 17},
                        {480, 32, 18}, {440, 32, 18}, {0, 32, 18}};
  for (const Cell& c : cells) {
    const int left = c.cell_x + (40 - c.width) / 2;
    const int right = left + c.width - 1;
    for (int y = 8; y < 8 + 2 * c.height; ++y) {
      const std::vector<int> black = BlackColumns(y, c.cell_x + 1, c.cell_x + 38);
      ASSERT_FALSE(black.empty()) << c.cell_x << " y " << y;
      EXPECT_EQ(black.front(), left) << c.cell_x << " y " << y;
      EXPECT_EQ(black.back(), right) << c.cell_x << " y " << y;
    }
    EXPECT_TRUE(BlackColumns(7, c.cell_x + 1, c.cell_x + 38).empty());
    EXPECT_TRUE(BlackColumns(8 + 2 * c.height, c.cell_x + 1, c.cell_x + 38).empty());
  }
  // The scan leaves the current task at the last icon drawn: Filer.
  EXPECT_EQ(TheTaskTable.CurrentTask, 5);
}

TEST_F(IconBarTest, AMissingIconEndsTheScanOnItsSide) {
  RegisterTask("One", Task<1>, kWide.bytes, 0);
  RegisterTask("Two", Task<2>, nullptr, 0);
  RegisterTask("Three", Task<3>, kWide.bytes, 0);
  DrawIconBar();
  EXPECT_EQ(PixelAt(610, 20), 0);   // position 1 drawn
  EXPECT_EQ(PixelAt(530, 20), 3);   // position 3 not drawn
  EXPECT_EQ(IconBarHit(530), Task<3>);  // but its cell still answers
}

TEST_F(IconBarTest, XMapsToIconPositions) {
  RegisterTask("R1", Task<1>, kWide.bytes, 0);
  RegisterTask("R2", Task<2>, kWide.bytes, 0);
  RegisterTask("R3", Task<3>, kWide.bytes, 0);
  RegisterTask("R4", Task<4>, kWide.bytes, 0);
  RegisterTask("R5", Task<5>, kWide.bytes, 0);
  RegisterTask("L1", Task<6>, kWide.bytes, 1);
  RegisterTask("L2", Task<7>, kWide.bytes, 1);
  RegisterTask("L3", Task<8>, kWide.bytes, 1);
  struct Case {
    int16_t x;
    EvHandler expected;
  };
  const Case cases[] = {
      {639, Task<1>}, {600, Task<1>}, {599, Task<2>}, {440, Task<5>},
      {439, nullptr}, {300, nullptr}, {120, nullptr}, {119, Task<8>},
      {80, Task<8>},  {79, Task<7>},  {40, Task<7>},  {39, Task<6>},
      {0, Task<6>},
  };
  for (const Case& c : cases) EXPECT_EQ(IconBarHit(c.x), c.expected) << c.x;
}

TEST_F(IconBarTest, PressSendsAClickWithTheIconBarWindow) {
  RegisterSix();
  SharedEvent.key = 77;
  IconBarPress(565, 20, BUTTON_RIGHT);
  ASSERT_EQ(g_clicked.size(), 1u);
  EXPECT_EQ(g_clicked[0], 2);
  const Event& e = g_clicks[0];
  EXPECT_EQ(e.type, EV_CLICK);
  EXPECT_EQ(e.x, 565);
  EXPECT_EQ(e.y, 20);
  EXPECT_EQ(e.buttons, BUTTON_RIGHT);
  EXPECT_EQ(e.window, ICON_BAR_WINDOW);
  EXPECT_EQ(e.control, 0);
  EXPECT_EQ(e.key, 77);  // a click leaves the key field alone
  EXPECT_EQ(TheTaskTable.CurrentTask, 1);

  IconBarPress(300, 20, BUTTON_LEFT);  // position 9: no task
  EXPECT_EQ(g_clicked.size(), 1u);
}

}  // namespace
