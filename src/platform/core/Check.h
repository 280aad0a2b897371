// Checks of a programmer's misuse that stay on in every build, Release and NDEBUG included.
//
//   BARRAGE_CHECK(parent != this, "an object cannot become its own child ('" + name_ + "')");
//
// A failed check prints one line on standard error, "barrage: check failed: <message> (<condition>,
// at <file>:<line>)", then aborts: the message says what the caller forgot. It is built only on
// failure.
// Recoverable misuse logs once and goes on (Log.h); bad content is a load error (Content.h).
#pragma once

#include <string>

namespace platform {

[[noreturn]] void CheckFailed(const char* condition, const std::string& message, const char* file,
                              int line);

}  // namespace platform

#define BARRAGE_CHECK(condition, message)                                                 \
  do {                                                                                    \
    if (!(condition)) ::platform::CheckFailed(#condition, (message), __FILE__, __LINE__); \
  } while (false)
