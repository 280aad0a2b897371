// The animation controller on an object: plays the states of its AnimatorController by name,
// holds the controller's boolean parameters and takes its transitions.
//
//   Handle<Animator> FireingAni;       // a scene field
//   FireingAni->Play("Fire");          // records an "anim" event named after the state
//   FireingAni->SetBool("ToNewState", true);
//   FireingAni->SetEnabled(false);     // a switched-off controller holds its pose
//
// The pose advances once a frame in the late phase, by the frame's time: state time grows by
// deltaTime x speed, transitions are checked, the current clip is applied to the object's tree.
// Playing the state that is already playing does not restart it. Content fields: "controller"
// (a controller by name). Run-time state in the dump: "state", "stateTime", "parameters".
#pragma once

#include <map>
#include <string>

#include "platform/anim/AnimatorController.h"
#include "platform/core/ClassInfo.h"
#include "platform/core/Component.h"

namespace platform {

// The boolean parameters of one animator, as the dump shows them ({"name": value}).
struct AnimatorParameters {
  std::map<std::string, bool> values;
};

template <>
struct FieldCodec<AnimatorParameters> {
  static bool Load(const Json& j, AnimatorParameters& out, LoadContext& ctx);
  static Json Dump(const AnimatorParameters& v, const DumpContext&);
  static void Remap(AnimatorParameters&, const CloneMap&) {}
};

class Animator : public Component {
 public:
  const AnimatorController* controller = nullptr;

  // Starts `state` from its beginning unless it is the state already playing. An unknown state
  // is reported once on standard error and changes nothing. Records an "anim" event either way
  // (args: [whether the state started]).
  void Play(const std::string& state);
  // Sets a boolean parameter of the controller; an unknown name is reported once and ignored.
  void SetBool(const std::string& parameter, bool value);
  bool GetBool(const std::string& parameter) const;

  // The state playing now ("" without a controller) and how long it has played, in seconds of
  // state time (scaled by the state's speed).
  const std::string& CurrentState() const { return state_; }
  float StateTime() const { return static_cast<float>(stateTime_); }
  bool IsInState(const std::string& state) const { return state_ == state; }
  // The length of the clip of `state` in this controller, 0 when it has none.
  float StateLength(const std::string& state) const;

  // Advances by `dt` seconds, takes due transitions and applies the pose (the late phase calls
  // it with the frame's time; tests may call it directly).
  void Advance(double dt);

  void Awake() override;
  void LateUpdate() override;

  static void Describe(ClassBuilder<Animator>& c);

 private:
  bool EnsureController();
  void Enter(const AnimatorState* state);
  void TakeTransitions();
  void ApplyPose();

  std::string state_;
  double stateTime_ = 0;
  AnimatorParameters parameters_;
  const AnimatorState* current_ = nullptr;
  const AnimatorController* entered_ = nullptr;  // the controller the state belongs to
};

}  // namespace platform
