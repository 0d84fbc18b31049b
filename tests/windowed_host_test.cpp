// The windowed host as a window shows it: a window that keeps every picture
// it presents, the desktop run on it through the session file as the
// veltrin program runs it.
#include "hosts/kit/windowed_host.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "hosts/kit/frame.h"
#include "hosts/kit/presentation.h"
#include "hosts/kit/session_file.h"
#include "platform/platform.h"
#include "shell/desktop.h"

namespace {

using platform::kScreenColumns;
using platform::kScreenRows;

constexpr uint32_t kBlack = 0xFF000000u;
constexpr uint32_t kWhite = 0xFFFFFFFFu;

// A window without a window system: its events are a count of polls after
// which it is closed; its real pointer is outside it, so the picture is
// the screen alone.
class KeptPictures : public platform::WindowedHost {
 public:
  struct Picture {
    std::vector<uint32_t> pixels;
    bool resuming;  // presented before the session went live
  };

  explicit KeptPictures(uint64_t live_polls)
      : WindowedHost(platform::KeptSettings{}), live_polls_(live_polls) {}

  // While this is true the session is still being resumed.
  void watch_resume(std::function<bool()> resuming) { resuming_ = std::move(resuming); }
  const std::vector<Picture>& pictures() const { return pictures_; }
  int event_takes_resuming() const { return event_takes_resuming_; }

  bool open_display() override {
    open_ = true;
    set_window_measure(kScreenColumns, kScreenRows, kScreenColumns, kScreenRows);
    set_pointer_outside(true);
    window_opened();
    return true;
  }
  void close_display() override { open_ = false; }
  bool mouse_present() override { return true; }
  platform::TimeOfDay time_of_day() override { return {12, 0, 0, 0}; }
  platform::CalendarDate date() override { return {2000, 1, 1}; }
  void console_write(std::string_view) override {}

 protected:
  bool window_open() const override { return open_; }
  void take_events(bool) override {
    if (resuming_()) {
      ++event_takes_resuming_;
    } else if (++live_takes_ >= live_polls_) {
      window_closed();
    }
  }
  bool picture_changed() const override {
    return presentation_.changed(platform::gfx(), current_pointer(), progress_look());
  }
  void present() override {
    presentation_.update(platform::gfx(), current_pointer(), progress_look());
    const uint32_t* p = presentation_.pixels();
    pictures_.push_back({{p, p + kScreenColumns * kScreenRows}, resuming_()});
    frame_shown();
  }
  void wait_for_events(int) override {}
  bool interrupted() const override { return false; }
  bool fullscreen() const override { return false; }
  void toggle_fullscreen() override {}
  int largest_window_scale() override { return 1; }
  void set_window_scale(int) override {}
  std::string clipboard_text() override { return ""; }

 private:
  platform::Presentation presentation_;
  std::function<bool()> resuming_ = [] { return false; };
  std::vector<Picture> pictures_;
  uint64_t live_polls_;
  uint64_t live_takes_ = 0;
  int event_takes_resuming_ = 0;
  bool open_ = false;
};

// The progress picture drawn anew here: black, the bar's white outline,
// and `filled` columns of its inside white.
std::vector<uint32_t> ProgressPicture(int filled) {
  std::vector<uint32_t> out(kScreenColumns * kScreenRows, kBlack);
  const int left = platform::kProgressLeft, top = platform::kProgressTop;
  const int right = left + platform::kProgressWidth - 1;
  const int bottom = top + platform::kProgressHeight - 1;
  const int inset = platform::kProgressInset;
  for (int y = top; y <= bottom; ++y) {
    for (int x = left; x <= right; ++x) {
      const bool outline = y == top || y == bottom || x == left || x == right;
      const bool inside = y >= top + inset && y <= bottom - inset && x >= left + inset &&
                          x < left + inset + filled;
      if (outline || inside) out[y * kScreenColumns + x] = kWhite;
    }
  }
  return out;
}

// Columns of the bar's inside that are white, along its middle row.
int FilledColumns(const std::vector<uint32_t>& picture) {
  const int y = platform::kProgressTop + platform::kProgressHeight / 2;
  int x = platform::kProgressLeft + platform::kProgressInset;
  int filled = 0;
  while (picture[y * kScreenColumns + x + filled] == kWhite) ++filled;
  return filled;
}

std::vector<uint32_t> ScreenAsShown() {
  const platform::Raster& screen = platform::gfx();
  platform::FrameColours colours;
  platform::make_frame_colours(screen.palette(), &colours);
  std::vector<uint32_t> out(kScreenColumns * kScreenRows);
  platform::convert_rows(screen.pixels(), colours, out.data(), 0, kScreenRows - 1);
  return out;
}

// A long resume shows a bar over a black picture, each time the progress
// line is written, filled to the share that line gives; the screen is
// never drawn into, and once the session is live the window shows it.
TEST(WindowedHost, ResumeShowsItsProgressOverABlackPicture) {
  const std::string dir = std::string(VELTRIN_TEST_OUTPUT_DIR) + "/windowed-host";
  std::filesystem::create_directories(dir);
  const std::string path = dir + "/long.vlt";
  std::string text = "# rec\n";
  for (int i = 0; i < 300; ++i) text += "pointer " + std::to_string(100 + i) + " 100\nrun 50\n";
  {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    std::fwrite(text.data(), 1, text.size(), f);
    std::fclose(f);
  }
  platform::CommandLine line;
  line.session = platform::SessionFileUse::kResume;
  line.session_file = path;
  KeptPictures window(/*live_polls=*/200);
  platform::SessionFile session;
  int64_t now = 0;
  session.use_clock([&now] { return now += 20; }, [&now](int64_t ms) { now += ms; });
  session.show_progress_in([&window](int permille) { window.show_progress(permille); });
  ASSERT_FALSE(session.prepare(line, window).has_value());
  auto* player = dynamic_cast<platform::SessionPlayer*>(&session.backend());
  ASSERT_NE(player, nullptr);
  window.watch_resume([player] { return player->live() == nullptr; });
  ::testing::internal::CaptureStderr();
  RunDesktop(session.backend());
  session.finish(false);
  const std::string said = ::testing::internal::GetCapturedStderr();
  const std::vector<uint32_t> last_screen = ScreenAsShown();
  platform::install(nullptr);

  // The shares the progress line gave, in order.
  std::vector<long long> shares;
  for (size_t at = said.find("%)"); at != std::string::npos; at = said.find("%)", at + 1)) {
    const size_t open = said.rfind('(', at);
    shares.push_back(std::stoll(said.substr(open + 1, at - open - 1)));
  }
  ASSERT_GE(shares.size(), 2u) << said;

  std::vector<const KeptPictures::Picture*> resuming, live;
  for (const auto& picture : window.pictures()) {
    (picture.resuming ? resuming : live).push_back(&picture);
  }
  ASSERT_EQ(resuming.size(), shares.size());
  EXPECT_EQ(window.event_takes_resuming(), static_cast<int>(shares.size()));
  const int inside = platform::kProgressWidth - 2 * platform::kProgressInset;
  int before = -1;
  for (size_t i = 0; i < resuming.size(); ++i) {
    SCOPED_TRACE("progress picture " + std::to_string(i));
    const int filled = FilledColumns(resuming[i]->pixels);
    // The share the line gave, in whole columns: a percent is ten steps.
    EXPECT_GE(filled, shares[i] * 10 * inside / 1000);
    EXPECT_LE(filled, (shares[i] * 10 + 9) * inside / 1000);
    EXPECT_GT(filled, before);
    before = filled;
    EXPECT_TRUE(resuming[i]->pixels == ProgressPicture(filled));
  }
  // Live: the screen, nothing of the bar left.
  ASSERT_FALSE(live.empty());
  EXPECT_TRUE(live.back()->pixels == last_screen);
  EXPECT_NE(live.front()->pixels[platform::kProgressTop * kScreenColumns +
                                 platform::kProgressLeft],
            kWhite);
}

}  // namespace
