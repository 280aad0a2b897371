// How a field of each type is read from content, written to the dump and fixed up in a clone.
//
// A specialisation of FieldCodec<T> provides
//   static bool Load(const Json& j, T& out, LoadContext& ctx);   // false after ctx.Fail(...)
//   static Json Dump(const T& v, const DumpContext& ctx);
//   static void Remap(T& v, const CloneMap& map);                 // references into a clone
// Subsystems add codecs for their own asset types next to those types (or derive the asset from
// Asset and get one for free).
#pragma once

#include <cstdint>
#include <functional>
#include <limits>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeinfo>
#include <unordered_map>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/core/Asset.h"
#include "platform/core/GameObject.h"
#include "platform/core/Handle.h"
#include "platform/core/Log.h"
#include "platform/core/Math.h"

namespace platform {

using Json = nlohmann::json;

class GameObject;
class Component;

// Where a load is, for error messages, and what it still has to resolve once the file's objects
// all exist (references are paths inside the same file).
//
// The place is a JSON path built by scoped steps: `const auto step = ctx.At("fields");` goes one
// key (or index) down for as long as `step` lives, and every Fail inside names that place.
class LoadContext {
 public:
  explicit LoadContext(std::string file) : file_(std::move(file)) {}
  // A context already at `where` (a JSON path as Where() writes it), to report on a reference.
  LoadContext(std::string file, const std::string& where) : file_(std::move(file)) {
    if (where.size() > 1) path_.push_back(where.substr(1));
  }

  const std::string& File() const { return file_; }
  // The JSON path of the value being read, e.g. $.objects[2].components[0].fields.life
  std::string Where() const;

  // One step further down the JSON path, undone when it goes out of scope.
  class [[nodiscard]] Step {
   public:
    Step(const Step&) = delete;
    Step& operator=(const Step&) = delete;
    ~Step() { ctx_.path_.pop_back(); }

   private:
    friend class LoadContext;
    Step(LoadContext& ctx, std::string segment) : ctx_(ctx) {
      ctx.path_.push_back(std::move(segment));
    }
    LoadContext& ctx_;
  };
  Step At(std::string_view key) { return Step(*this, KeySegment(key)); }
  Step At(size_t index) { return Step(*this, "[" + std::to_string(index) + "]"); }

  // Records the first fault; later ones are dropped so the message names the real cause.
  // Returns false, so a reader may `return ctx.Fail(...)`.
  bool Fail(const std::string& message);
  // The same, one key or index further down.
  bool FailAt(std::string_view key, const std::string& message) {
    const auto step = At(key);
    return Fail(message);
  }
  bool FailAt(size_t index, const std::string& message) {
    const auto step = At(index);
    return Fail(message);
  }
  bool Failed() const { return !error_.empty(); }
  // Takes over the fault another context found (its message already names file and place).
  void Adopt(const LoadContext& other) {
    if (error_.empty()) error_ = other.error_;
  }
  const std::string& Error() const { return error_; }

  // Resolves `path` (object names from the file's roots joined by '/') once every object of the
  // file exists; `assign` gets the object and returns false (after Fail) when it does not fit.
  using Assign = std::function<bool(GameObject* target, LoadContext& ctx)>;
  void ResolveLater(std::string path, Assign assign);
  // A template of the resource store by name, resolved once every template exists.
  void ResolveTemplateLater(std::string name, Assign assign);

  struct Pending {
    std::string path;
    std::string where;
    bool isTemplate = false;
    Assign assign;
  };
  std::vector<Pending>& PendingReferences() { return pending_; }

  // An object of the file that stands for a copy of a template, filled in once that template is
  // complete. `given` says which of the object's own settings the file wrote; the others come
  // from the template's root.
  struct Placement {
    std::string templateName;
    std::string where;
    GameObject* at = nullptr;
    unsigned given = 0;
  };
  void PlaceLater(std::string templateName, GameObject* at, unsigned given) {
    placements_.push_back({std::move(templateName), Where(), at, given});
  }
  std::vector<Placement>& Placements() { return placements_; }

 private:
  // ".key" as the path shows it: a key from the file is echoed safely.
  static std::string KeySegment(std::string_view key);

  std::string file_;
  std::vector<std::string> path_;
  std::string error_;
  std::vector<Pending> pending_;
  std::vector<Placement> placements_;
};

// Names things for the dump: objects by path, templates by content name.
class DumpContext {
 public:
  virtual ~DumpContext() = default;
  virtual Json ObjectReference(const GameObject* target) const = 0;
};

// Original entity -> its copy, for the references inside a cloned tree.
class CloneMap {
 public:
  void Add(const Entity* original, Entity* copy) { map_[original] = copy; }
  template <class T>
  T* Find(const T* original) const {
    const auto it = map_.find(original);
    return it == map_.end() ? nullptr : static_cast<T*>(it->second);
  }

 private:
  std::unordered_map<const Entity*, Entity*> map_;
};

template <class T, class Enable = void>
struct FieldCodec;

std::string JsonTypeName(const Json& j);
// A C++ type's readable name ("platform::Label"), for messages.
std::string DemangledName(const std::type_info& type);

// Whole numbers of any width: a value outside the type's range is a fault, never wrapped.
bool LoadInteger(const Json& j, int64_t lo, uint64_t hi, LoadContext& ctx);

template <class T>
struct FieldCodec<T, std::enable_if_t<std::is_integral_v<T> && !std::is_same_v<T, bool>>> {
  static bool Load(const Json& j, T& out, LoadContext& ctx) {
    if (!LoadInteger(j, static_cast<int64_t>(std::numeric_limits<T>::min()),
                     static_cast<uint64_t>(std::numeric_limits<T>::max()), ctx))
      return false;
    out = j.is_number_unsigned() ? static_cast<T>(j.get<uint64_t>())
                                 : static_cast<T>(j.get<int64_t>());
    return true;
  }
  static Json Dump(const T& v, const DumpContext&) { return v; }
  static void Remap(T&, const CloneMap&) {}
};

// Numbers: finite and within the range of the field's type (a float holds at most about 3.4e38).
bool LoadFloat(const Json& j, double maxMagnitude, LoadContext& ctx);

template <class T>
struct FieldCodec<T, std::enable_if_t<std::is_floating_point_v<T>>> {
  static bool Load(const Json& j, T& out, LoadContext& ctx) {
    if (!LoadFloat(j, static_cast<double>(std::numeric_limits<T>::max()), ctx)) return false;
    out = static_cast<T>(j.get<double>());
    return true;
  }
  static Json Dump(const T& v, const DumpContext&) { return v; }
  static void Remap(T&, const CloneMap&) {}
};

template <>
struct FieldCodec<bool> {
  static bool Load(const Json& j, bool& out, LoadContext& ctx);
  static Json Dump(const bool& v, const DumpContext&) { return v; }
  static void Remap(bool&, const CloneMap&) {}
};

template <>
struct FieldCodec<std::string> {
  static bool Load(const Json& j, std::string& out, LoadContext& ctx);
  static Json Dump(const std::string& v, const DumpContext&) { return v; }
  static void Remap(std::string&, const CloneMap&) {}
};

template <>
struct FieldCodec<Vector2> {
  static bool Load(const Json& j, Vector2& out, LoadContext& ctx);
  static Json Dump(const Vector2& v, const DumpContext&) { return Json::array({v.x, v.y}); }
  static void Remap(Vector2&, const CloneMap&) {}
};

template <>
struct FieldCodec<Vector3> {
  static bool Load(const Json& j, Vector3& out, LoadContext& ctx);
  static Json Dump(const Vector3& v, const DumpContext&) { return Json::array({v.x, v.y, v.z}); }
  static void Remap(Vector3&, const CloneMap&) {}
};

// Written as Euler angles [x, y, z] in degrees (or [x, y, z, w] as a quaternion).
template <>
struct FieldCodec<Quaternion> {
  static bool Load(const Json& j, Quaternion& out, LoadContext& ctx);
  static Json Dump(const Quaternion& v, const DumpContext&);
  static void Remap(Quaternion&, const CloneMap&) {}
};

// [r, g, b] or [r, g, b, a] with channels 0..1, or "#rrggbb" / "#rrggbbaa".
template <>
struct FieldCodec<Color> {
  static bool Load(const Json& j, Color& out, LoadContext& ctx);
  static Json Dump(const Color& v, const DumpContext&) { return Json::array({v.r, v.g, v.b, v.a}); }
  static void Remap(Color&, const CloneMap&) {}
};

template <class T>
struct FieldCodec<std::vector<T>> {
  static bool Load(const Json& j, std::vector<T>& out, LoadContext& ctx) {
    if (!j.is_array()) {
      ctx.Fail("expected an array, found " + JsonTypeName(j));
      return false;
    }
    out.clear();
    out.resize(j.size());
    for (size_t i = 0; i < j.size(); ++i) {
      const auto step = ctx.At(i);
      if (!FieldCodec<T>::Load(j[i], out[i], ctx)) return false;
    }
    return true;
  }
  static Json Dump(const std::vector<T>& v, const DumpContext& ctx) {
    Json a = Json::array();
    for (const T& e : v) a.push_back(FieldCodec<T>::Dump(e, ctx));
    return a;
  }
  static void Remap(std::vector<T>& v, const CloneMap& map) {
    for (T& e : v) FieldCodec<T>::Remap(e, map);
  }
};

// Object references: a path inside the same file, {"template": "Name"} for a template of the
// resource store, or null.
template <>
struct FieldCodec<Handle<GameObject>> {
  static bool Load(const Json& j, Handle<GameObject>& out, LoadContext& ctx);
  static Json Dump(const Handle<GameObject>& v, const DumpContext& ctx);
  static void Remap(Handle<GameObject>& v, const CloneMap& map);
};

// Shared by every component reference: finds the first component of the wanted class on the
// referenced object.
struct ComponentReferenceCodec {
  using Finder = std::function<Component*(GameObject*)>;
  static bool Load(const Json& j, const std::function<void(Component*)>& set, const Finder& find,
                   const std::string& className, LoadContext& ctx);
  static Json Dump(const Component* c, const DumpContext& ctx);
};

template <class T>
struct FieldCodec<Handle<T>, std::enable_if_t<std::is_base_of_v<Component, T>>> {
  static bool Load(const Json& j, Handle<T>& out, LoadContext& ctx) {
    Handle<T>* slot = &out;
    return ComponentReferenceCodec::Load(
        j, [slot](Component* c) { *slot = Handle<T>(dynamic_cast<T*>(c)); },
        [](GameObject* o) -> Component* { return o ? o->GetComponent<T>() : nullptr; },
        DemangledName(typeid(T)), ctx);
  }
  static Json Dump(const Handle<T>& v, const DumpContext& ctx) {
    return ComponentReferenceCodec::Dump(v.Get(), ctx);
  }
  static void Remap(Handle<T>& v, const CloneMap& map) {
    if (T* copy = map.Find<T>(v.Get())) v = Handle<T>(copy);
  }
};

// Assets by content name (clips, materials, meshes ...): anything derived from Asset.
template <class A>
struct FieldCodec<const A*, std::enable_if_t<std::is_base_of_v<Asset, A>>> {
  static bool Load(const Json& j, const A*& out, LoadContext& ctx) {
    if (j.is_null()) {
      out = nullptr;
      return true;
    }
    if (!j.is_string()) {
      ctx.Fail("expected the name of " + std::string(AssetKind<A>::Name()) + ", found " +
               JsonTypeName(j));
      return false;
    }
    out = Assets<A>::Find(j.get<std::string>());
    if (!out)
      return ctx.Fail("unknown " + std::string(AssetKind<A>::Name()) + " '" +
                      Echo(j.get<std::string>()) + "'");
    return true;
  }
  static Json Dump(const A* v, const DumpContext&) { return v ? Json(v->name) : Json(nullptr); }
  static void Remap(const A*&, const CloneMap&) {}
};

}  // namespace platform
