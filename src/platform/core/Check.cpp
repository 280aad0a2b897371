// The failure path of BARRAGE_CHECK.
#include "platform/core/Check.h"

#include <cstdio>
#include <cstdlib>

namespace platform {

void CheckFailed(const char* condition, const std::string& message, const char* file, int line) {
  std::fprintf(stderr, "barrage: check failed: %s (%s, at %s:%d)\n", message.c_str(), condition,
               file, line);
  // Flushed by hand because abort need not write out buffered streams, and the message would be
  // lost with them.
  std::fflush(stderr);
  std::abort();
}

}  // namespace platform
