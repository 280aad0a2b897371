// The one argument a named message, a delayed call or a screen binding may carry.
#pragma once

#include <cstdint>
#include <string>
#include <variant>

namespace platform {

enum class ArgKind { None, Bool, Int, Float, Text };

using Value = std::variant<std::monostate, bool, int32_t, float, std::string>;

inline ArgKind KindOf(const Value& v) {
  return static_cast<ArgKind>(v.index());
}
const char* ArgKindName(ArgKind kind);
std::string ValueToString(const Value& v);

}  // namespace platform
