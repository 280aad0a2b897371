// Controllers and the "controllers" content folder (read after "clips", whose clips it names).
#include "platform/anim/AnimatorController.h"

#include <set>

#include "platform/anim/JsonReader.h"
#include "platform/content/AssetLoaders.h"

namespace platform {

const AnimatorState* AnimatorController::FindState(const std::string& state) const {
  for (const AnimatorState& s : states)
    if (s.name == state) return &s;
  return nullptr;
}

namespace {

bool LoadBoolMap(const Json& j, std::map<std::string, bool>& out, LoadContext& ctx) {
  if (!j.is_object()) {
    ctx.Fail("expected an object of parameter names and true or false, found " + JsonTypeName(j));
    return false;
  }
  for (const auto& [key, value] : j.items()) {
    ctx.Push(key);
    bool v = false;
    if (!FieldCodec<bool>::Load(value, v, ctx)) return false;
    out[key] = v;
    ctx.Pop();
  }
  return true;
}

bool LoadState(const Json& j, AnimatorState& out, LoadContext& ctx) {
  JsonReader r(j, ctx, {"name", "clip", "speed"});
  if (!r.Required("name", out.name) || !r.Optional("clip", out.clip)) return false;
  return r.Number("speed", out.speed, 0, 100);
}

bool LoadTransition(const Json& j, const AnimatorController& c, AnimatorTransition& out, LoadContext& ctx) {
  JsonReader r(j, ctx, {"from", "to", "when", "exitTime"});
  if (!r.Required("from", out.from) || !r.Required("to", out.to) || !r.Optional("exitTime", out.exitTime))
    return false;
  for (const auto& [key, name] : {std::pair<const char*, const std::string*>{"from", &out.from}, {"to", &out.to}}) {
    if ((std::string(key) == "from" && *name == "*") || c.FindState(*name)) continue;
    ctx.Push(key);
    ctx.Fail("unknown state '" + *name + "'");
    return false;
  }
  if (r.Has("when")) {
    ctx.Push("when");
    if (!LoadBoolMap(j["when"], out.when, ctx)) return false;
    for (const auto& [param, value] : out.when) {
      if (c.parameters.count(param)) continue;
      ctx.Push(param);
      ctx.Fail("unknown parameter '" + param + "'");
      return false;
    }
    ctx.Pop();
  }
  if (out.when.empty() && !out.exitTime) {
    ctx.Fail("a transition needs a condition (\"when\") or \"exitTime\": true");
    return false;
  }
  return true;
}

template <class T, class F>
bool LoadList(const Json& j, const char* key, std::vector<T>& out, LoadContext& ctx, F loadOne) {
  if (!j.contains(key)) return true;
  ctx.Push(key);
  if (!j[key].is_array()) {
    ctx.Fail("expected an array, found " + JsonTypeName(j[key]));
    return false;
  }
  for (size_t i = 0; i < j[key].size(); ++i) {
    ctx.PushIndex(i);
    T item;
    if (!loadOne(j[key][i], item, ctx)) return false;
    out.push_back(std::move(item));
    ctx.Pop();
  }
  ctx.Pop();
  return true;
}

}  // namespace

bool LoadAnimatorController(const Json& j, const std::string& name, LoadContext& ctx) {
  auto c = std::make_unique<AnimatorController>();
  c->name = name;
  JsonReader r(j, ctx, {"defaultState", "parameters", "states", "transitions"});
  if (!r.Ok()) return false;
  if (r.Has("parameters")) {
    ctx.Push("parameters");
    if (!LoadBoolMap(j["parameters"], c->parameters, ctx)) return false;
    ctx.Pop();
  }
  if (!LoadList(j, "states", c->states, ctx, LoadState)) return false;
  std::set<std::string> seen;
  for (size_t i = 0; i < c->states.size(); ++i) {
    if (seen.insert(c->states[i].name).second) continue;
    ctx.Push("states");
    ctx.PushIndex(i);
    ctx.Push("name");
    ctx.Fail("state '" + c->states[i].name + "' is defined twice");
    return false;
  }
  if (c->states.empty()) {
    ctx.Fail("a controller needs at least one state");
    return false;
  }
  const AnimatorController& ref = *c;
  if (!LoadList(j, "transitions", c->transitions, ctx,
                [&ref](const Json& t, AnimatorTransition& out, LoadContext& x) {
                  return LoadTransition(t, ref, out, x);
                }))
    return false;
  c->defaultState = c->states.front().name;
  if (!r.Optional("defaultState", c->defaultState)) return false;
  if (!c->FindState(c->defaultState)) {
    ctx.Push("defaultState");
    ctx.Fail("unknown state '" + c->defaultState + "'");
    return false;
  }
  Assets<AnimatorController>::Add(std::move(c));
  return true;
}

static const bool controllersRegistered = RegisterAssetLoader("controllers", LoadAnimatorController);

}  // namespace platform
