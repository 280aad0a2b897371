// Reflection of component classes: fields, static fields and named operations, declared once.
//
// A class describes itself in a static member, and one line of a registration list names it:
//
//   class WoodenBox : public platform::Component {
//    public:
//     int life = 5;
//     void Hiting(int damage);
//     static void Describe(platform::ClassBuilder<WoodenBox>& c) {
//       c.Field("life", &WoodenBox::life).Operation("Hiting", &WoodenBox::Hiting);
//     }
//   };
//   ClassRegistry::Register<WoodenBox>("WoodenBox");  // in the game's registration list
//
// The engine's classes are listed in RegisterEngineTypes (platform/EngineTypes.h), the game's in
// RegisterGameTypes (game/GameTypes.h); both run at program start, before any World exists.
// The one description serves content loading (Field), cloning (Field: copied, references into
// the cloned tree remapped), the dump (Field, State, Static), resetting the run-wide state
// (Static) and the data boundary: named messages, delayed calls and screen bindings reach only
// operations named here. A component of a class never registered is a failed check naming it.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <type_traits>
#include <typeindex>
#include <vector>

#include "platform/core/Check.h"
#include "platform/core/Component.h"
#include "platform/core/FieldCodec.h"
#include "platform/core/Value.h"

namespace platform {

struct FieldInfo {
  std::string name;
  bool content = true;  // loadable from content and copied by clones; false: run-time state
  std::function<bool(Component&, const Json&, LoadContext&)> load;
  std::function<Json(const Component&, const DumpContext&)> dump;
  std::function<void(const Component& from, Component& to, const CloneMap&)> copy;
};

struct StaticFieldInfo {
  std::string name;
  std::function<Json(const DumpContext&)> dump;
  // Puts the field back to the value it had when its class was registered (program start).
  std::function<void()> reset;
};

struct OperationInfo {
  std::string name;
  ArgKind arg = ArgKind::None;
  // Runs the operation; the argument has already been checked against `arg`.
  std::function<void(Component&, const Value&)> invoke;
};

// Which lifecycle callbacks a class overrides; only those are ticked.
struct TickFlags {
  bool fixedUpdate = false;
  bool update = false;
  bool lateUpdate = false;
};

struct ClassInfo {
  std::string name;
  std::type_index type = typeid(void);
  std::function<std::unique_ptr<Component>()> create;
  std::vector<FieldInfo> fields;
  std::vector<StaticFieldInfo> statics;
  std::map<std::string, OperationInfo> operations;
  TickFlags ticks;
  mutable CastTable casts;  // filled as lookups meet the class

  const FieldInfo* FindField(const std::string& field) const;
  const OperationInfo* FindOperation(const std::string& op) const;
};

namespace detail {
template <class A>
constexpr ArgKind ArgKindOf() {
  using D = std::remove_cvref_t<A>;
  if constexpr (std::is_same_v<D, bool>)
    return ArgKind::Bool;
  else if constexpr (std::is_integral_v<D>)
    return ArgKind::Int;
  else if constexpr (std::is_floating_point_v<D>)
    return ArgKind::Float;
  else if constexpr (std::is_same_v<D, std::string>)
    return ArgKind::Text;
  else
    static_assert(sizeof(A) == 0, "an operation takes at most one bool, int, float or string");
}

template <class A>
std::remove_cvref_t<A> ArgFromValue(const Value& v) {
  using D = std::remove_cvref_t<A>;
  if constexpr (std::is_same_v<D, bool>)
    return std::get<bool>(v);
  else if constexpr (std::is_integral_v<D>)
    return static_cast<D>(std::get<int32_t>(v));
  else if constexpr (std::is_floating_point_v<D>)
    return std::holds_alternative<int32_t>(v) ? static_cast<D>(std::get<int32_t>(v))
                                              : static_cast<D>(std::get<float>(v));
  else
    return std::get<std::string>(v);
}
}  // namespace detail

template <class C>
class ClassBuilder {
 public:
  explicit ClassBuilder(ClassInfo& info) : info_(info) {}

  // A field set from content, copied by clones and written to the dump.
  template <class T, class Owner>
  ClassBuilder& Field(const char* name, T Owner::*member) {
    static_assert(std::is_base_of_v<Owner, C>);
    info_.fields.push_back(MakeField<T, Owner>(name, member, true));
    return *this;
  }
  // Run-time state: written to the dump only.
  template <class T, class Owner>
  ClassBuilder& State(const char* name, T Owner::*member) {
    static_assert(std::is_base_of_v<Owner, C>);
    info_.fields.push_back(MakeField<T, Owner>(name, member, false));
    return *this;
  }
  // A static field of the class, written to the dump as "Class.name"; its value now (at
  // registration, so at program start) is the one ClassRegistry::ResetStatics puts back.
  template <class T>
  ClassBuilder& Static(const char* name, T* variable) {
    using Plain = std::remove_cv_t<T>;
    auto dump = [variable](const DumpContext& ctx) {
      return FieldCodec<Plain>::Dump(*variable, ctx);
    };
    std::function<void()> reset = [] {};
    if constexpr (!std::is_const_v<T>)
      reset = [variable, start = Plain(*variable)] { *variable = start; };
    info_.statics.push_back({name, std::move(dump), std::move(reset)});
    return *this;
  }
  // A named operation with no argument or one bool, int, float or string. An operation that
  // returns a Routine is started as one.
  template <class R, class Owner, class... A>
  ClassBuilder& Operation(const char* name, R (Owner::*fn)(A...)) {
    static_assert(std::is_base_of_v<Owner, C>);
    static_assert(sizeof...(A) <= 1, "an operation takes at most one argument");
    OperationInfo op;
    op.name = name;
    if constexpr (sizeof...(A) == 1) op.arg = detail::ArgKindOf<A...>();
    op.invoke = [fn](Component& c, const Value& v) {
      auto& self = static_cast<Owner&>(static_cast<C&>(c));
      if constexpr (sizeof...(A) == 0) {
        if constexpr (std::is_same_v<R, Routine>)
          c.StartCoroutine((self.*fn)());
        else
          (self.*fn)();
      } else {
        if constexpr (std::is_same_v<R, Routine>)
          c.StartCoroutine((self.*fn)(detail::ArgFromValue<A...>(v)));
        else
          (self.*fn)(detail::ArgFromValue<A...>(v));
      }
    };
    info_.operations[op.name] = std::move(op);
    return *this;
  }
  // Takes over the fields and operations of a registered base class.
  template <class B>
  ClassBuilder& Base();

 private:
  template <class T, class Owner>
  static FieldInfo MakeField(const char* name, T Owner::*member, bool content) {
    FieldInfo f;
    f.name = name;
    f.content = content;
    f.load = [member](Component& c, const Json& j, LoadContext& ctx) {
      return FieldCodec<T>::Load(j, static_cast<Owner&>(static_cast<C&>(c)).*member, ctx);
    };
    f.dump = [member](const Component& c, const DumpContext& ctx) {
      return FieldCodec<T>::Dump(static_cast<const Owner&>(static_cast<const C&>(c)).*member, ctx);
    };
    if (content) {
      f.copy = [member](const Component& from, Component& to, const CloneMap& map) {
        T& dst = static_cast<Owner&>(static_cast<C&>(to)).*member;
        dst = static_cast<const Owner&>(static_cast<const C&>(from)).*member;
        FieldCodec<T>::Remap(dst, map);
      };
    }
    return f;
  }

  ClassInfo& info_;
};

// Every registered class, by name and by C++ type. Registration builds the class's description
// once; registering a class again under the same name does nothing.
class ClassRegistry {
 public:
  template <class C>
  static const ClassInfo& Register(const char* name);
  // The description of a registered class (a failed check when it was never registered).
  template <class C>
  static const ClassInfo& Of();
  static const ClassInfo* Find(const std::string& name);
  static const ClassInfo* Find(std::type_index type);
  // The description of a component's class; a failed check naming it when it was never
  // registered.
  static const ClassInfo& OfComponent(const Component& c);
  static std::vector<const ClassInfo*> All();  // sorted by name
  // Puts every registered static field of every class back to its value at registration.
  static void ResetStatics();

  // What Register and Base build: the description of C under `name`.
  template <class C>
  static ClassInfo Describe(std::string name);

 private:
  static const ClassInfo& Add(std::unique_ptr<ClassInfo> info);
  static const ClassInfo& Registered(const std::type_info& type);
};

template <class C>
ClassInfo ClassRegistry::Describe(std::string name) {
  ClassInfo i;
  i.name = std::move(name);
  i.type = typeid(C);
  if constexpr (!std::is_abstract_v<C> && std::is_default_constructible_v<C>)
    i.create = [] { return std::unique_ptr<Component>(new C()); };
  i.ticks.fixedUpdate = !std::is_same_v<decltype(&C::FixedUpdate), void (Component::*)()>;
  i.ticks.update = !std::is_same_v<decltype(&C::Update), void (Component::*)()>;
  i.ticks.lateUpdate = !std::is_same_v<decltype(&C::LateUpdate), void (Component::*)()>;
  ClassBuilder<C> builder(i);  // NOLINT(misc-const-correctness): Describe fills it in
  if constexpr (requires { C::Describe(builder); }) C::Describe(builder);
  return i;
}

template <class C>
const ClassInfo& ClassRegistry::Register(const char* name) {
  static_assert(std::is_base_of_v<Component, C>, "only component classes are registered");
  if (const ClassInfo* known = Find(std::type_index(typeid(C)))) {
    BARRAGE_CHECK(known->name == name, "the class '" + known->name + "' is registered again as '" +
                                           std::string(name) + "'");
    return *known;
  }
  return Add(std::make_unique<ClassInfo>(Describe<C>(name)));
}

template <class C>
const ClassInfo& ClassRegistry::Of() {
  return Registered(typeid(C));
}

template <class C>
template <class B>
ClassBuilder<C>& ClassBuilder<C>::Base() {
  static_assert(std::is_base_of_v<B, C>);
  const ClassInfo base = ClassRegistry::Describe<B>({});
  // The base's accessors cast through B, which C derives from: valid for C's objects too.
  for (const FieldInfo& f : base.fields) info_.fields.push_back(f);
  for (const StaticFieldInfo& s : base.statics) info_.statics.push_back(s);
  for (const auto& [name, op] : base.operations) info_.operations[name] = op;
  return *this;
}

}  // namespace platform
