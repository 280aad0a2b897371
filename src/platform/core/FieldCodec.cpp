// Field codecs of the basic types and of object and component references.
#include "platform/core/FieldCodec.h"

#include <cxxabi.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>

#include "platform/core/Component.h"
#include "platform/core/GameObject.h"

namespace platform {

// Turns JSON content into field values and, for rotations and references, turns field values back
// into JSON for the dump. A loader that meets the wrong shape calls LoadContext::Fail, which
// records the message with the file and the path built here from path_. References are not filled
// while reading: they are queued with a function that stores the target once it has been found.
// Remap later redirects the references of a clone.
std::string LoadContext::Where() const {
  std::string out = "$";
  for (const std::string& p : path_) out += p;
  return out;
}

bool LoadContext::Fail(const std::string& message) {
  // The first error is kept and later ones are dropped. The result is false in either case, so a
  // loader can return the call directly.
  if (error_.empty()) error_ = file_ + ": " + Where() + ": " + message;
  return false;
}

std::string LoadContext::KeySegment(std::string_view key) {
  // The leading dot lets Where join segments without a separator, as in "$.life".
  return "." + Echo(key);
}

namespace {
// Compares a signed value with a signed lower and an unsigned upper bound. A negative v skips the
// cast, which would turn -1 into the largest uint64_t and fail the upper check.
bool InRange(int64_t v, int64_t lo, uint64_t hi) {
  return v >= lo && (v < 0 || static_cast<uint64_t>(v) <= hi);
}
}  // namespace

bool LoadInteger(const Json& j, int64_t lo, uint64_t hi, LoadContext& ctx) {
  if (!j.is_number_integer()) return ctx.Fail("expected an integer, found " + JsonTypeName(j));
  // An unsigned number may not fit int64_t, so it is read as uint64_t and compared with hi alone;
  // this relies on lo being zero or less. With bounds -128..127, 200 fails on hi and -129 fails on
  // lo in InRange.
  if (j.is_number_unsigned() ? j.get<uint64_t>() <= hi : InRange(j.get<int64_t>(), lo, hi))
    return true;
  return ctx.Fail("integer " + j.dump() + " is out of range (" + std::to_string(lo) + ".." +
                  std::to_string(hi) + ")");
}

// Only checks; storing the value is left to the caller. The test is made in double, before any
// narrowing, so with a limit near 3.4e38 the number 1e39 is refused. Integers pass as numbers too.
bool LoadFloat(const Json& j, double maxMagnitude, LoadContext& ctx) {
  if (!j.is_number()) return ctx.Fail("expected a number, found " + JsonTypeName(j));
  const double v = j.get<double>();
  if (std::isfinite(v) && std::fabs(v) <= maxMagnitude) return true;
  char limit[32];
  std::snprintf(limit, sizeof limit, "%.2g", maxMagnitude);
  return ctx.Fail("number " + j.dump() + " is out of range (-" + limit + ".." + limit + ")");
}

void LoadContext::ResolveLater(std::string path, Assign assign) {
  // Where() is taken now, while path_ still describes this reference, so that a failure on
  // resolving can name the right place. The false marks an object path, where ResolveTemplateLater
  // passes true.
  pending_.push_back({std::move(path), Where(), false, std::move(assign)});
}

void LoadContext::ResolveTemplateLater(std::string name, Assign assign) {
  pending_.push_back({std::move(name), Where(), true, std::move(assign)});
}

std::string JsonTypeName(const Json& j) {
  switch (j.type()) {
    case Json::value_t::null:
      return "null";
    case Json::value_t::boolean:
      return "a bool";
    case Json::value_t::number_integer:
    case Json::value_t::number_unsigned:
      return "an integer";
    case Json::value_t::number_float:
      return "a number";
    case Json::value_t::string:
      return "a string";
    case Json::value_t::array:
      return "an array";
    case Json::value_t::object:
      return "an object";
    default:
      return "an unknown value";
  }
}

std::string DemangledName(const std::type_info& type) {
  int status = 0;
  // __cxa_demangle returns a buffer from malloc, hence std::free as the deleter. When it fails,
  // the raw type name is used instead.
  const std::unique_ptr<char, void (*)(void*)> name(
      abi::__cxa_demangle(type.name(), nullptr, nullptr, &status), std::free);
  std::string out = status == 0 && name ? name.get() : type.name();
  // Drops the 10 characters of a leading "platform::", so platform::Collider becomes Collider. The
  // same prefix further inside, as in a template argument, stays.
  if (out.rfind("platform::", 0) == 0) out = out.substr(10);
  return out;
}

bool FieldCodec<bool>::Load(const Json& j, bool& out, LoadContext& ctx) {
  if (!j.is_boolean()) return ctx.Fail("expected true or false, found " + JsonTypeName(j));
  out = j.get<bool>();
  return true;
}

bool FieldCodec<std::string>::Load(const Json& j, std::string& out, LoadContext& ctx) {
  if (!j.is_string()) return ctx.Fail("expected a string, found " + JsonTypeName(j));
  out = j.get<std::string>();
  return true;
}

namespace {
// `out` needs room for maxCount floats. Elements missing from the array keep the caller's
// defaults, and a failure halfway leaves the earlier ones written, which is why callers read into
// a local array and assign their result only on success.
bool LoadFloats(const Json& j, float* out, size_t minCount, size_t maxCount, const char* what,
                LoadContext& ctx) {
  if (!j.is_array() || j.size() < minCount || j.size() > maxCount) {
    ctx.Fail(std::string("expected ") + what + ", found " + JsonTypeName(j) +
             (j.is_array() ? " of " + std::to_string(j.size()) : ""));
    return false;
  }
  for (size_t i = 0; i < j.size(); ++i) {
    // Holds the index on the path during this pass, so an error names the element and not just the
    // array.
    const auto step = ctx.At(i);
    if (!FieldCodec<float>::Load(j[i], out[i], ctx)) return false;
  }
  return true;
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}
}  // namespace

bool FieldCodec<Vector2>::Load(const Json& j, Vector2& out, LoadContext& ctx) {
  float v[2] = {0, 0};
  if (!LoadFloats(j, v, 2, 2, "[x, y]", ctx)) return false;
  out = {v[0], v[1]};
  return true;
}

bool FieldCodec<Vector3>::Load(const Json& j, Vector3& out, LoadContext& ctx) {
  float v[3] = {0, 0, 0};
  if (!LoadFloats(j, v, 3, 3, "[x, y, z]", ctx)) return false;
  out = {v[0], v[1], v[2]};
  return true;
}

bool FieldCodec<Quaternion>::Load(const Json& j, Quaternion& out, LoadContext& ctx) {
  float v[4] = {0, 0, 0, 1};
  if (!LoadFloats(j, v, 3, 4, "Euler angles [x, y, z] or a quaternion [x, y, z, w]", ctx))
    return false;
  // The element count picks the meaning: three are Euler angles, four a quaternion. The latter is
  // normalized, so [0, 0, 0, 2] becomes [0, 0, 0, 1].
  out = j.size() == 3 ? Quaternion::Euler(v[0], v[1], v[2])
                      : Quaternion{v[0], v[1], v[2], v[3]}.Normalized();
  return true;
}

Json FieldCodec<Quaternion>::Dump(const Quaternion& v, const DumpContext&) {
  // Written as three angles, a form that Load reads back as Euler angles.
  const Vector3 e = v.EulerSigned();
  return Json::array({e.x, e.y, e.z});
}

bool FieldCodec<Color>::Load(const Json& j, Color& out, LoadContext& ctx) {
  if (j.is_string()) {
    const std::string s = j.get<std::string>();
    if ((s.size() == 7 || s.size() == 9) && s[0] == '#') {
      float ch[4] = {1, 1, 1, 1};
      bool ok = true;
      // Each pass reads the two digits after position i. For "#ff8000", i = 0, 2, 4 give 255, 128
      // and 0, stored as 1, about 0.502 and 0; the loop then ends and alpha keeps its default of
      // 1. Nine characters allow a fourth pass, which fills alpha.
      for (size_t i = 0; i + 1 < s.size(); i += 2) {
        const int hi = HexDigit(s[i + 1]), lo = s.size() > i + 2 ? HexDigit(s[i + 2]) : -1;
        if (hi < 0 || lo < 0)
          ok = false;
        else
          ch[i / 2] = static_cast<float>(hi * 16 + lo) / 255.0f;
      }
      if (ok) {
        out = {ch[0], ch[1], ch[2], ch[3]};
        return true;
      }
    }
    // A wrong length, a missing '#' and a bad digit all end up here, with `out` untouched.
    return ctx.Fail("expected a colour \"#rrggbb\" or \"#rrggbbaa\", found \"" + Echo(s) + "\"");
  }
  float v[4] = {1, 1, 1, 1};
  // Array channels are not divided by 255 as hex digits are: [1, 0.5, 0] is close to "#ff8000".
  if (!LoadFloats(j, v, 3, 4, "a colour [r, g, b] or [r, g, b, a]", ctx)) return false;
  out = {v[0], v[1], v[2], v[3]};
  return true;
}

bool FieldCodec<Handle<GameObject>>::Load(const Json& j, Handle<GameObject>& out,
                                          LoadContext& ctx) {
  // Cleared first, so null, a wrong type or a reference that is never resolved leaves an empty
  // handle and not the old target.
  out = {};
  // The queued function writes through this address later, so the field must stay where it is
  // until references are resolved.
  Handle<GameObject>* slot = &out;
  auto assign = [slot](GameObject* target, LoadContext&) {
    *slot = Handle<GameObject>(target);
    return true;
  };
  if (j.is_null()) return true;
  if (j.is_string()) {
    ctx.ResolveLater(j.get<std::string>(), assign);
    return true;
  }
  // "template" must be the only key; an object with further keys is refused.
  if (j.is_object() && j.size() == 1 && j.contains("template") && j["template"].is_string()) {
    ctx.ResolveTemplateLater(j["template"].get<std::string>(), assign);
    return true;
  }
  ctx.Fail("expected an object path, {\"template\": name} or null, found " + JsonTypeName(j));
  return false;
}

Json FieldCodec<Handle<GameObject>>::Dump(const Handle<GameObject>& v, const DumpContext& ctx) {
  return ctx.ObjectReference(v.Get());
}

void FieldCodec<Handle<GameObject>>::Remap(Handle<GameObject>& v, const CloneMap& map) {
  // Without a copy in the map, the handle keeps its present target.
  if (GameObject* copy = map.Find<GameObject>(v.Get())) v = Handle<GameObject>(copy);
}

// Works for any component type through two functions: `find` picks the component on the resolved
// object and `set` stores it in the field.
bool ComponentReferenceCodec::Load(const Json& j, const std::function<void(Component*)>& set,
                                   const Finder& find, const std::string& className,
                                   LoadContext& ctx) {
  set(nullptr);
  if (j.is_null()) return true;
  // Captured by value, because the parameters are references that may have ended by the time the
  // queue is resolved.
  auto assign = [set, find, className](GameObject* target, LoadContext& c) {
    Component* found = find(target);
    if (!found) {
      // A missing component shows only on resolving, so it is reported to the context passed in
      // then.
      c.Fail("object '" + Echo(target->Name()) + "' has no " + className);
      return false;
    }
    set(found);
    return true;
  };
  if (j.is_string()) {
    ctx.ResolveLater(j.get<std::string>(), assign);
    return true;
  }
  if (j.is_object() && j.size() == 1 && j.contains("template") && j["template"].is_string()) {
    ctx.ResolveTemplateLater(j["template"].get<std::string>(), assign);
    return true;
  }
  ctx.Fail("expected the path of an object with a " + className + ", or null, found " +
           JsonTypeName(j));
  return false;
}

Json ComponentReferenceCodec::Dump(const Component* c, const DumpContext& ctx) {
  // Names the object that holds the component, matching what Load takes; the component's own type
  // is not written.
  return ctx.ObjectReference(c ? c->gameObject() : nullptr);
}

}  // namespace platform
