// Strict reading of one JSON object of an asset file: only the keys a format knows, typed values,
// and faults that name the JSON path (shared by the clip, controller, sound and material loaders).
#pragma once

#include <initializer_list>
#include <string>
#include <vector>

#include "platform/core/FieldCodec.h"

namespace platform {

class JsonReader {
 public:
  // Fails when `j` is not an object or has a key outside `known`.
  JsonReader(const Json& j, LoadContext& ctx, std::initializer_list<const char*> known)
      : j_(j), ctx_(ctx) {
    if (!j.is_object()) {
      ctx.Fail("expected an object, found " + JsonTypeName(j));
      return;
    }
    for (const auto& [key, value] : j.items()) {
      bool found = false;
      for (const char* k : known) found = found || key == k;
      if (!found) {
        std::string list;
        for (const char* k : known) list += std::string(list.empty() ? "" : ", ") + k;
        ctx.Push(key);
        ctx.Fail("unknown key '" + key + "' (known: " + list + ")");
        ctx.Pop();
        return;
      }
    }
  }

  bool Ok() const { return !ctx_.Failed(); }
  bool Has(const char* key) const { return j_.is_object() && j_.contains(key); }

  // Reads `key` into `out` when present; false after a fault.
  template <class T>
  bool Optional(const char* key, T& out) {
    if (!Ok()) return false;
    if (!Has(key)) return true;
    ctx_.Push(key);
    const bool ok = FieldCodec<T>::Load(j_[key], out, ctx_);
    ctx_.Pop();
    return ok;
  }
  template <class T>
  bool Required(const char* key, T& out) {
    if (!Ok()) return false;
    if (!Has(key)) {
      ctx_.Fail(std::string("missing key '") + key + "'");
      return false;
    }
    return Optional(key, out);
  }
  // A number that must lie in [lo, hi].
  bool Number(const char* key, float& out, float lo, float hi, bool required = false) {
    if (required ? !Required(key, out) : !Optional(key, out)) return false;
    if (Has(key) && (out < lo || out > hi)) {
      ctx_.Push(key);
      ctx_.Fail("value " + FormatNumber(out) + " is outside " + FormatNumber(lo) + ".." + FormatNumber(hi));
      ctx_.Pop();
      return false;
    }
    return true;
  }

  static std::string FormatNumber(float v) {
    std::string s = std::to_string(v);
    while (s.size() > 1 && s.back() == '0') s.pop_back();
    if (!s.empty() && s.back() == '.') s.pop_back();
    return s;
  }

 private:
  const Json& j_;
  LoadContext& ctx_;
};

}  // namespace platform
