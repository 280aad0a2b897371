// Controllers and the "controllers" content folder (read after "clips", whose clips it names).
#include "platform/anim/AnimatorController.h"

#include "platform/content/AssetLoaders.h"
#include "platform/content/JsonReader.h"

namespace platform {

// Reads controller files and finds states by name. LoadAnimatorController takes parameters first,
// then states, then transitions, because LoadTransition checks its names against what the
// controller already holds. The controller is registered only after every check, so a failed file
// adds nothing. FindState returns a pointer into the states vector, which stays valid only while
// that vector does not change.
const AnimatorState* AnimatorController::FindState(const std::string& state) const {
  for (const AnimatorState& s : states)
    if (s.name == state) return &s;
  return nullptr;
}

namespace {

bool LoadBoolMap(const Json& j, std::map<std::string, bool>& out, LoadContext& ctx) {
  if (!j.is_object())
    return ctx.Fail("expected an object of parameter names and true or false, found " +
                    JsonTypeName(j));
  for (const auto& [key, value] : j.items()) {
    const auto step = ctx.At(key);
    if (!FieldCodec<bool>::Load(value, out[key], ctx)) return false;
  }
  return true;
}

bool LoadState(const Json& j, AnimatorState& out, LoadContext& ctx) {
  JsonReader r(j, ctx, {"name", "clip", "speed"});
  if (!r.Required("name", out.name) || !r.Optional("clip", out.clip)) return false;
  // At speed 0 Advance adds no state time, so the state stays at its beginning.
  return r.Number("speed", out.speed, 0, 100);
}

bool LoadTransition(const Json& j, const AnimatorController& c, AnimatorTransition& out,
                    LoadContext& ctx) {
  JsonReader r(j, ctx, {"from", "to", "when", "exitTime"});
  if (!r.Required("from", out.from) || !r.Required("to", out.to) ||
      !r.Optional("exitTime", out.exitTime))
    return false;
  // "*" stands for any source state and skips the lookup; the target must always be a named state.
  if (out.from != "*" && !c.FindState(out.from))
    return ctx.FailAt("from", "unknown state '" + Echo(out.from) + "'");
  if (!c.FindState(out.to)) return ctx.FailAt("to", "unknown state '" + Echo(out.to) + "'");
  if (r.Has("when")) {
    const auto step = ctx.At("when");
    if (!LoadBoolMap(r.At("when"), out.when, ctx)) return false;
    // Animator::GetBool reads an unknown name as false, so a misspelt parameter expected to be
    // false would otherwise hold unnoticed.
    for (const auto& [param, value] : out.when)
      if (!c.parameters.count(param))
        return ctx.FailAt(param, "unknown parameter '" + Echo(param) + "'");
  }
  // With neither, nothing would hold the transition back, and its source state would be left on
  // the first frame that reached it.
  if (out.when.empty() && !out.exitTime)
    return ctx.Fail("a transition needs a condition (\"when\") or \"exitTime\": true");
  return true;
}

}  // namespace

bool LoadAnimatorController(const Json& j, const std::string& name, LoadContext& ctx) {
  auto c = std::make_unique<AnimatorController>();
  c->name = name;
  JsonReader r(j, ctx, {"defaultState", "parameters", "states", "transitions"});
  if (!r.Ok()) return false;
  if (r.Has("parameters")) {
    const auto step = ctx.At("parameters");
    if (!LoadBoolMap(r.At("parameters"), c->parameters, ctx)) return false;
  }
  const bool statesOk = r.Each("states", [&c](const Json& item, LoadContext& at) {
    AnimatorState state;
    if (!LoadState(item, state, at)) return false;
    // FindState returns the first match, so a second state of the same name could never be
    // reached.
    if (c->FindState(state.name))
      return at.FailAt("name", "state '" + Echo(state.name) + "' is defined twice");
    c->states.push_back(std::move(state));
    return true;
  });
  if (!statesOk) return false;
  if (c->states.empty()) return ctx.Fail("a controller needs at least one state");
  const AnimatorController& ref = *c;
  const bool transitionsOk = r.Each("transitions", [&c, &ref](const Json& item, LoadContext& at) {
    AnimatorTransition t;
    if (!LoadTransition(item, ref, t, at)) return false;
    c->transitions.push_back(std::move(t));
    return true;
  });
  if (!transitionsOk) return false;
  // The first state in the file is the default unless the key names another. This needs the
  // non-empty check above, since front() on an empty vector is undefined.
  c->defaultState = c->states.front().name;
  if (!r.Optional("defaultState", c->defaultState)) return false;
  if (!c->FindState(c->defaultState))
    return ctx.FailAt("defaultState", "unknown state '" + Echo(c->defaultState) + "'");
  Assets<AnimatorController>::Add(std::move(c));
  return true;
}

}  // namespace platform
