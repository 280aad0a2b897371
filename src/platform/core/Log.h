// Messages on standard error: recoverable misuse is said once, load reports every time, and
// anything taken from outside input is echoed through Echo.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace platform {

// How many bytes of outside input a message quotes before cutting it short.
inline constexpr size_t kEchoBytes = 120;

// Outside input made safe to quote in a one-line message: control characters, C1 controls and
// bytes that are not UTF-8 become \n, \r, \t or \xNN, so a name can neither forge a line nor
// drive the terminal; text past `limit` bytes is cut at a character and marked with "...".
// Printable text (any language) is kept as it is.
std::string Echo(std::string_view text, size_t limit = kEchoBytes);

// Prints "barrage: <where>: <message>" the first time this exact pair is seen.
void LogOnce(const std::string& where, const std::string& message);
// Prints "barrage: <message>" every time (load reports, store salvage, bad input ...).
void LogError(const std::string& message);

}  // namespace platform
