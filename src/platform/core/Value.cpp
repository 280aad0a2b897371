// Names and printing of message arguments.
#include "platform/core/Value.h"

#include <cstdio>

namespace platform {

// Gives the wording for an argument's kind and the text of its value, both by switching on the
// kind, which is the variant's index.
const char* ArgKindName(ArgKind kind) {
  switch (kind) {
    case ArgKind::None:
      return "no argument";
    case ArgKind::Bool:
      return "a bool";
    case ArgKind::Int:
      return "an integer";
    case ArgKind::Float:
      return "a float";
    case ArgKind::Text:
      return "a text";
  }
  return "?";
}

std::string ValueToString(const Value& v) {
  switch (KindOf(v)) {
    case ArgKind::None:
      return {};
    case ArgKind::Bool:
      return std::get<bool>(v) ? "true" : "false";
    case ArgKind::Int:
      return std::to_string(std::get<int32_t>(v));
    case ArgKind::Float: {
      // %g keeps six significant digits: 0.1f prints as 0.1 and 1234567.0f as 1.23457e+06, well
      // within 32 bytes.
      char buf[32];
      std::snprintf(buf, sizeof buf, "%g", static_cast<double>(std::get<float>(v)));
      return buf;
    }
    case ArgKind::Text:
      return std::get<std::string>(v);
  }
  return {};
}

}  // namespace platform
