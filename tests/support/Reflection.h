// Reading a class's reflection in tests: its field names in declaration order, a dump context
// for values that name no objects, and the values a freshly made component dumps.
#pragma once

#include <gtest/gtest.h>

#include <initializer_list>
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

// One field of a class and the value the dump writes for it in a component just created.
struct StartValue {
  const platform::ClassInfo* info;
  const char* field;
  platform::Json value;
};

inline void ExpectStartValues(std::initializer_list<StartValue> cases) {
  const NoNames names;
  for (const StartValue& c : cases) {
    SCOPED_TRACE(c.info->name + "." + c.field);
    const auto component = c.info->create();
    const platform::FieldInfo* field = c.info->FindField(c.field);
    ASSERT_NE(field, nullptr);
    EXPECT_EQ(field->dump(*component, names), c.value);
  }
}

}  // namespace testsupport
