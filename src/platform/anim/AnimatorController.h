// Animation controllers: named states that play clips, boolean parameters, and transitions
// between states. Controllers are assets from content/controllers/NAME.json (read after
// content/clips):
//
//   {"defaultState": "idle",
//    "parameters": {"ToNewState": false},
//    "states": [{"name": "idle", "clip": "CamIdle"},
//               {"name": "shockOnFire", "clip": "CamShock", "speed": 1},
//               {"name": "New State"}],
//    "transitions": [{"from": "shockOnFire", "to": "idle", "when": {"ToNewState": true},
//                     "exitTime": true}]}
//
// A state without a clip holds the pose it finds. A transition is taken when every parameter in
// `when` has the given value and, with "exitTime", once the state has played its clip to the end;
// "from": "*" leaves any state (except the target itself). Each transition needs a condition or
// an exit time. Transitions switch at once (no blending).
#pragma once

#include <map>
#include <string>
#include <vector>

#include "platform/anim/AnimationClip.h"
#include "platform/core/Asset.h"
#include "platform/core/FieldCodec.h"

namespace platform {

struct AnimatorState {
  std::string name;
  const AnimationClip* clip = nullptr;  // may be null: the state holds the pose
  float speed = 1;
  float Length() const { return clip ? clip->length : 0.0f; }
};

struct AnimatorTransition {
  std::string from;  // a state name, or "*" for any state
  std::string to;
  std::map<std::string, bool> when;  // every parameter must have this value
  bool exitTime = false;             // also wait for the state's clip to reach its end
};

struct AnimatorController : Asset {
  std::string defaultState;
  std::map<std::string, bool> parameters;  // boolean parameters and their start values
  std::vector<AnimatorState> states;
  std::vector<AnimatorTransition> transitions;

  const AnimatorState* FindState(const std::string& state) const;
};

// Reads one controller file (the JSON above) into Assets<AnimatorController>; false after ctx.Fail.
bool LoadAnimatorController(const Json& file, const std::string& name, LoadContext& ctx);

template <>
struct AssetKind<AnimatorController> {
  static const char* Name() { return "animation controller"; }
};

}  // namespace platform
