// Loading, checking and calling screen bindings.
#include "platform/ui/Binding.h"

#include <cmath>
#include <limits>

#include "platform/core/ClassInfo.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"

namespace platform {

namespace {

// The first component of `target` that fits the binding: of class `className` when given, else
// the first with the operation.
Component* FindReceiver(const GameObject& target, const std::string& className, const std::string& method) {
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
  if (j.is_boolean()) out = j.get<bool>();
  else if (j.is_number_integer()) {
    const auto v = j.get<int64_t>();
    if (v < std::numeric_limits<int32_t>::min() || v > std::numeric_limits<int32_t>::max()) {
      ctx.Fail("integer " + std::to_string(v) + " is out of range");
      return false;
    }
    out = static_cast<int32_t>(v);
  } else if (j.is_number()) out = j.get<float>();
  else if (j.is_string()) out = j.get<std::string>();
  else {
    ctx.Fail("expected a bool, a number or a string, found " + JsonTypeName(j));
    return false;
  }
  return true;
}

// Checks the written argument against what the operation takes; a whole number may feed a float.
bool FitArgument(const OperationInfo& op, Value& arg, LoadContext& ctx) {
  const ArgKind given = KindOf(arg);
  if (given == op.arg) return true;
  if (op.arg == ArgKind::Float && given == ArgKind::Int) {
    arg = static_cast<float>(std::get<int32_t>(arg));
    return true;
  }
  ctx.Fail("operation '" + op.name + "' takes " + ArgKindName(op.arg) + ", the binding gives " +
           ArgKindName(given));
  return false;
}

}  // namespace

Component* Binding::Receiver() const {
  const GameObject* t = target.Get();
  if (!t) return nullptr;
  Component* c = FindReceiver(*t, component, method);
  return c && c->Info().FindOperation(method) ? c : nullptr;
}

bool Binding::Invoke() const {
  Component* c = Receiver();
  if (!c) {
    if (target) LogOnce("Binding", "'" + target->Name() + "' has no operation '" + method + "' any more");
    return false;
  }
  const OperationInfo* op = c->Info().FindOperation(method);
  op->invoke(*c, arg);
  return true;
}

void UiEvent::Invoke() const {
  // Copies: a call may add listeners to this very event or remove the component that owns it.
  const std::vector<Binding> calls = bindings;
  const std::vector<std::function<void()>> listeners = listeners_;
  for (const Binding& b : calls) b.Invoke();
  for (const auto& l : listeners) l();
}

bool FieldCodec<Binding>::Load(const Json& j, Binding& out, LoadContext& ctx) {
  out = Binding{};
  if (!j.is_object()) {
    ctx.Fail("expected a binding {\"target\": PATH, \"method\": NAME, \"arg\": VALUE}, found " + JsonTypeName(j));
    return false;
  }
  for (const auto& [key, value] : j.items()) {
    if (key != "target" && key != "method" && key != "arg" && key != "component") {
      ctx.Push(key);
      ctx.Fail("unknown key (a binding has target, component, method, arg)");
      ctx.Pop();
      return false;
    }
  }
  if (!j.contains("target") || j["target"].is_null()) {
    ctx.Fail("a binding needs a \"target\" object");
    return false;
  }
  if (!j.contains("method") || !j["method"].is_string() || j["method"].get<std::string>().empty()) {
    ctx.Fail("a binding needs a \"method\" name");
    return false;
  }
  out.method = j["method"].get<std::string>();
  if (j.contains("component")) {
    ctx.Push("component");
    const bool ok = FieldCodec<std::string>::Load(j["component"], out.component, ctx);
    ctx.Pop();
    if (!ok) return false;
    if (!ClassRegistry::Find(out.component)) {
      ctx.Push("component");
      ctx.Fail("unknown class '" + out.component + "'");
      ctx.Pop();
      return false;
    }
  }
  if (j.contains("arg")) {
    ctx.Push("arg");
    const bool ok = ReadArgument(j["arg"], out.arg, ctx);
    ctx.Pop();
    if (!ok) return false;
  }
  // The target resolves once every object of the file exists; the operation is checked then.
  Binding* slot = &out;
  auto assign = [slot](GameObject* t, LoadContext& c) {
    slot->target = Handle<GameObject>(t);
    Component* receiver = FindReceiver(*t, slot->component, slot->method);
    if (!receiver) {
      c.Fail(slot->component.empty()
                 ? "object '" + t->Name() + "' has no component with an operation '" + slot->method + "'"
                 : "object '" + t->Name() + "' has no " + slot->component);
      return false;
    }
    const OperationInfo* op = receiver->Info().FindOperation(slot->method);
    if (!op) {
      c.Fail("class '" + receiver->Info().name + "' has no operation '" + slot->method + "'");
      return false;
    }
    return FitArgument(*op, slot->arg, c);
  };
  const Json& target = j["target"];
  if (target.is_string()) {
    ctx.ResolveLater(target.get<std::string>(), assign);
  } else if (target.is_object() && target.size() == 1 && target.contains("template") &&
             target["template"].is_string()) {
    ctx.ResolveTemplateLater(target["template"].get<std::string>(), assign);
  } else {
    ctx.Push("target");
    ctx.Fail("expected an object path or {\"template\": name}, found " + JsonTypeName(target));
    ctx.Pop();
    return false;
  }
  return true;
}

Json FieldCodec<Binding>::Dump(const Binding& v, const DumpContext& ctx) {
  Json out = Json::object();
  out["target"] = ctx.ObjectReference(v.target.Get());
  if (!v.component.empty()) out["component"] = v.component;
  out["method"] = v.method;
  switch (KindOf(v.arg)) {
    case ArgKind::None: break;
    case ArgKind::Bool: out["arg"] = std::get<bool>(v.arg); break;
    case ArgKind::Int: out["arg"] = std::get<int32_t>(v.arg); break;
    case ArgKind::Float: out["arg"] = std::get<float>(v.arg); break;
    case ArgKind::Text: out["arg"] = std::get<std::string>(v.arg); break;
  }
  return out;
}

void FieldCodec<Binding>::Remap(Binding& v, const CloneMap& map) {
  FieldCodec<Handle<GameObject>>::Remap(v.target, map);
}

}  // namespace platform
