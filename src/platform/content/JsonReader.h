// The one strict reader of the game's JSON files: content, settings, asset tables, the local
// leaderboard.
//
// Nothing here throws, so it works the same where exceptions are off:
//  - ParseJson turns text into a Json value through nlohmann's event (SAX) interface. A syntax
//    fault, a number beyond the range of a double, or nesting deeper than kMaxJsonDepth stops it
//    with a message naming the place (line and column, or the JSON path).
//  - JsonReader reads one object of a format: only the keys the format knows, each value through
//    its FieldCodec (integers in range, finite numbers), faults naming file and JSON path through
//    the LoadContext's scoped steps.
//  - ReadEnum / EnumName read and write an enumeration by the names of one table.
//
//   JsonReader r(j, ctx, {"time", "count"});
//   if (!r.Number("time", out.time, 0, 1e6f) || !r.Required("count", out.count)) return false;
#pragma once

#include <cstddef>
#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>

#include "platform/core/FieldCodec.h"

namespace platform {

// Containers inside containers a file may nest; the game's own content nests fewer than 20.
inline constexpr size_t kMaxJsonDepth = 100;

// Parses `text` into `out`. On a fault returns false with "JSONPATH: fault" in `fault` (for a
// syntax fault the path is "$" and the fault names line and column).
bool ParseJson(std::string_view text, Json& out, std::string& fault);

// Reads and parses the file at `path`; a fault is "PATH: JSONPATH: fault" (or "PATH: cannot be
// read").
bool ReadJsonFile(const std::string& path, Json& out, std::string& error);

class JsonReader {
 public:
  // Fails when `j` is not an object or has a key outside `known`. `unknownKey` replaces the
  // standard "unknown key 'K' (known: ...)" fault with a text of the format's own.
  JsonReader(const Json& j, LoadContext& ctx, std::initializer_list<const char*> known,
             const char* unknownKey = nullptr);

  bool Ok() const { return !ctx_.Failed(); }
  bool Has(const char* key) const { return j_.is_object() && j_.contains(key); }
  // The value under `key`; only after Has(key).
  const Json& At(const char* key) const { return *j_.find(key); }

  // Reads `key` into `out` when present; false after a fault.
  template <class T>
  bool Optional(const char* key, T& out) {
    if (!Ok()) return false;
    if (!Has(key)) return true;
    const auto step = ctx_.At(key);
    return FieldCodec<T>::Load(At(key), out, ctx_);
  }
  template <class T>
  bool Required(const char* key, T& out) {
    if (!Ok()) return false;
    if (!Has(key)) return ctx_.Fail(std::string("missing key '") + key + "'");
    return Optional(key, out);
  }
  // A number that must lie in [lo, hi].
  bool Number(const char* key, float& out, float lo, float hi, bool required = false);
  // Calls `each(item, ctx)` for every item of the array under `key` (when present), the place
  // at the item. With `itemsNeeded` ("layers"), a missing or empty array is the fault
  // "expected a non-empty array of layers".
  template <class F>
  bool Each(const char* key, F each, const char* itemsNeeded = nullptr) {
    if (!Ok()) return false;
    const std::string needed =
        itemsNeeded ? std::string("expected a non-empty array of ") + itemsNeeded : "";
    if (!Has(key)) return !itemsNeeded || ctx_.FailAt(key, needed);
    const auto step = ctx_.At(key);
    const Json& list = At(key);
    if (itemsNeeded && (!list.is_array() || list.empty())) return ctx_.Fail(needed);
    if (!list.is_array()) return ctx_.Fail("expected an array, found " + JsonTypeName(list));
    for (size_t i = 0; i < list.size(); ++i) {
      const auto item = ctx_.At(i);
      if (!each(list[i], ctx_)) return false;
    }
    return true;
  }

  // "0.5", "2", "-1.25": a float as a message quotes it.
  static std::string FormatNumber(float v);

 private:
  const Json& j_;
  LoadContext& ctx_;
};

// An enumeration's table: each value with the name content writes for it.
template <class E>
using EnumNames = std::pair<E, const char*>;

// Reads an enumeration written by one of the names of `names` (or, when `byPosition`, also by
// its position 0..N-1 in the table). Faults: "unknown WHAT 'X' (known: A, B)" for another name,
// "expected one of A, B (WHAT), found TYPE" for anything else.
template <class E, size_t N>
bool ReadEnum(const Json& j, E& out, const EnumNames<E> (&names)[N], const char* what,
              LoadContext& ctx, bool byPosition = false) {
  if (j.is_string()) {
    const std::string& s = j.get_ref<const std::string&>();
    for (const auto& [value, name] : names)
      if (s == name) {
        out = value;
        return true;
      }
  }
  if (byPosition && j.is_number_integer()) {
    const bool inTable = j.is_number_unsigned()
                             ? j.get<uint64_t>() < N
                             : j.get<int64_t>() >= 0 && j.get<int64_t>() < int64_t{N};
    if (inTable) {
      out = names[j.get<size_t>()].first;
      return true;
    }
  }
  std::string list;
  for (const auto& [value, name] : names) list += (list.empty() ? "" : ", ") + std::string(name);
  if (byPosition) list += ", or 0.." + std::to_string(N - 1);
  if (j.is_string())
    return ctx.Fail("unknown " + std::string(what) + " '" + Echo(j.get_ref<const std::string&>()) +
                    "' (known: " + list + ")");
  return ctx.Fail("expected one of " + list + " (" + what + "), found " +
                  (byPosition && j.is_number() ? j.dump() : JsonTypeName(j)));
}

template <class E, size_t N>
const char* EnumName(E v, const EnumNames<E> (&names)[N]) {
  for (const auto& [value, name] : names)
    if (value == v) return name;
  return "?";
}

}  // namespace platform
