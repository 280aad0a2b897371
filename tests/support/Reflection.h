// Reading a class's reflection in tests: its field names in declaration order, and a dump
// context for values that name no objects.
#pragma once

#include <string>
#include <vector>

#include "platform/core/ClassInfo.h"

namespace testsupport {

struct NoNames final : platform::DumpContext {
  platform::Json ObjectReference(const platform::GameObject*) const override { return nullptr; }
};

inline std::vector<std::string> FieldNames(const platform::ClassInfo& info) {
  std::vector<std::string> out;
  for (const auto& f : info.fields) out.push_back(f.name);
  return out;
}

}  // namespace testsupport
