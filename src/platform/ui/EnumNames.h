// Reading and writing enumerations by name in content and the dump (inside the ui folder only).
#pragma once

#include <string>
#include <utility>

#include "platform/core/FieldCodec.h"

namespace platform::detail {

// The whole name list is built first because both error messages quote it. Names must match
// exactly, including case, and `out` keeps its value when the load fails.
template <class E, size_t N>
bool LoadEnumByName(const Json& j, E& out, const std::pair<E, const char*> (&names)[N], const char* what,
                    LoadContext& ctx) {
  std::string list;
  for (const auto& [value, name] : names) list += (list.empty() ? "" : ", ") + std::string(name);
  if (j.is_string()) {
    for (const auto& [value, name] : names) {
      if (j.get<std::string>() == name) {
        out = value;
        return true;
      }
    }
    ctx.Fail("unknown " + std::string(what) + " '" + j.get<std::string>() + "' (one of " + list + ")");
    return false;
  }
  ctx.Fail("expected one of " + list + ", found " + JsonTypeName(j));
  return false;
}

// The returned pointer is the table's own, so the caller must not free it. A value missing from
// the table gives "?" instead of null, so the result can always be printed.
template <class E, size_t N>
const char* EnumName(E v, const std::pair<E, const char*> (&names)[N]) {
  for (const auto& [value, name] : names)
    if (value == v) return name;
  return "?";
}

}  // namespace platform::detail
