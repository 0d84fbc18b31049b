// Clipboard text into typed keys: which characters become which keys, what
// is left out and counted, the length cap and the one message.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "hosts/kit/paste.h"

namespace {

using Bytes = std::vector<uint8_t>;

TEST(PasteKeys, CharactersToKeys) {
  struct Case {
    const char* what;
    std::string text;
    Bytes keys;
    size_t left_out;
  };
  const Case cases[] = {
      {"digits and operators", "12+3*4/5-6=.", {'1', '2', '+', '3', '*', '4', '/', '5', '-', '6', '=', '.'}, 0},
      {"line ends are Enter", "1\n2\r\n3\r4", {'1', 13, '2', 13, '3', 13, '4'}, 0},
      {"tab", "a\tb", {'a', 9, 'b'}, 0},
      {"Latin-1", "\xc3\xa9\xc2\xa0\xc3\xbf", {0xE9, 0xA0, 0xFF}, 0},
      {"outside Latin-1", "1\xe2\x82\xac" "2\xf0\x9f\x98\x80" "3\xc5\x93", {'1', '2', '3'}, 3},
      // Four-byte characters with each lead byte: one left out each.
      {"four bytes, lead F1 to F3", "1\xf3\xa0\x80\x81" "2\xf3\xb0\x80\x80" "3\xf1\x80\x80\x80", {'1', '2', '3'}, 3},
      {"four bytes, lead F4", "\xf4\x8f\xbf\xbf" "x", {'x'}, 1},
      {"past U+10FFFF", "\xf4\x90\x80\x80" "x", {'x'}, 4},
      {"controls", std::string("a\x01\x7f\xc2\x85" "b", 6), {'a', 'b'}, 3},
      {"nul", std::string("a\0b", 3), {'a', 'b'}, 1},
      {"malformed UTF-8", "a\xff\xc3" "b\x80" "c\xe2\x82", {'a', 'b', 'c'}, 5},
      {"overlong", "\xc0\xafx", {'x'}, 2},
      {"empty", "", {}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    platform::PasteCounts counts;
    EXPECT_EQ(platform::paste_keys(c.text, &counts), c.keys);
    EXPECT_EQ(counts.typed, c.keys.size());
    EXPECT_EQ(counts.left_out, c.left_out);
    EXPECT_EQ(counts.cut, 0u);
  }
}

TEST(PasteKeys, CutAtTheLimitCountsTheRest) {
  std::string text(platform::kPasteLimit + 10, '7');
  text += "\xe2\x82\xac";  // past the cut, still counted as left out
  platform::PasteCounts counts;
  const Bytes keys = platform::paste_keys(text, &counts);
  EXPECT_EQ(keys.size(), platform::kPasteLimit);
  EXPECT_EQ(counts.typed, platform::kPasteLimit);
  EXPECT_EQ(counts.cut, 10u);
  EXPECT_EQ(counts.left_out, 1u);
}

TEST(PasteMessage, OneLineOnlyWhenSomethingIsMissing) {
  EXPECT_EQ(platform::paste_message({5, 0, 0}), "");
  EXPECT_EQ(platform::paste_message({5, 1, 0}),
            "veltrin: pasting 5 keys; 1 character the keyboard cannot type "
            "(outside Latin-1) left out");
  EXPECT_EQ(platform::paste_message({4096, 2, 7}),
            "veltrin: pasting 4096 keys; 2 characters the keyboard cannot type "
            "(outside Latin-1) left out; cut at 4096 keys, 7 more left out");
  EXPECT_EQ(platform::paste_message({1, 1, 0}),
            "veltrin: pasting 1 key; 1 character the keyboard cannot type "
            "(outside Latin-1) left out");
  EXPECT_EQ(platform::paste_message({4096, 0, 1}),
            "veltrin: pasting 4096 keys; cut at 4096 keys, 1 more left out");
}

TEST(PasteFeed, GivesOneByteAtATimeAndANewPasteReplacesTheOld) {
  platform::PasteFeed feed;
  EXPECT_FALSE(feed.active());
  feed.start("12");
  ASSERT_TRUE(feed.active());
  EXPECT_EQ(feed.take(), '1');
  feed.start("9\n");
  EXPECT_EQ(feed.remaining(), 2u);
  EXPECT_EQ(feed.take(), '9');
  EXPECT_EQ(feed.take(), 13);
  EXPECT_FALSE(feed.active());
  feed.start("5");
  feed.stop();
  EXPECT_FALSE(feed.active());
}

}  // namespace
