// Messages on standard error for recoverable misuse: each distinct message is said once.
#pragma once

#include <string>

namespace platform {

// Prints "barrage: <where>: <message>" the first time this exact pair is seen.
void LogOnce(const std::string& where, const std::string& message);
// Prints "barrage: <message>" every time (load reports, store salvage ...).
void LogError(const std::string& message);

}  // namespace platform
