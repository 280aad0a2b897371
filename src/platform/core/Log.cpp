// Standard-error reporting for the engine layer.
#include "platform/core/Log.h"

#include <cstdint>
#include <cstdio>
#include <limits>
#include <mutex>
#include <set>

namespace platform {
namespace {

// Length of the well-formed UTF-8 sequence of a printable character at `s[i]`, or 0 for a byte
// that must be escaped (controls, C1 controls, stray or overlong bytes, surrogates).
size_t PrintableLength(std::string_view s, size_t i) {
  const auto byte = [&](size_t k) { return static_cast<uint8_t>(s[k]); };
  const uint8_t b = byte(i);
  if (b < 0x80) return b >= 0x20 && b != 0x7F ? 1 : 0;
  size_t length = 0;
  uint32_t cp = 0;
  if (b >= 0xC2 && b <= 0xDF)
    length = 2, cp = b & 0x1Fu;
  else if (b >= 0xE0 && b <= 0xEF)
    length = 3, cp = b & 0x0Fu;
  else if (b >= 0xF0 && b <= 0xF4)
    length = 4, cp = b & 0x07u;
  else
    return 0;
  if (i + length > s.size()) return 0;
  for (size_t k = 1; k < length; ++k) {
    if ((byte(i + k) & 0xC0u) != 0x80u) return 0;
    cp = (cp << 6) | (byte(i + k) & 0x3Fu);
  }
  const bool overlong = (length == 3 && cp < 0x800) || (length == 4 && cp < 0x10000);
  const bool surrogate = cp >= 0xD800 && cp <= 0xDFFF;
  const bool c1 = cp >= 0x80 && cp <= 0x9F;
  return overlong || surrogate || c1 || cp > 0x10FFFF ? 0 : length;
}

void AppendEscape(std::string& out, uint8_t b) {
  static const char kHex[] = "0123456789abcdef";
  switch (b) {
    case '\n':
      out += "\\n";
      return;
    case '\r':
      out += "\\r";
      return;
    case '\t':
      out += "\\t";
      return;
    default:
      out += {'\\', 'x', kHex[b >> 4], kHex[b & 0xF]};
  }
}

}  // namespace

std::string Echo(std::string_view text, size_t limit) {
  std::string out;
  for (size_t i = 0; i < text.size();) {
    const size_t n = PrintableLength(text, i);
    if (i + std::max<size_t>(n, 1) > limit) {
      out += "...";
      break;
    }
    if (n > 0)
      out.append(text.substr(i, n));
    else
      AppendEscape(out, static_cast<uint8_t>(text[i]));
    i += std::max<size_t>(n, 1);
  }
  return out;
}

void LogOnce(const std::string& where, const std::string& message) {
  // A window opens on one thread while the content loads on another: either may report.
  static std::mutex guard;
  static std::set<std::string> seen;
  const std::lock_guard<std::mutex> lock(guard);
  if (!seen.insert(where + '\n' + message).second) return;
  const std::string line = Echo(where + ": " + message, std::numeric_limits<size_t>::max());
  std::fprintf(stderr, "barrage: %s\n", line.c_str());
}

void LogError(const std::string& message) {
  const std::string line = Echo(message, std::numeric_limits<size_t>::max());
  std::fprintf(stderr, "barrage: %s\n", line.c_str());
}

}  // namespace platform
