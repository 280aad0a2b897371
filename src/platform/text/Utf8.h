// UTF-8 to code points and back, keeping where each code point came from in the bytes.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

struct DecodedText {
  std::u32string chars;
  // byteOffsets[i] is where chars[i] starts in the UTF-8 input; one more entry holds its length.
  std::vector<uint32_t> byteOffsets;
};

// Malformed bytes (stray continuation bytes, overlong forms, surrogates, values past U+10FFFF,
// truncated sequences) each become one U+FFFD, so bad text still lays out.
DecodedText DecodeUtf8(std::string_view utf8);

std::string EncodeUtf8(std::u32string_view chars);

}  // namespace platform
