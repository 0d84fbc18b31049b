// The session GIF: read back with giflib's own decoder, frame by frame.
// The writer alone (frames only for changes, sub-images, delays, merging,
// palettes, whole-or-nothing files), then a replay's GIF against the
// replay's own shots with the pointer drawn over them.
#include "hosts/kit/gif.h"

#include <gif_lib.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/raster.h"
#include "hosts/kit/view.h"
#include "tests/support/replay_harness.h"

namespace {

namespace fs = std::filesystem;
using platform::kScreenColumns;
using platform::kScreenRows;
using platform::Rgb;

constexpr size_t kPicture = size_t{kScreenRows} * kScreenColumns;

struct Frame {
  int left = 0, top = 0, width = 0, height = 0;
  int delay = -1;           // hundredths of a second
  bool local_map = false;   // a colour table of its own
  std::vector<uint8_t> canvas;  // the whole picture once this frame is drawn
};

struct Decoded {
  bool ok = false;
  int width = 0, height = 0;
  std::vector<Rgb> palette;  // the global colour table
  std::vector<Frame> frames;
};

Decoded Decode(const std::string& path) {
  Decoded out;
  int code = 0;
  GifFileType* gif = DGifOpenFileName(path.c_str(), &code);
  if (gif == nullptr) return out;
  if (DGifSlurp(gif) == GIF_OK && gif->SColorMap != nullptr) {
    out.ok = true;
    out.width = gif->SWidth;
    out.height = gif->SHeight;
    for (int i = 0; i < gif->SColorMap->ColorCount; ++i) {
      const GifColorType& c = gif->SColorMap->Colors[i];
      out.palette.push_back({c.Red, c.Green, c.Blue});
    }
    std::vector<uint8_t> canvas(kPicture, 0);
    for (int i = 0; i < gif->ImageCount; ++i) {
      const SavedImage& image = gif->SavedImages[i];
      Frame frame;
      frame.left = image.ImageDesc.Left;
      frame.top = image.ImageDesc.Top;
      frame.width = image.ImageDesc.Width;
      frame.height = image.ImageDesc.Height;
      frame.local_map = image.ImageDesc.ColorMap != nullptr;
      GraphicsControlBlock control;
      if (DGifSavedExtensionToGCB(gif, i, &control) == GIF_OK) {
        frame.delay = control.DelayTime;
        EXPECT_EQ(control.DisposalMode, DISPOSE_DO_NOT);
        EXPECT_EQ(control.TransparentColor, NO_TRANSPARENT_COLOR);
      }
      for (int row = 0; row < frame.height; ++row) {
        std::memcpy(&canvas[static_cast<size_t>(frame.top + row) * kScreenColumns +
                            frame.left],
                    image.RasterBits + static_cast<size_t>(row) * frame.width,
                    static_cast<size_t>(frame.width));
      }
      frame.canvas = canvas;
      out.frames.push_back(std::move(frame));
    }
  }
  DGifCloseFile(gif, &code);
  return out;
}

std::vector<Rgb> DesktopPalette() {
  std::vector<Rgb> palette(platform::kDefaultPalette,
                           platform::kDefaultPalette + 16);
  palette[3] = {240, 240, 230};
  return palette;
}

fs::path Folder(const char* name) {
  const fs::path dir = fs::path(VELTRIN_TEST_OUTPUT_DIR) / "gif" / name;
  fs::remove_all(dir);
  fs::create_directories(dir);
  return dir;
}

std::vector<uint8_t> Filled(uint8_t colour) {
  return std::vector<uint8_t>(kPicture, colour);
}

void Paint(std::vector<uint8_t>& picture, int left, int top, int width,
           int height, uint8_t colour) {
  for (int row = top; row < top + height; ++row) {
    std::memset(&picture[static_cast<size_t>(row) * kScreenColumns + left],
                colour, static_cast<size_t>(width));
  }
}

TEST(GifWriter, FramesOnlyForChangesEachItsChangedRectangle) {
  const fs::path dir = Folder("frames");
  const std::string path = (dir / "s.gif").string();
  const std::vector<Rgb> palette = DesktopPalette();
  platform::GifWriter writer(path);
  std::vector<uint8_t> picture = Filled(1);
  ASSERT_TRUE(writer.picture(picture.data(), palette.data(), 0));
  ASSERT_TRUE(writer.picture(picture.data(), palette.data(), 50));  // same
  std::vector<uint8_t> second = picture;
  Paint(second, 10, 20, 30, 5, 4);
  ASSERT_TRUE(writer.picture(second.data(), palette.data(), 100));
  ASSERT_TRUE(writer.picture(second.data(), palette.data(), 200));  // same
  // Two changes 10 ms apart are one frame: the later picture, at the time
  // of the earlier.
  std::vector<uint8_t> brief = second;
  Paint(brief, 600, 400, 5, 5, 9);
  ASSERT_TRUE(writer.picture(brief.data(), palette.data(), 215));
  std::vector<uint8_t> third = second;
  Paint(third, 630, 470, 10, 10, 12);
  ASSERT_TRUE(writer.picture(third.data(), palette.data(), 225));
  std::string error;
  ASSERT_TRUE(writer.finish(1234, &error)) << error;
  EXPECT_EQ(writer.frames(), 3u);

  const Decoded gif = Decode(path);
  ASSERT_TRUE(gif.ok);
  EXPECT_EQ(gif.width, 640);
  EXPECT_EQ(gif.height, 480);
  EXPECT_EQ(gif.palette, palette);
  ASSERT_EQ(gif.frames.size(), 3u);
  const Frame& a = gif.frames[0];
  EXPECT_EQ((std::vector<int>{a.left, a.top, a.width, a.height, a.delay}),
            (std::vector<int>{0, 0, 640, 480, 10}));
  const Frame& b = gif.frames[1];
  EXPECT_EQ((std::vector<int>{b.left, b.top, b.width, b.height, b.delay}),
            (std::vector<int>{10, 20, 30, 5, 11}));
  const Frame& c = gif.frames[2];
  EXPECT_EQ((std::vector<int>{c.left, c.top, c.width, c.height, c.delay}),
            (std::vector<int>{630, 470, 10, 10, 102}));
  EXPECT_TRUE(a.canvas == picture);
  EXPECT_TRUE(b.canvas == second);
  EXPECT_TRUE(c.canvas == third);
  EXPECT_FALSE(a.local_map || b.local_map || c.local_map);

  // The file is made as any other the program writes: the usual mode.
  struct stat info {};
  ASSERT_EQ(stat(path.c_str(), &info), 0);
  const mode_t mask = umask(0);
  umask(mask);
  EXPECT_EQ(info.st_mode & 0777, 0666 & ~mask);
  // And nothing else is left in the folder.
  EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 1);
}

TEST(GifWriter, ANewPaletteIsAWholeFrameWithItsOwnColours) {
  const fs::path dir = Folder("palette");
  const std::string path = (dir / "p.gif").string();
  std::vector<Rgb> palette = DesktopPalette();
  platform::GifWriter writer(path);
  const std::vector<uint8_t> picture = Filled(3);
  ASSERT_TRUE(writer.picture(picture.data(), palette.data(), 0));
  palette[3] = {10, 20, 30};
  ASSERT_TRUE(writer.picture(picture.data(), palette.data(), 500));
  std::string error;
  ASSERT_TRUE(writer.finish(600, &error)) << error;
  const Decoded gif = Decode(path);
  ASSERT_TRUE(gif.ok);
  ASSERT_EQ(gif.frames.size(), 2u);
  EXPECT_EQ(gif.palette, DesktopPalette());
  EXPECT_EQ(gif.frames[1].width, 640);
  EXPECT_EQ(gif.frames[1].height, 480);
  EXPECT_TRUE(gif.frames[1].local_map);
  // The last frame shows at least a GIF's shortest time.
  EXPECT_EQ(gif.frames[1].delay, 10);
}

TEST(GifWriter, FailuresLeaveNoFile) {
  const fs::path dir = Folder("failures");
  // Nothing to show.
  {
    platform::GifWriter writer((dir / "empty.gif").string());
    std::string error;
    EXPECT_FALSE(writer.finish(100, &error));
    EXPECT_EQ(error, "cannot write " + (dir / "empty.gif").string() +
                         ": no picture to write");
  }
  // A folder that is not there.
  {
    const std::string path = (dir / "missing" / "x.gif").string();
    platform::GifWriter writer(path);
    const std::vector<uint8_t> picture = Filled(1);
    const std::vector<Rgb> palette = DesktopPalette();
    EXPECT_TRUE(writer.picture(picture.data(), palette.data(), 0));
    // The first frame is written once the second comes.
    std::vector<uint8_t> next = Filled(2);
    EXPECT_FALSE(writer.picture(next.data(), palette.data(), 100));
    std::string error;
    EXPECT_FALSE(writer.finish(200, &error));
    EXPECT_EQ(error, "cannot write " + path + ": No such file or directory");
  }
  // Abandoned half-way: the destructor removes what was begun.
  {
    platform::GifWriter writer((dir / "abandoned.gif").string());
    const std::vector<Rgb> palette = DesktopPalette();
    for (uint8_t colour = 0; colour < 4; ++colour) {
      const std::vector<uint8_t> picture = Filled(colour);
      writer.picture(picture.data(), palette.data(), colour * 100u);
    }
  }
  EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 0);
}

// The expected frame: a shot with the pointer drawn over it in the
// palette's black and white, from the pointer's own picture.
std::vector<uint8_t> WithPointer(const platform::Shot& shot, int x, int y_up) {
  std::vector<uint8_t> picture = shot.pixels;
  const int column = x, row = kScreenRows - y_up;
  for (int dy = 0; dy < platform::kPointerHeight; ++dy) {
    for (int dx = 0; dx < platform::kPointerWidth; ++dx) {
      const int px = column + dx, py = row + dy;
      if (px >= kScreenColumns || py >= kScreenRows) continue;
      const platform::PointerCell cell = platform::pointer_cell(dx, dy);
      if (cell == platform::PointerCell::kClear) continue;
      picture[static_cast<size_t>(py) * kScreenColumns + px] =
          cell == platform::PointerCell::kOutline ? 0 : 15;
    }
  }
  return picture;
}

TEST(SessionGif, AFrameForEachChangeEqualToTheReplaysScreens) {
  // Each `at` stretch changes the picture and ends settled with a shot;
  // the pointer is where the last pointer line put it.
  struct Step {
    const char* lines;
    int x, y;  // the pointer at the shot
  };
  const Step steps[] = {
      {"pointer 320 240\nrun 4\n", 320, 240},
      {"pointer 560 25 left\npointer 560 25\nrun 50\n", 560, 25},
      {"pointer 300 275 left\npointer 300 275\nrun 4\n", 300, 275},
      {"key 7\nrun 3\n", 300, 275},
      {"key *\nkey 6\nrun 6\n", 300, 275},
      {"key =\nrun 3\n", 300, 275},
      // A drag of the title bar, its outline shown on the way.
      {"pointer 320 333 left\nrun 2\npointer 200 300 left\nrun 2\n", 200, 300},
      {"pointer 200 300\nrun 4\n", 200, 300},
      // The pointer alone moving is a change of the picture too.
      {"pointer 100 100\nrun 4\n", 100, 100},
  };
  std::string script;
  uint64_t ms = 0;
  int index = 0;
  for (const Step& step : steps) {
    script += "at " + std::to_string(ms) + "\n" + step.lines + "shot f" +
              std::to_string(index++) + "\n";
    ms += 250 + 10 * static_cast<uint64_t>(index);
  }
  script += "at " + std::to_string(ms) + "\nrun 1\n";

  const fs::path dir = Folder("session");
  ReplayFlags flags;
  flags.gif_path = (dir / "session.gif").string();
  const ReplayRun run = RunScript(script, flags);
  ASSERT_EQ(run.status, 0) << run.error;
  ASSERT_EQ(run.shots.size(), std::size(steps));
  const Decoded gif = Decode(flags.gif_path);
  ASSERT_TRUE(gif.ok);
  EXPECT_EQ(gif.palette, DesktopPalette());
  ASSERT_EQ(gif.frames.size(), std::size(steps));
  EXPECT_EQ(run.gif_frames, std::size(steps));
  uint64_t start = 0;
  for (size_t i = 0; i < std::size(steps); ++i) {
    const std::vector<uint8_t> expected =
        WithPointer(run.shots[i], steps[i].x, steps[i].y);
    EXPECT_TRUE(gif.frames[i].canvas == expected) << "frame " << i;
    const uint64_t next = start + 250 + 10 * (i + 1);
    EXPECT_EQ(gif.frames[i].delay, static_cast<int>(next / 10 - start / 10))
        << "frame " << i;
    start = next;
    if (i > 0) {
      // Only the changed rectangle, and all of it.
      const Frame& f = gif.frames[i];
      EXPECT_LT(static_cast<size_t>(f.width) * f.height, kPicture) << i;
      int top = kScreenRows, bottom = -1, left = kScreenColumns, right = -1;
      for (int y = 0; y < kScreenRows; ++y) {
        for (int x = 0; x < kScreenColumns; ++x) {
          const size_t at = static_cast<size_t>(y) * kScreenColumns + x;
          if (gif.frames[i - 1].canvas[at] == f.canvas[at]) continue;
          top = std::min(top, y), bottom = std::max(bottom, y);
          left = std::min(left, x), right = std::max(right, x);
        }
      }
      EXPECT_EQ((std::vector<int>{f.left, f.top, f.width, f.height}),
                (std::vector<int>{left, top, right - left + 1, bottom - top + 1}))
          << "frame " << i;
    }
  }
}

TEST(SessionGif, WithoutAtLinesAPollIsAMillisecond) {
  const fs::path dir = Folder("paced");
  ReplayFlags flags;
  flags.gif_path = (dir / "paced.gif").string();
  const ReplayRun run = RunScript(
      "pointer 100 100\nrun 300\npointer 200 200\nrun 1000\n", flags);
  ASSERT_EQ(run.status, 0) << run.error;
  const Decoded gif = Decode(flags.gif_path);
  ASSERT_TRUE(gif.ok);
  ASSERT_EQ(gif.frames.size(), 2u);
  // The first picture at the first poll, the move 301 polls later, and the
  // last shown until the 1302nd poll, where the script has run out.
  EXPECT_EQ(gif.frames[0].delay, 30);
  EXPECT_EQ(gif.frames[1].delay, 100);
}

TEST(SessionGif, AFailedReplayWritesNoGif) {
  const fs::path dir = Folder("failed");
  ReplayFlags flags;
  flags.gif_path = (dir / "never.gif").string();
  flags.stall_polls = 1000;
  const ReplayRun stalled =
      RunScript("pointer 620 25 right\npointer 620 25\n", flags);
  EXPECT_EQ(stalled.status, 3);
  ReplayFlags no_display = flags;
  no_display.no_display = true;
  EXPECT_EQ(RunScript("run 5\n", no_display).status, 5);
  EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 0);
}

}  // namespace
