// Animation clips: keyframe tracks of local position, rotation, scale and colour, sampled with
// linear interpolation. Clips are assets from content/clips/NAME.json:
//
//   {"length": 0.5, "loop": false,
//    "tracks": [{"path": "", "property": "position",
//                "keys": [{"time": 0, "value": [0, 0, 0]}, {"time": 0.25, "value": [0, 0.1, 0]}]},
//               {"path": "Barrel/Tip", "property": "rotation", "keys": [...]},
//               {"path": "", "property": "color", "keys": [{"time": 0, "value": [1, 1, 1, 1]}]}]}
//
// `path` names a child of the animated object ("" is the object itself); rotation keys are Euler
// angles in degrees, interpolated angle by angle; colour keys go to the components on the target
// that take an animated colour (AnimatedColorTarget). `length` defaults to the last key's time.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "platform/core/Asset.h"
#include "platform/core/FieldCodec.h"
#include "platform/core/Math.h"

namespace platform {

class GameObject;

enum class AnimatedProperty { Position, Rotation, Scale, Color };

struct Keyframe {
  float time = 0;
  std::array<float, 4> value{};  // x y z (w unused) or r g b a
};

struct AnimationTrack {
  std::string path;  // child path from the animated object; empty for the object itself
  AnimatedProperty property = AnimatedProperty::Position;
  std::vector<Keyframe> keys;  // sorted by time, at least one

  // The value at `time`: held before the first key and after the last, linear between.
  std::array<float, 4> Sample(float time) const;
};

struct AnimationClip : Asset {
  float length = 0;  // seconds
  bool loop = false;
  std::vector<AnimationTrack> tracks;

  // Applies the pose at `time` (wrapped when looping, held at the end otherwise) to the tree under
  // `root`. Tracks whose target does not exist are skipped.
  void Apply(GameObject* root, float time) const;
  // The clip's own time for a state that has run `elapsed` seconds.
  float LocalTime(float elapsed) const;
};

template <>
struct AssetKind<AnimationClip> {
  static const char* Name() { return "animation clip"; }
};

// Something on an object that a clip's colour track drives (a renderer's material, a screen
// image or label). Components implement it beside Component.
class AnimatedColorTarget {
 public:
  virtual ~AnimatedColorTarget() = default;
  virtual void SetAnimatedColor(const Color& color) = 0;
};

// Reads one clip file (the JSON above) into Assets<AnimationClip>; false after ctx.Fail.
bool LoadAnimationClip(const Json& file, const std::string& name, LoadContext& ctx);

// The length in seconds of the clip named `name`, 0 when there is none.
float ClipLength(const std::string& name);

}  // namespace platform
