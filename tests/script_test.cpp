// The replay script: the fields each command yields, clamping, Latin-1
// text, comments, the exact message for each malformed line, and how the
// headless backend carries the lines out at the program's input polls.
#include "hosts/kit/script.h"

#include <gtest/gtest.h>

#include "hosts/headless/headless_backend.h"
#include "platform/platform.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace {

using platform::parse_script;
using platform::Script;
using platform::ScriptLine;
using Kind = platform::ScriptLine::Kind;

Script Parse(std::string_view text) {
  auto result = parse_script(text, "s.txt");
  if (auto* error = std::get_if<std::string>(&result)) {
    ADD_FAILURE() << "unexpected error: " << *error;
    return Script{};
  }
  return std::get<Script>(std::move(result));
}

// The single command of a one-line script.
ScriptLine One(std::string_view text) {
  Script script = Parse(text);
  if (script.lines.size() != 1) {
    ADD_FAILURE() << "expected one command in: " << text;
    return ScriptLine{};
  }
  return script.lines[0];
}

std::string Error(std::string_view text) {
  auto result = parse_script(text, "dir/s.txt");
  if (auto* error = std::get_if<std::string>(&result)) return *error;
  return "(parsed)";
}

TEST(Script, PointerLinesClampAndMapButtons) {
  struct Case {
    const char* line;
    int16_t x, y;
    uint16_t device_buttons;
  };
  const Case cases[] = {
      {"pointer 5 7", 5, 7, 0},
      {"pointer 0 480 none", 0, 480, 0},
      {"pointer 639 1 left", 639, 1, 1},
      {"pointer 1 2 right", 1, 2, 2},
      {"pointer 1 2 middle", 1, 2, 4},
      {"pointer 1 2 left+right", 1, 2, 3},
      {"pointer 1 2 right+middle+left", 1, 2, 7},
      // A mouse driver confines the pointer to the screen.
      {"pointer -1 0", 0, 1, 0},
      {"pointer 640 481", 639, 480, 0},
      {"pointer -99999999999 99999999999", 0, 480, 0},
      {"  pointer\t10   20\tleft  ", 10, 20, 1},
  };
  for (const Case& c : cases) {
    const ScriptLine line = One(c.line);
    EXPECT_EQ(line.kind, Kind::kPointer) << c.line;
    EXPECT_EQ(line.x, c.x) << c.line;
    EXPECT_EQ(line.y, c.y) << c.line;
    EXPECT_EQ(line.device_buttons, c.device_buttons) << c.line;
  }
}

TEST(Script, KeyAndTextLinesGiveKeyboardBytes) {
  struct Case {
    const char* line;
    std::vector<uint8_t> bytes;
  };
  const Case cases[] = {
      {"key a", {'a'}},
      {"key A Enter F1 byte:35", {'A', 13, 0, 0x3B, 35}},
      {"key Ctrl+Backspace Shift+Tab", {127, 0, 0x0F}},
      {"text Hello, world", {'H', 'e', 'l', 'l', 'o', ',', ' ', 'w', 'o', 'r',
                             'l', 'd'}},
      // Everything after the first space is typed, '#' and spaces included.
      {"text  # not a comment ", {' ', '#', ' ', 'n', 'o', 't', ' ', 'a', ' ',
                                  'c', 'o', 'm', 'm', 'e', 'n', 't', ' '}},
      {"text a\tb", {'a', '\t', 'b'}},
      {"text \xC3\x97\xC3\xA9\xC2\xA0\xC3\xBF", {0xD7, 0xE9, 0xA0, 0xFF}},
      {"text x\r", {'x'}},
  };
  for (const Case& c : cases) {
    const ScriptLine line = One(c.line);
    EXPECT_EQ(line.kind, Kind::kKeys) << c.line;
    EXPECT_EQ(line.bytes, c.bytes) << c.line;
  }
}

TEST(Script, ExtendedKeysTakeTheirCodeFromTheSameLine) {
  struct Case {
    const char* line;
    std::vector<uint8_t> bytes;
  };
  const Case cases[] = {
      {"key byte:0 byte:59", {0, 59}},
      // The byte after a 0 is its code whatever it is, 0 included.
      {"key byte:0 byte:0", {0, 0}},
      {"key byte:0 A", {0, 'A'}},
      // The 0 takes F1's own 0 as its code; 0x3B is then a plain ";".
      {"key byte:0 F1", {0, 0, 0x3B}},
      {"key F1 byte:0 byte:0x48 Up", {0, 0x3B, 0, 0x48, 0, 0x48}},
  };
  for (const Case& c : cases) {
    const ScriptLine line = One(c.line);
    EXPECT_EQ(line.kind, Kind::kKeys) << c.line;
    EXPECT_EQ(line.bytes, c.bytes) << c.line;
  }
}

TEST(Script, AtLinesGiveMillisecondsThatNeverDecrease) {
  const Script script = Parse("at 0\nat 0\nrun 1\nat 1500\nat 18446744073709551615");
  ASSERT_EQ(script.lines.size(), 5u);
  EXPECT_EQ(script.lines[0].kind, Kind::kAt);
  EXPECT_EQ(script.lines[0].count, 0u);
  EXPECT_EQ(script.lines[1].count, 0u);
  EXPECT_EQ(script.lines[3].kind, Kind::kAt);
  EXPECT_EQ(script.lines[3].count, 1500u);
  EXPECT_EQ(script.lines[4].count, UINT64_MAX);
  EXPECT_EQ(One("  at 7 # seven").count, 7u);
}

TEST(Script, RunClockAndShotLines) {
  const ScriptLine run = One("run 1000000");
  EXPECT_EQ(run.kind, Kind::kRun);
  EXPECT_EQ(run.count, 1000000u);
  EXPECT_EQ(One("run 0").count, 0u);
  EXPECT_EQ(One("run 18446744073709551615").count, UINT64_MAX);

  const ScriptLine time_only = One("clock 23:59:59");
  EXPECT_EQ(time_only.kind, Kind::kClock);
  EXPECT_EQ(time_only.time.hour, 23);
  EXPECT_EQ(time_only.time.minute, 59);
  EXPECT_EQ(time_only.time.second, 59);
  EXPECT_EQ(time_only.time.hundredths, 0);
  EXPECT_FALSE(time_only.has_date);

  const ScriptLine dated = One("clock 13:05:09 2024-02-29");
  EXPECT_EQ(dated.time.hour, 13);
  EXPECT_EQ(dated.time.minute, 5);
  EXPECT_EQ(dated.time.second, 9);
  EXPECT_TRUE(dated.has_date);
  EXPECT_EQ(dated.date.year, 2024);
  EXPECT_EQ(dated.date.month, 2);
  EXPECT_EQ(dated.date.day, 29);
  EXPECT_EQ(One("clock 00:00:00 2000-02-29").date.day, 29);

  const ScriptLine shot = One("shot desk-top_1.v2");
  EXPECT_EQ(shot.kind, Kind::kShot);
  EXPECT_EQ(shot.name, "desk-top_1.v2");
}

TEST(Script, CommentsBlankLinesAndLineNumbers) {
  const Script script = Parse(
      "\xEF\xBB\xBF# a replay\n"
      "\n"
      "   \t\n"
      "pointer 1 2 # moved\n"
      "key a # typed\r\n"
      "  # indented comment\n"
      "shot one # two\n"
      "run 3");
  EXPECT_EQ(script.name, "s.txt");
  ASSERT_EQ(script.lines.size(), 4u);
  EXPECT_EQ(script.lines[0].line_number, 4);
  EXPECT_EQ(script.lines[0].kind, Kind::kPointer);
  EXPECT_EQ(script.lines[1].line_number, 5);
  EXPECT_EQ(script.lines[1].bytes, std::vector<uint8_t>{'a'});
  EXPECT_EQ(script.lines[2].line_number, 7);
  EXPECT_EQ(script.lines[2].name, "one");
  EXPECT_EQ(script.lines[3].line_number, 8);
  EXPECT_EQ(script.lines[3].count, 3u);

  EXPECT_TRUE(Parse("").lines.empty());
  EXPECT_TRUE(Parse("# only\n\n").lines.empty());
}

TEST(Script, MalformedLinesAreReportedExactly) {
  struct Case {
    std::string text;
    std::string error;
  };
  const Case cases[] = {
      {"jump 1", "dir/s.txt:1: unknown command \"jump\""},
      {"Pointer 1 2", "dir/s.txt:1: unknown command \"Pointer\""},
      {"\n\npointer 1", "dir/s.txt:3: pointer needs X Y [BUTTONS]"},
      {"pointer 1 2 left right", "dir/s.txt:1: pointer needs X Y [BUTTONS]"},
      {"pointer x 2", "dir/s.txt:1: bad X \"x\""},
      {"pointer 1 +2", "dir/s.txt:1: bad Y \"+2\""},
      {"pointer 1 99999999999999999999", "dir/s.txt:1: bad Y "
                                         "\"99999999999999999999\""},
      {"pointer 1 2 Left", "dir/s.txt:1: bad buttons \"Left\" (none, or left, "
                           "middle, right joined by +)"},
      {"pointer 1 2 left+", "dir/s.txt:1: bad buttons \"left+\" (none, or "
                            "left, middle, right joined by +)"},
      {"pointer 1 2 none+left", "dir/s.txt:1: bad buttons \"none+left\" "
                                "(none, or left, middle, right joined by +)"},
      {"pointer 1 2 left+left", "dir/s.txt:1: button \"left\" named twice"},
      {"key", "dir/s.txt:1: key needs at least one TOKEN"},
      {"key # the hash key needs byte:35",
       "dir/s.txt:1: key needs at least one TOKEN"},
      {"key a#b", "dir/s.txt:1: unknown key \"a#b\""},
      {"key a f1", "dir/s.txt:1: unknown key \"f1\""},
      {"key \xC3\x97", "dir/s.txt:1: unknown key \"\\xC3\\x97\""},
      {"text", "dir/s.txt:1: text needs characters to type"},
      {"text ", "dir/s.txt:1: text needs characters to type"},
      {"text \xC4\x80", "dir/s.txt:1: character U+0100 in text is not "
                        "Latin-1"},
      {"text \xE2\x82\xAC", "dir/s.txt:1: character U+20AC in text is not "
                            "Latin-1"},
      {"text \xF0\x9F\x98\x80", "dir/s.txt:1: character U+1F600 in text is "
                                "not Latin-1"},
      {"text \xD7", "dir/s.txt:1: invalid UTF-8 in text"},
      {"text \xC3", "dir/s.txt:1: invalid UTF-8 in text"},
      {"text \xC1\x81", "dir/s.txt:1: invalid UTF-8 in text"},      // overlong
      {"text \xE0\x80\xB8", "dir/s.txt:1: invalid UTF-8 in text"},  // overlong
      {"text \xED\xA0\x80", "dir/s.txt:1: invalid UTF-8 in text"},  // surrogate
      {"text \xC3\x28", "dir/s.txt:1: invalid UTF-8 in text"},
      {"run", "dir/s.txt:1: run needs N"},
      {"run 1 2", "dir/s.txt:1: run needs N"},
      {"run -1", "dir/s.txt:1: bad poll count \"-1\""},
      {"run 1e3", "dir/s.txt:1: bad poll count \"1e3\""},
      {"run 18446744073709551616",
       "dir/s.txt:1: bad poll count \"18446744073709551616\""},
      {"clock", "dir/s.txt:1: clock needs HH:MM:SS [YYYY-MM-DD]"},
      {"clock 12:00:00 2000-01-01 x",
       "dir/s.txt:1: clock needs HH:MM:SS [YYYY-MM-DD]"},
      {"clock 24:00:00", "dir/s.txt:1: bad time \"24:00:00\" (HH:MM:SS, "
                         "00:00:00 to 23:59:59)"},
      {"clock 12:60:00", "dir/s.txt:1: bad time \"12:60:00\" (HH:MM:SS, "
                         "00:00:00 to 23:59:59)"},
      {"clock 12:00:60", "dir/s.txt:1: bad time \"12:00:60\" (HH:MM:SS, "
                         "00:00:00 to 23:59:59)"},
      {"clock 9:00:00", "dir/s.txt:1: bad time \"9:00:00\" (HH:MM:SS, "
                        "00:00:00 to 23:59:59)"},
      {"clock 12:00:00 2023-02-29",
       "dir/s.txt:1: bad date \"2023-02-29\" (YYYY-MM-DD)"},
      {"clock 12:00:00 1900-02-29",
       "dir/s.txt:1: bad date \"1900-02-29\" (YYYY-MM-DD)"},
      {"clock 12:00:00 2000-13-01",
       "dir/s.txt:1: bad date \"2000-13-01\" (YYYY-MM-DD)"},
      {"clock 12:00:00 2000-04-31",
       "dir/s.txt:1: bad date \"2000-04-31\" (YYYY-MM-DD)"},
      {"clock 12:00:00 2000-01-00",
       "dir/s.txt:1: bad date \"2000-01-00\" (YYYY-MM-DD)"},
      {"clock 12:00:00 0000-01-01",
       "dir/s.txt:1: bad date \"0000-01-01\" (YYYY-MM-DD)"},
      {"clock 12:00:00 24-12-24",
       "dir/s.txt:1: bad date \"24-12-24\" (YYYY-MM-DD)"},
      {"shot", "dir/s.txt:1: shot needs NAME"},
      {"shot a b", "dir/s.txt:1: shot needs NAME"},
      {"shot ../up", "dir/s.txt:1: bad shot name \"../up\" (letters, digits, "
                     "- _ . and not starting with .)"},
      {"shot a/b", "dir/s.txt:1: bad shot name \"a/b\" (letters, digits, - _ "
                   ". and not starting with .)"},
      {"shot .hidden", "dir/s.txt:1: bad shot name \".hidden\" (letters, "
                       "digits, - _ . and not starting with .)"},
      {"shot " + std::string(129, 'a'),
       "dir/s.txt:1: bad shot name \"" + std::string(40, 'a') +
           "...\" (letters, digits, - _ . and not starting with .)"},
      {std::string("key a\0b", 7), "dir/s.txt:1: NUL byte in line"},
      {std::string("text \0", 6), "dir/s.txt:1: NUL byte in line"},
      {"run 1\n" + std::string(5000, ' '), "dir/s.txt:2: line too long"},
      {"at", "dir/s.txt:1: at needs MILLISECONDS"},
      {"at 1 2", "dir/s.txt:1: at needs MILLISECONDS"},
      {"at -5", "dir/s.txt:1: bad time \"-5\" (whole milliseconds since the "
                "start)"},
      {"at 1.5", "dir/s.txt:1: bad time \"1.5\" (whole milliseconds since "
                 "the start)"},
      {"at 12:00", "dir/s.txt:1: bad time \"12:00\" (whole milliseconds "
                   "since the start)"},
      {"at 18446744073709551616", "dir/s.txt:1: bad time "
                                  "\"18446744073709551616\" (whole "
                                  "milliseconds since the start)"},
      // Times never go back, however far apart the lines.
      {"at 10\nrun 5\nat 10\n# later\nat 9",
       "dir/s.txt:5: at 9 is earlier than the at 10 before it"},
      // An extended key's 0 has its code on its own line, or the keyboard
      // would hand the program a 0 with nothing after it.
      {"key byte:0", "dir/s.txt:1: byte:0 starts an extended key and needs "
                     "its code after it on the same line (key byte:0 byte:59 "
                     "is F1)"},
      {"key F1 A byte:0\nkey byte:59",
       "dir/s.txt:1: byte:0 starts an extended key and needs its code after "
       "it on the same line (key byte:0 byte:59 is F1)"},
      {"key byte:0 byte:0 byte:0x00",
       "dir/s.txt:1: byte:0 starts an extended key and needs its code after "
       "it on the same line (key byte:0 byte:59 is F1)"},
      // The whole script is checked: a late error still refuses it.
      {"run 1\nrun 2\n\nbogus\nrun 3", "dir/s.txt:4: unknown command "
                                       "\"bogus\""},
      {"run 1\r\n\tjump\r\n", "dir/s.txt:2: unknown command \"jump\""},
      {"\x1B[31m", "dir/s.txt:1: unknown command \"\\x1B[31m\""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Error(c.text), c.error) << c.text;
  }
}

}  // namespace

// Carrying a script out at the program's input polls, on the backend alone.
namespace {

using platform::HeadlessBackend;

HeadlessBackend Backend(std::string_view text,
                        HeadlessBackend::Options options = {}) {
  auto parsed = parse_script(text, "s");
  EXPECT_TRUE(std::holds_alternative<Script>(parsed));
  return HeadlessBackend(std::get<Script>(std::move(parsed)), options);
}

std::string Keys(HeadlessBackend& backend) {
  std::string keys;
  while (backend.key_waiting()) keys += static_cast<char>(backend.read_key_byte());
  return keys;
}

TEST(ScriptRun, PointerLineWaitsForAPointerRead) {
  HeadlessBackend backend = Backend("pointer 10 20 left+middle\n");
  // Before any pointer line the pointer rests mid-screen, no buttons.
  EXPECT_FALSE(backend.key_waiting());
  EXPECT_FALSE(backend.end_requested());
  const platform::MouseReading reading = backend.read_mouse();
  EXPECT_EQ(reading.column, 10);
  EXPECT_EQ(reading.row, 460);
  EXPECT_EQ(reading.buttons, 5);
  EXPECT_FALSE(backend.end_requested());
  // The state stays; the script has run out at the next poll.
  const platform::MouseReading again = backend.read_mouse();
  EXPECT_EQ(again.row, 460);
  EXPECT_TRUE(backend.end_requested());
}

TEST(ScriptRun, PointerBeforeAnyLineIsMidScreen) {
  HeadlessBackend backend = Backend("run 2");
  const platform::MouseReading reading = backend.read_mouse();
  EXPECT_EQ(reading.column, 320);
  EXPECT_EQ(reading.row, 240);
  EXPECT_EQ(reading.buttons, 0);
}

TEST(ScriptRun, OneLinePerPollAndRunOccupiesPolls) {
  HeadlessBackend backend = Backend("key a\nrun 3\nkey b\nrun 0\nrun 0\nkey c");
  EXPECT_TRUE(backend.key_waiting());   // poll 1: key a
  EXPECT_EQ(backend.read_key_byte(), 'a');
  EXPECT_FALSE(backend.key_waiting());  // polls 2 to 4: run 3
  backend.read_mouse();
  EXPECT_FALSE(backend.key_waiting());
  EXPECT_TRUE(backend.key_waiting());   // poll 5: key b
  EXPECT_EQ(backend.read_key_byte(), 'b');
  // run 0 takes no poll: key c comes at the very next one.
  EXPECT_TRUE(backend.key_waiting());
  EXPECT_EQ(backend.read_key_byte(), 'c');
  EXPECT_FALSE(backend.end_requested());
  EXPECT_FALSE(backend.key_waiting());
  EXPECT_TRUE(backend.end_requested());
}

TEST(ScriptRun, KeysQueueAsTyped) {
  HeadlessBackend backend = Backend("key F1 A\ntext \xC3\x97");
  EXPECT_TRUE(backend.key_waiting());
  EXPECT_EQ(backend.read_key_byte(), 0);
  EXPECT_EQ(backend.read_key_byte(), 0x3B);
  EXPECT_EQ(Keys(backend), std::string("A\xD7"));
  // Reading an empty buffer gives 0 and takes nothing.
  EXPECT_EQ(backend.read_key_byte(), 0);
}

TEST(ScriptRun, ClockReadsTheLatestClockLine) {
  HeadlessBackend backend =
      Backend("clock 13:05:09 2024-12-24\nclock 01:02:03\n");
  EXPECT_EQ(backend.time_of_day().hour, 12);
  EXPECT_EQ(backend.time_of_day().minute, 0);
  EXPECT_EQ(backend.date().year, 2000);
  EXPECT_EQ(backend.date().month, 1);
  EXPECT_EQ(backend.date().day, 1);
  backend.key_waiting();
  EXPECT_EQ(backend.time_of_day().hour, 13);
  EXPECT_EQ(backend.time_of_day().minute, 5);
  EXPECT_EQ(backend.time_of_day().second, 9);
  EXPECT_EQ(backend.time_of_day().hundredths, 0);
  EXPECT_EQ(backend.date().year, 2024);
  EXPECT_EQ(backend.date().month, 12);
  EXPECT_EQ(backend.date().day, 24);
  backend.read_mouse();
  EXPECT_EQ(backend.time_of_day().hour, 1);
  EXPECT_EQ(backend.time_of_day().second, 3);
  EXPECT_EQ(backend.date().day, 24);  // a time alone keeps the date
}

TEST(ScriptRun, StallsWithoutPointerReads) {
  HeadlessBackend::Options options;
  options.stall_polls = 5;
  // Polls of a `run` are no stall, however many there are without a
  // pointer read: a recording holds an open status screen so.
  HeadlessBackend backend = Backend("\nrun 20\nkey x\npointer 1 1", options);
  for (int i = 0; i < 20; ++i) backend.key_waiting();
  backend.key_waiting();  // the key: a line carried out starts the count again
  for (int i = 0; i < 4; ++i) backend.key_waiting();
  EXPECT_THROW(backend.key_waiting(), platform::ScriptAborted);
  EXPECT_EQ(backend.error(),
            "s:4: stalled: the program is waiting for a key at this line");
  EXPECT_EQ(backend.error_status(), 3);

  // A pointer line waiting at key polls stalls on its own line.
  HeadlessBackend waiting = Backend("pointer 1 1\npointer 2 2", options);
  waiting.read_mouse();
  for (int i = 0; i < 4; ++i) waiting.key_waiting();
  EXPECT_THROW(waiting.key_waiting(), platform::ScriptAborted);
  EXPECT_EQ(waiting.error(),
            "s:2: stalled: the program is waiting for a key at this line");
}

TEST(ScriptRun, ShotsKeepTheScreenAndReportWriteFailures) {
  platform::Raster& screen = platform::gfx();
  screen.reset();
  screen.plot(3, 4, 9);
  screen.set_palette_entry(3, 240, 240, 230);
  HeadlessBackend backend = Backend("shot first\nshot second");
  backend.read_mouse();
  screen.plot(5, 6, 12);
  backend.read_mouse();
  ASSERT_EQ(backend.shots().size(), 2u);
  const platform::Shot& first = backend.shots()[0];
  EXPECT_EQ(first.name, "first");
  ASSERT_EQ(first.pixels.size(), 640u * 480u);
  EXPECT_EQ(first.pixels[4 * 640 + 3], 9);
  EXPECT_EQ(first.pixels[6 * 640 + 5], 0);
  EXPECT_EQ(first.palette[3], (platform::Rgb{240, 240, 230}));
  EXPECT_EQ(backend.shots()[1].pixels[6 * 640 + 5], 12);

  HeadlessBackend::Options options;
  options.shot_dir = "/nonexistent-veltrin-folder";
  HeadlessBackend failing = Backend("shot a", options);
  EXPECT_THROW(failing.key_waiting(), platform::ScriptAborted);
  EXPECT_EQ(failing.error(),
            "cannot write /nonexistent-veltrin-folder/a.png: No such file or "
            "directory");
  EXPECT_EQ(failing.error_status(), 1);
  screen.reset();
}

TEST(ScriptRun, WithoutAScriptPollsOnlyAnswer) {
  HeadlessBackend backend;
  EXPECT_TRUE(backend.open_display());
  EXPECT_TRUE(backend.mouse_present());
  for (int i = 0; i < 10; ++i) backend.key_waiting();
  EXPECT_FALSE(backend.end_requested());
  backend.set_pointer(700, -3, platform::kDeviceButtonRight);
  const platform::MouseReading reading = backend.read_mouse();
  EXPECT_EQ(reading.column, 639);
  EXPECT_EQ(reading.row, 479);
  EXPECT_EQ(reading.buttons, platform::kDeviceButtonRight);
  backend.push_key_bytes({0, 0x48});
  EXPECT_EQ(Keys(backend), std::string("\0\x48", 2));
  backend.console_write("ab");
  backend.console_write(std::string_view("\0c", 2));
  EXPECT_EQ(backend.console(), std::string("ab\0c", 4));
  backend.request_end();
  EXPECT_TRUE(backend.end_requested());

  HeadlessBackend::Options options;
  options.no_mouse = true;
  options.no_display = true;
  HeadlessBackend bare(Script{}, options);
  EXPECT_FALSE(bare.mouse_present());
  EXPECT_FALSE(bare.open_display());
}

}  // namespace

// Streaming a script: from a file in chunks, in two passes, and stepping it
// at polls the way any host does.
namespace {

using platform::ScriptReader;
using platform::ScriptStepper;

std::string TempScript(const std::string& name, const std::string& text) {
  const std::filesystem::path dir =
      std::filesystem::path(VELTRIN_TEST_OUTPUT_DIR) / "script_stream";
  std::filesystem::create_directories(dir);
  const std::string path = (dir / name).string();
  std::ofstream(path, std::ios::binary) << text;
  return path;
}

// What a reader yields, one entry per command: "LINE:KIND:COUNT".
std::vector<std::string> Read(ScriptReader& reader) {
  std::vector<std::string> got;
  ScriptLine line;
  while (reader.next(line)) {
    got.push_back(std::to_string(line.line_number) + ":" +
                  std::to_string(static_cast<int>(line.kind)) + ":" +
                  std::to_string(line.kind == Kind::kKeys ? line.bytes.size()
                                                          : line.count));
  }
  return got;
}

TEST(ScriptStream, AFileReadsAsItsTextDoesAcrossChunks) {
  // Lines that straddle the reader's 64 KiB chunks, a long text line, a
  // byte-order mark and CRLF breaks.
  std::string text = "\xEF\xBB\xBFrun 1\r\n";
  for (int i = 0; i < 30000; ++i) {
    text += i % 7 == 0 ? "text " + std::string(static_cast<size_t>(i % 4000) + 1, 'x') + "\n"
                       : "run " + std::to_string(i) + "\n";
  }
  text += "at 5\nshot end";  // no final line break
  const std::string path = TempScript("chunks.txt", text);
  std::string error;
  auto file = ScriptReader::open_file(path, &error);
  ASSERT_TRUE(file) << error;
  ScriptReader memory(text, path);
  const std::vector<std::string> from_file = Read(*file);
  EXPECT_EQ(file->error(), "");
  EXPECT_EQ(from_file, Read(memory));
  EXPECT_EQ(from_file.size(), 30003u);
  EXPECT_EQ(file->bytes_read(), text.size());
  EXPECT_EQ(file->last_at_ms(), 5u);
  // Handed over by a host in pieces of any size, even a byte at a time.
  for (const size_t piece : {size_t{1}, size_t{7}, size_t{100000}}) {
    size_t at = 0;
    auto stream = ScriptReader::open_stream(
        [&](char* out, size_t size) {
          const size_t n = std::min({size, piece, text.size() - at});
          text.copy(out, n, at);
          at += n;
          return n;
        },
        path);
    EXPECT_EQ(Read(*stream), from_file) << piece;
    EXPECT_EQ(stream->error(), "");
  }

  // A long line is refused in a file as in memory, with its number.
  const std::string long_line = TempScript(
      "long.txt", "run 1\n" + std::string(200000, 'y') + "\nrun 2\n");
  auto bad = ScriptReader::open_file(long_line, &error, "named");
  ASSERT_TRUE(bad);
  EXPECT_EQ(Read(*bad).size(), 1u);
  EXPECT_EQ(bad->error(), "named:2: line too long");

  EXPECT_FALSE(ScriptReader::open_file(path + ".missing", &error));
  EXPECT_EQ(error, "cannot read " + path + ".missing: No such file or directory");
}

TEST(ScriptStream, CheckThenRunExactlyTheBytesChecked) {
  const std::string path =
      TempScript("grow.txt", "# header\nrun 3\nkey a\nat 20\nat 20\nrun 0\n");
  const platform::ScriptCheck check = platform::check_script_file(path);
  EXPECT_EQ(check.error, "");
  EXPECT_EQ(check.lines, 6);
  EXPECT_EQ(check.commands, 5u);
  EXPECT_EQ(check.polls, 4u);
  EXPECT_EQ(check.last_at_ms, 20u);
  // The file grows (a recording still being written) and even goes bad
  // after the check: the second pass stops where the first one did.
  std::ofstream(path, std::ios::binary | std::ios::app) << "key b\nbogus\n";
  std::string error;
  auto reader = ScriptReader::open_file(path, &error);
  ASSERT_TRUE(reader);
  reader->limit_bytes(check.bytes);
  EXPECT_EQ(Read(*reader).size(), 5u);
  EXPECT_EQ(reader->error(), "");

  EXPECT_EQ(platform::check_script_file(path).error, path + ":8: unknown command \"bogus\"");
  EXPECT_EQ(platform::check_script_file(path + ".none", "x").error,
            "cannot read " + path + ".none: No such file or directory");
}

TEST(ScriptStream, AnUnfinishedLastLineCanBeLeftOut) {
  // What a killed recorder leaves: its last line cut short.
  const std::string path = TempScript("cut.txt", "run 2\nkey a\npointer 1");
  EXPECT_EQ(platform::check_script_file(path).error,
            path + ":3: pointer needs X Y [BUTTONS]");
  const platform::ScriptCheck kept = platform::check_script_file(path, {}, true);
  EXPECT_EQ(kept.error, "");
  EXPECT_EQ(kept.commands, 2u);
  EXPECT_EQ(kept.bytes, 12u);
}

TEST(ScriptStream, TheStepperSkipsAtAndRunZeroAndKnowsWhatIsDue) {
  ScriptReader reader("at 100\nkey a\nrun 0\nat 250\nrun 2\nat 900\npointer 5 6\nshot s", "s");
  ScriptStepper stepper(reader);
  EXPECT_EQ(stepper.due_ms(), 100u);       // looking ahead takes no poll
  EXPECT_EQ(stepper.current_ms(), 0u);      // and moves no shown time
  ASSERT_NE(stepper.pending(), nullptr);
  EXPECT_EQ(stepper.pending()->kind, Kind::kKeys);
  EXPECT_EQ(stepper.line_number(), 2);
  const ScriptLine* keys = stepper.step(false);  // poll 1
  ASSERT_NE(keys, nullptr);
  EXPECT_EQ(keys->bytes, std::vector<uint8_t>{'a'});
  EXPECT_EQ(stepper.current_ms(), 100u);
  EXPECT_EQ(stepper.due_ms(), 250u);
  EXPECT_EQ(stepper.current_ms(), 100u);
  EXPECT_EQ(stepper.step(true), nullptr);   // poll 2: run 2
  EXPECT_EQ(stepper.step(false), nullptr);  // poll 3
  EXPECT_FALSE(stepper.finished());
  EXPECT_EQ(stepper.due_ms(), 900u);
  EXPECT_EQ(stepper.step(false), nullptr);  // a pointer line waits...
  const ScriptLine* pointer = stepper.step(true);  // ...for a pointer read
  ASSERT_NE(pointer, nullptr);
  EXPECT_EQ(pointer->x, 5);
  EXPECT_EQ(stepper.count_left(), 1u);  // the shot
  EXPECT_EQ(stepper.step(true), nullptr);
  EXPECT_TRUE(stepper.finished());
  EXPECT_EQ(stepper.error(), "");

  // A last `at` line times the end of the script.
  ScriptReader ending("key a\nat 700\n", "e");
  ScriptStepper last(ending);
  ASSERT_NE(last.step(false), nullptr);
  EXPECT_EQ(last.current_ms(), 0u);
  EXPECT_EQ(last.step(true), nullptr);
  EXPECT_TRUE(last.finished());
  EXPECT_EQ(last.current_ms(), 700u);
}

TEST(ScriptStream, AtLinesTakeNoPoll) {
  const std::string plain =
      "pointer 560 25 left\npointer 560 25\nrun 40\nkey 7 +\nrun 3\nshot a\n";
  const std::string timed =
      "at 0\npointer 560 25 left\nat 16\npointer 560 25\nat 40\nrun 40\n"
      "at 900\nat 900\nkey 7 +\nrun 3\nat 5000\nshot a\nat 99999\n";
  // 47 polls for the lines, and the script has run out at the next one.
  for (const std::string* text : {&plain, &timed}) {
    HeadlessBackend backend = Backend(*text);
    int polls = 0;
    while (!backend.end_requested()) {
      backend.read_mouse();
      ++polls;
    }
    EXPECT_EQ(polls, 48) << *text;
  }
}

}  // namespace
