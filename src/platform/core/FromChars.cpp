// from_chars for double, or its rules over strtod.
#include "platform/core/FromChars.h"

#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <string>

namespace platform {
namespace {

bool StartsWithWord(const char* p, const char* last, const char* word) {
  for (; *word; ++word, ++p)
    if (p == last || std::tolower(static_cast<unsigned char>(*p)) != *word) return false;
  return true;
}

const char* SkipDigits(const char* p, const char* last) {
  while (p != last && *p >= '0' && *p <= '9') ++p;
  return p;
}

// The end of "inf", "infinity", "nan" or "nan(chars)" at p, or null.
const char* MatchSpecial(const char* p, const char* last, bool& isNan) {
  isNan = false;
  if (StartsWithWord(p, last, "infinity")) return p + 8;
  if (StartsWithWord(p, last, "inf")) return p + 3;
  if (!StartsWithWord(p, last, "nan")) return nullptr;
  isNan = true;
  const char* end = p + 3;
  if (end == last || *end != '(') return end;
  const char* q = end + 1;
  while (q != last && (std::isalnum(static_cast<unsigned char>(*q)) || *q == '_')) ++q;
  return q != last && *q == ')' ? q + 1 : end;
}

// The end of a decimal number at p, or null when there is no digit.
const char* MatchDecimal(const char* p, const char* last) {
  const char* q = SkipDigits(p, last);
  bool digits = q != p;
  if (q != last && *q == '.') {
    const char* f = SkipDigits(q + 1, last);
    digits = digits || f != q + 1;
    q = f;
  }
  if (!digits) return nullptr;
  if (q != last && (*q == 'e' || *q == 'E')) {
    const char* e = q + 1;
    if (e != last && (*e == '+' || *e == '-')) ++e;
    const char* d = SkipDigits(e, last);
    if (d != e) q = d;
  }
  return q;
}

}  // namespace

std::from_chars_result FromCharsByStrtod(const char* first, const char* last, double& value) {
  const bool negative = first != last && *first == '-';
  const char* p = first + (negative ? 1 : 0);
  bool isNan = false;
  if (const char* end = MatchSpecial(p, last, isNan)) {
    const double v =
        isNan ? std::numeric_limits<double>::quiet_NaN() : std::numeric_limits<double>::infinity();
    value = negative ? -v : v;
    return {end, std::errc()};
  }
  const char* end = MatchDecimal(p, last);
  if (!end) return {first, std::errc::invalid_argument};
  const std::string text(first, end);
  errno = 0;
  const double v = std::strtod(text.c_str(), nullptr);
  // strtod reports a subnormal result as a range error too; from_chars only overflow and zero.
  if (errno == ERANGE && (v == 0 || std::isinf(v))) return {end, std::errc::result_out_of_range};
  value = v;
  return {end, std::errc()};
}

std::from_chars_result FromChars(const char* first, const char* last, double& value) {
#if defined(__cpp_lib_to_chars) && __cpp_lib_to_chars >= 201611L
  return std::from_chars(first, last, value);
#else
  return FromCharsByStrtod(first, last, value);
#endif
}

}  // namespace platform
