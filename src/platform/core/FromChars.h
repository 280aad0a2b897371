// Reading a double with std::from_chars' rules on every standard library: the WebAssembly
// build's libc++ 13 has no floating-point from_chars, so there the same rules run over strtod.
//
// The rules: an optional '-', then decimal digits with an optional point and an optional
// exponent, or "inf", "infinity", "nan", "nan(...)" in any case; no leading blanks, no '+', no
// hexadecimal, no locale. `ptr` points past the longest match; a number beyond the double range
// gives result_out_of_range and leaves `value` as it was; no match gives invalid_argument.
#pragma once

#include <charconv>

namespace platform {

std::from_chars_result FromChars(const char* first, const char* last, double& value);

// The strtod path itself, built in every build so that tests hold it to from_chars' rules.
std::from_chars_result FromCharsByStrtod(const char* first, const char* last, double& value);

}  // namespace platform
