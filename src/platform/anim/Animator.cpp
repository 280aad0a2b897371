// The animation controller component: states played by name, parameters, transitions, the pose.
#include "platform/anim/Animator.h"
#include "platform/automation/EventLog.h"
#include "platform/automation/Paths.h"

#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/World.h"

namespace platform {

// Plays a controller's states on one object, and converts the parameter map to and from JSON.
// Advance is the frame step: it adds time, applies the pose, takes at most one transition and
// poses again if the state changed. Play, SetBool and Advance go through EnsureController first,
// so a controller assigned or swapped at run time is entered before it is used.
bool FieldCodec<AnimatorParameters>::Load(const Json& j, AnimatorParameters& out,
                                          LoadContext& ctx) {
  if (!j.is_object())
    return ctx.Fail("expected an object of parameter names and true or false, found " +
                    JsonTypeName(j));
  // Loading replaces the whole map; parameters that j does not name are dropped, not kept.
  out.values.clear();
  for (const auto& [key, value] : j.items()) {
    const auto step = ctx.At(key);
    if (!FieldCodec<bool>::Load(value, out.values[key], ctx)) return false;
  }
  return true;
}

Json FieldCodec<AnimatorParameters>::Dump(const AnimatorParameters& v, const DumpContext&) {
  Json out = Json::object();
  for (const auto& [key, value] : v.values) out[key] = value;
  return out;
}

// Compares the controller field with entered_ to notice a change. A new controller brings its own
// parameter defaults and default state, discarding earlier values. With no controller, entered_ is
// cleared too, so setting the same one again starts it afresh.
bool Animator::EnsureController() {
  if (!controller) {
    entered_ = nullptr;
    current_ = nullptr;
    state_.clear();
    return false;
  }
  if (entered_ != controller) {
    entered_ = controller;
    parameters_.values = controller->parameters;
    Enter(controller->FindState(controller->defaultState));
  }
  return true;
}

void Animator::Enter(const AnimatorState* state) {
  current_ = state;
  state_ = state ? state->name : std::string();
  stateTime_ = 0;
}

void Animator::Play(const std::string& state) {
  World& world = GetWorld();
  if (!EnsureController()) {
    LogOnce(PathOf(gameObject()), "Animator has no controller to play '" + state + "'");
    RecordEvent(world, "anim", gameObject(), state, Json::array({false}));
    return;
  }
  const AnimatorState* target = controller->FindState(state);
  if (!target) {
    LogOnce(PathOf(gameObject()),
            "controller '" + controller->name + "' has no state '" + state + "'");
    RecordEvent(world, "anim", gameObject(), state, Json::array({false}));
    return;
  }
  // FindState returns a pointer into the controller's own list, so comparing pointers identifies
  // the state. Replaying the current state leaves its time running and records false.
  const bool starts = target != current_;
  if (starts) Enter(target);
  RecordEvent(world, "anim", gameObject(), state, Json::array({starts}));
}

void Animator::SetBool(const std::string& parameter, bool value) {
  if (!EnsureController()) return;
  const auto it = parameters_.values.find(parameter);
  if (it == parameters_.values.end()) {
    LogOnce(PathOf(gameObject()),
            "controller '" + controller->name + "' has no parameter '" + parameter + "'");
    return;
  }
  it->second = value;
}

// An unknown parameter reads as false without a report. Unlike SetBool, this does not sync with
// the controller first.
bool Animator::GetBool(const std::string& parameter) const {
  const auto it = parameters_.values.find(parameter);
  return it != parameters_.values.end() && it->second;
}

float Animator::StateLength(const std::string& state) const {
  const AnimatorState* s = controller ? controller->FindState(state) : nullptr;
  return s ? s->Length() : 0.0f;
}

void Animator::TakeTransitions() {
  // List order is priority: the first transition that holds wins.
  for (const AnimatorTransition& t : controller->transitions) {
    if (t.from != "*" && t.from != state_) continue;
    // Without this, a "*" transition would restart its own target every frame while its condition
    // held.
    if (t.to == state_) continue;
    bool holds = true;
    // All conditions must match, and taking the transition does not reset them.
    for (const auto& [param, value] : t.when) holds = holds && GetBool(param) == value;
    // Frames land on the clip's end only up to rounding: a hair short counts as there.
    if (holds && t.exitTime) holds = stateTime_ + 1e-5 >= (current_ ? current_->Length() : 0.0f);
    if (!holds) continue;
    Enter(controller->FindState(t.to));
    return;  // one transition a frame
  }
}

void Animator::ApplyPose() {
  if (current_ && current_->clip)
    current_->clip->Apply(gameObject(), static_cast<float>(stateTime_));
}

void Animator::Advance(double dt) {
  if (!EnsureController()) return;
  // State time is not wrapped here; the clip's LocalTime does that. At speed 2, a 0.1 s frame adds
  // 0.2.
  stateTime_ += dt * (current_ ? current_->speed : 1.0f);
  // The frame's time was spent in the state it began in: its pose first, then a transition
  // starts the next state from its beginning.
  ApplyPose();
  const AnimatorState* before = current_;
  TakeTransitions();
  // The new state shows its first pose in this same frame. Time past the old state's end is not
  // carried over.
  if (current_ != before) ApplyPose();
}

void Animator::Awake() {
  EnsureController();
}

void Animator::LateUpdate() {
  Advance(GetWorld().DeltaTime());
}

void Animator::Describe(ClassBuilder<Animator>& c) {
  c.Field("controller", &Animator::controller)
      .State("state", &Animator::state_)
      .State("stateTime", &Animator::stateTime_)
      .State("parameters", &Animator::parameters_)
      .Operation("Play", &Animator::Play);
}

}  // namespace platform
