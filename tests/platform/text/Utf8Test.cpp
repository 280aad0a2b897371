// Decoding UTF-8 for layout: well-formed text, and every kind of malformed byte as one U+FFFD.
#include <gtest/gtest.h>

#include "platform/text/Utf8.h"

namespace platform {
namespace {

// The offsets have one entry more than the characters, the last being the byte length: characters
// of 2, 3 and 4 bytes give 0, 2, 5, 9. A malformed sequence is replaced byte by byte, not as a
// whole, so the three bytes of an encoded surrogate give three U+FFFD and offsets still lead back
// to the source.
TEST(Utf8, DecodesAndKeepsByteOffsets) {
  struct Case {
    const char* name;
    std::string bytes;
    std::u32string chars;
    std::vector<uint32_t> offsets;
  } const cases[] = {
      {"ascii", "ab", U"ab", {0, 1, 2}},
      {"two, three and four bytes",
       "\xC3\xA9\xE4\xB8\xAD\xF0\x9F\x98\x80",
       U"\u00E9\u4E2D\U0001F600",
       {0, 2, 5, 9}},
      {"stray continuation",
       "a\x80"
       "b",
       U"a\uFFFDb",
       {0, 1, 2, 3}},
      {"overlong slash", "\xC0\xAF", U"\uFFFD\uFFFD", {0, 1, 2}},
      {"surrogate", "\xED\xA0\x80", U"\uFFFD\uFFFD\uFFFD", {0, 1, 2, 3}},
      {"past U+10FFFF", "\xF4\x90\x80\x80", U"\uFFFD\uFFFD\uFFFD\uFFFD", {0, 1, 2, 3, 4}},
      {"truncated at the end", "a\xE4\xB8", U"a\uFFFD\uFFFD", {0, 1, 2, 3}},
      {"lead byte 0xFF", "\xFF", U"\uFFFD", {0, 1}},
      {"empty", "", U"", {0}},
  };
  for (const Case& c : cases) {
    const DecodedText d = DecodeUtf8(c.bytes);
    EXPECT_EQ(d.chars, c.chars) << c.name;
    EXPECT_EQ(d.byteOffsets, c.offsets) << c.name;
  }
}

// Valid text survives the round trip. A surrogate or a value above U+10FFFF has no UTF-8 form and
// is written as EF BF BD, the bytes of U+FFFD.
TEST(Utf8, EncodingRoundTripsAndReplacesWhatUtf8CannotHold) {
  const std::u32string text = U"Level 3 \u2013 \u0645\u0633\u062A\u0648\u0649 \u9730\U0001F600";
  EXPECT_EQ(DecodeUtf8(EncodeUtf8(text)).chars, text);
  EXPECT_EQ(EncodeUtf8(std::u32string(1, static_cast<char32_t>(0xD800))), "\xEF\xBF\xBD");
  EXPECT_EQ(EncodeUtf8(std::u32string(1, static_cast<char32_t>(0x110000))), "\xEF\xBF\xBD");
}

}  // namespace
}  // namespace platform
