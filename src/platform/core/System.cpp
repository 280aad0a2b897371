// The ordered list of engine systems.
#include "platform/core/System.h"

#include <algorithm>

namespace platform {
namespace {

// Keeps one list of systems for the whole process, built on first use so that even static
// initializers can register. A type registered twice keeps its first entry and place; the later
// factory is dropped.
std::vector<SystemEntry>& Entries() {
  static std::vector<SystemEntry> entries;
  return entries;
}

}  // namespace

void RegisterSystem(SystemEntry entry) {
  auto& list = Entries();
  const bool known = std::any_of(list.begin(), list.end(),
                                 [&](const SystemEntry& e) { return e.type == entry.type; });
  if (!known) list.push_back(std::move(entry));
}

const std::vector<SystemEntry>& RegisteredSystems() {
  return Entries();
}

}  // namespace platform
