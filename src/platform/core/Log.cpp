// Standard-error reporting for the engine layer.
#include "platform/core/Log.h"

#include <cstdio>
#include <set>

namespace platform {

void LogOnce(const std::string& where, const std::string& message) {
  static std::set<std::string> seen;
  if (!seen.insert(where + '\n' + message).second) return;
  std::fprintf(stderr, "barrage: %s: %s\n", where.c_str(), message.c_str());
}

void LogError(const std::string& message) { std::fprintf(stderr, "barrage: %s\n", message.c_str()); }

}  // namespace platform
