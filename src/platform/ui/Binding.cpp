// Loading, checking and calling screen bindings.
#include "platform/ui/Binding.h"

#include <cmath>
#include <limits>

#include "platform/content/JsonReader.h"
#include "platform/core/ClassInfo.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"

namespace platform {

namespace {

// The first component of `target` that fits the binding: of class `className` when given, else
// the first with the operation.
Component* FindReceiver(const GameObject& target, const std::string& className,
                        const std::string& method) {
  // With a class name the match is on the class alone and `method` is not looked at, so the result
  // may lack the operation and callers have to look it up again. The first match in component
  // order wins, even when a later component of the same class exists.
  for (const auto& c : target.Components()) {
    const ClassInfo& info = c->Info();
    if (!className.empty()) {
      if (info.name == className) return c.get();
    } else if (info.FindOperation(method)) {
      return c.get();
    }
  }
  return nullptr;
}

// The argument as written in content, before the operation it feeds is known.
bool ReadArgument(const Json& j, Value& out, LoadContext& ctx) {
  // The integer test has to come before the general number test, which integers pass too;
  // otherwise 3 would be stored as a float and be refused by an operation that takes an int.
  if (j.is_boolean()) {
    out = j.get<bool>();
  } else if (j.is_number_integer()) {
    int32_t v = 0;
    if (!FieldCodec<int32_t>::Load(j, v, ctx)) return false;
    out = v;
  } else if (j.is_number()) {
    float v = 0;
    if (!FieldCodec<float>::Load(j, v, ctx)) return false;
    out = v;
  } else if (j.is_string()) {
    out = j.get<std::string>();
  } else {
    return ctx.Fail("expected a bool, a number or a string, found " + JsonTypeName(j));
  }
  return true;
}

// Checks the written argument against what the operation takes; a whole number may feed a float.
bool FitArgument(const OperationInfo& op, Value& arg, LoadContext& ctx) {
  const ArgKind given = KindOf(arg);
  if (given == op.arg) return true;
  // The widening goes one way: 2 written for a float operation is stored as 2.0f, while 2.5 for an
  // int operation is an error. The stored argument is rewritten so that its kind equals the one
  // the operation takes. Above 2^24 the conversion rounds, so 16777217 becomes 16777216.
  if (op.arg == ArgKind::Float && given == ArgKind::Int) {
    arg = static_cast<float>(std::get<int32_t>(arg));
    return true;
  }
  return ctx.Fail("operation '" + op.name + "' takes " + ArgKindName(op.arg) +
                  ", the binding gives " + ArgKindName(given));
}

}  // namespace

// The receiver is looked up afresh on each call instead of being cached, so components added or
// removed since loading are taken into account. The final lookup matters when `component` is set,
// because FindReceiver then compares only class names.
Component* Binding::Receiver() const {
  const GameObject* t = target.Get();
  if (!t) return nullptr;
  Component* c = FindReceiver(*t, component, method);
  return c && c->Info().FindOperation(method) ? c : nullptr;
}

bool Binding::Invoke() const {
  Component* c = Receiver();
  if (!c) {
    // Only a target that still exists but has lost the operation is logged; a target that is gone
    // just makes the call return false.
    if (target)
      LogOnce("Binding", "'" + target->Name() + "' has no operation '" + method + "' any more");
    return false;
  }
  // Receiver has just found this operation on the same component, so `op` is not null here.
  const OperationInfo* op = c->Info().FindOperation(method);
  op->invoke(*c, arg);
  return true;
}

// Because the lists are copied first, a listener added during the call runs from the next Invoke
// on, and RemoveAllListeners called by a binding does not stop the listeners already copied. After
// the copies no member is read, so the event itself may be destroyed by one of the calls.
void UiEvent::Invoke() const {
  // Copies: a call may add listeners to this very event or remove the component that owns it.
  const std::vector<Binding> calls = bindings;
  const std::vector<std::function<void()>> listeners = listeners_;
  for (const Binding& b : calls) b.Invoke();
  for (const auto& l : listeners) l();
}

bool FieldCodec<Binding>::Load(const Json& j, Binding& out, LoadContext& ctx) {
  // Starting from an empty binding keeps an earlier component or argument from surviving when the
  // new content leaves those keys out.
  out = Binding{};
  if (!j.is_object())
    return ctx.Fail(
        "expected a binding {\"target\": PATH, \"method\": NAME, \"arg\": VALUE}, found " +
        JsonTypeName(j));
  JsonReader r(j, ctx, {"target", "method", "arg", "component"},
               "unknown key (a binding has target, component, method, arg)");
  if (!r.Ok()) return false;
  if (!r.Has("target") || r.At("target").is_null())
    return ctx.Fail("a binding needs a \"target\" object");
  if (!r.Has("method") || !r.At("method").is_string() ||
      r.At("method").get_ref<const std::string&>().empty())
    return ctx.Fail("a binding needs a \"method\" name");
  out.method = r.At("method").get<std::string>();
  if (!r.Optional("component", out.component)) return false;
  if (r.Has("component") && !ClassRegistry::Find(out.component))
    return ctx.FailAt("component", "unknown class '" + Echo(out.component) + "'");
  if (r.Has("arg")) {
    // The step is held in a named local so that it lives until ReadArgument has returned; a
    // temporary would be gone before the argument is read.
    const auto step = ctx.At("arg");
    if (!ReadArgument(r.At("arg"), out.arg, ctx)) return false;
  }
  // The target resolves once every object of the file exists; the operation is checked then.
  Binding* slot = &out;
  // The lambda holds the address of `out`, not a copy, so the Binding must stay at that address
  // until the target is resolved. A vector of bindings must not reallocate or be moved from
  // element to element in between. By the time the lambda runs, component, method and arg have
  // been filled in from the content.
  auto assign = [slot](GameObject* t, LoadContext& c) {
    slot->target = Handle<GameObject>(t);
    Component* receiver = FindReceiver(*t, slot->component, slot->method);
    if (!receiver)
      return c.Fail(slot->component.empty()
                        ? "object '" + Echo(t->Name()) + "' has no component with an operation '" +
                              Echo(slot->method) + "'"
                        : "object '" + Echo(t->Name()) + "' has no " + Echo(slot->component));
    // This second lookup can fail only when a class was named; without one, FindReceiver chose the
    // component by this very operation.
    const OperationInfo* op = receiver->Info().FindOperation(slot->method);
    if (!op)
      return c.Fail("class '" + receiver->Info().name + "' has no operation '" +
                    Echo(slot->method) + "'");
    return FitArgument(*op, slot->arg, c);
  };
  const Json& target = r.At("target");
  // A string is a path to an object, and an object with "template" as its single key names a
  // template; an extra key beside "template" ends in the error below. Both forms share `assign`,
  // so they get the same checks.
  if (target.is_string()) {
    ctx.ResolveLater(target.get<std::string>(), assign);
  } else if (target.is_object() && target.size() == 1 && target.contains("template") &&
             target["template"].is_string()) {
    ctx.ResolveTemplateLater(target["template"].get<std::string>(), assign);
  } else {
    return ctx.FailAt(
        "target", "expected an object path or {\"template\": name}, found " + JsonTypeName(target));
  }
  return true;
}

Json FieldCodec<Binding>::Dump(const Binding& v, const DumpContext& ctx) {
  Json out = Json::object();
  out["target"] = ctx.ObjectReference(v.target.Get());
  if (!v.component.empty()) out["component"] = v.component;
  out["method"] = v.method;
  // An argument of kind None writes no "arg" key, just as a missing key leaves the argument empty
  // on loading. A whole number that was widened for a float operation is written as a float.
  switch (KindOf(v.arg)) {
    case ArgKind::None:
      break;
    case ArgKind::Bool:
      out["arg"] = std::get<bool>(v.arg);
      break;
    case ArgKind::Int:
      out["arg"] = std::get<int32_t>(v.arg);
      break;
    case ArgKind::Float:
      out["arg"] = std::get<float>(v.arg);
      break;
    case ArgKind::Text:
      out["arg"] = std::get<std::string>(v.arg);
      break;
  }
  return out;
}

// The target is the only part that refers to an object; the names and the argument mean the same
// in every clone.
void FieldCodec<Binding>::Remap(Binding& v, const CloneMap& map) {
  FieldCodec<Handle<GameObject>>::Remap(v.target, map);
}

}  // namespace platform
