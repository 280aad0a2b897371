/*
 * Decoding walks the bytes once from left to right: DecodeOne validates a single sequence, and
 * DecodeUtf8 records its code point with the byte offset where it began, then closes the offsets
 * with the input's length. Encoding turns code points back into one to four bytes each and writes
 * U+FFFD for values UTF-8 cannot carry.
 */
#include "platform/text/Utf8.h"

namespace platform {
namespace {

constexpr char32_t kReplacement = 0xFFFD;

// Length of the well-formed sequence at `p` and its value; 0 when the bytes are malformed.
size_t DecodeOne(std::string_view s, size_t p, char32_t& out) {
  const auto byte = [&](size_t i) { return static_cast<uint8_t>(s[i]); };
  const uint8_t lead = byte(p);
  if (lead < 0x80) {
    out = lead;
    return 1;
  }
  size_t length = 0;
  char32_t value = 0;
  char32_t minimum = 0;
  if ((lead & 0xE0) == 0xC0) {
    length = 2, value = lead & 0x1F, minimum = 0x80;
  } else if ((lead & 0xF0) == 0xE0) {
    length = 3, value = lead & 0x0F, minimum = 0x800;
  } else if ((lead & 0xF8) == 0xF0) {
    length = 4, value = lead & 0x07, minimum = 0x10000;
  } else {
    return 0;
  }
  // This bound is tested before the loop reads any continuation byte, so a sequence cut off by the
  // end of the text never reads past it.
  if (p + length > s.size()) return 0;
  for (size_t i = 1; i < length; ++i) {
    if ((byte(p + i) & 0xC0) != 0x80) return 0;
    value = (value << 6) | (byte(p + i) & 0x3F);
  }
  // `minimum` catches overlong forms: C0 80 decodes to 0, below the 0x80 that a two-byte sequence
  // must reach.
  if (value < minimum || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) return 0;
  out = value;
  return length;
}

}  // namespace

DecodedText DecodeUtf8(std::string_view utf8) {
  DecodedText text;
  // A code point takes at least one byte, so the byte count is an upper bound and neither vector
  // reallocates in the loop.
  text.chars.reserve(utf8.size());
  text.byteOffsets.reserve(utf8.size() + 1);
  size_t p = 0;
  while (p < utf8.size()) {
    char32_t c = 0;
    const size_t length = DecodeOne(utf8, p, c);
    text.byteOffsets.push_back(static_cast<uint32_t>(p));
    text.chars.push_back(length ? c : kReplacement);
    // A failed decode skips just one byte, which keeps the loop moving and lets the next valid
    // lead byte be found. E2 82 at the end of the text therefore gives two U+FFFD, at offsets p
    // and p + 1.
    p += length ? length : 1;
  }
  text.byteOffsets.push_back(static_cast<uint32_t>(utf8.size()));
  return text;
}

std::string EncodeUtf8(std::u32string_view chars) {
  std::string out;
  out.reserve(chars.size());
  for (char32_t c : chars) {
    if (c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) c = kReplacement;
    if (c < 0x80) {
      out += static_cast<char>(c);
    } else if (c < 0x800) {
      out += static_cast<char>(0xC0 | (c >> 6));
      out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
      out += static_cast<char>(0xE0 | (c >> 12));
      out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
      out += static_cast<char>(0xF0 | (c >> 18));
      out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
      out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (c & 0x3F));
    }
  }
  return out;
}

}  // namespace platform
