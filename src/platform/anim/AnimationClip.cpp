// Sampling clips, applying them to an object tree, and the "clips" content folder.
#include "platform/anim/AnimationClip.h"

#include <algorithm>
#include <cmath>

#include "platform/content/AssetLoaders.h"
#include "platform/content/JsonReader.h"
#include "platform/core/GameObject.h"

namespace platform {

// Loads clips from JSON and poses an object tree with them. LoadAnimationClip builds a clip
// through LoadTrack and LoadKey and registers it only after its checks pass. At run time Apply
// turns elapsed time into clip time with LocalTime, samples each track and writes the value to
// that track's target. Sample relies on the increasing key times that LoadTrack enforces.
std::array<float, 4> AnimationTrack::Sample(float time) const {
  if (keys.empty()) return {};
  if (time <= keys.front().time) return keys.front().value;
  // After these two returns time lies strictly between the first and last key, so the search below
  // finds neither begin nor end and next - 1 is valid. A single-key track never gets past them.
  if (time >= keys.back().time) return keys.back().value;
  const auto next = std::upper_bound(keys.begin(), keys.end(), time,
                                     [](float t, const Keyframe& k) { return t < k.time; });
  const Keyframe& b = *next;
  const Keyframe& a = *(next - 1);
  const float span = b.time - a.time;
  // Keys at 0 and 0.25 s with y values 0 and 0.1, sampled at 0.1 s, give u = 0.4 and y = 0.04.
  const float u = span > 0 ? (time - a.time) / span : 1.0f;
  std::array<float, 4> out{};
  for (int i = 0; i < 4; ++i) out[i] = a.value[i] + (b.value[i] - a.value[i]) * u;
  return out;
}

float AnimationClip::LocalTime(float elapsed) const {
  // This also keeps the fmod divisor below above zero.
  if (length <= 0) return 0;
  if (!loop) return std::clamp(elapsed, 0.0f, length);
  const float t = std::fmod(elapsed, length);
  // fmod keeps the sign of elapsed. With length 0.5, 1.2 s wraps to 0.2, while -0.2 s stays -0.2
  // and is moved up to 0.3.
  return t < 0 ? t + length : t;
}

void AnimationClip::Apply(GameObject* root, float time) const {
  if (!root) return;
  const float t = LocalTime(time);
  for (const AnimationTrack& track : tracks) {
    GameObject* target = track.path.empty() ? root : root->Find(track.path);
    if (!target) continue;
    const auto v = track.Sample(t);
    switch (track.property) {
      case AnimatedProperty::Position:
        target->SetLocalPosition({v[0], v[1], v[2]});
        break;
      case AnimatedProperty::Rotation:
        target->SetLocalRotation(Quaternion::Euler(v[0], v[1], v[2]));
        break;
      case AnimatedProperty::Scale:
        target->SetLocalScale({v[0], v[1], v[2]});
        break;
      case AnimatedProperty::Color:
        // Each component on the target that takes an animated colour gets it, not just the first.
        for (const auto& c : target->Components())
          if (auto* colored = c->As<AnimatedColorTarget>())
            colored->SetAnimatedColor({v[0], v[1], v[2], v[3]});
        break;
    }
  }
}

float ClipLength(const std::string& name) {
  const AnimationClip* clip = Assets<AnimationClip>::Find(name);
  return clip ? clip->length : 0.0f;
}

namespace {

const EnumNames<AnimatedProperty> kProperties[] = {{AnimatedProperty::Position, "position"},
                                                   {AnimatedProperty::Rotation, "rotation"},
                                                   {AnimatedProperty::Scale, "scale"},
                                                   {AnimatedProperty::Color, "color"}};

bool LoadKey(const Json& j, AnimatedProperty property, Keyframe& out, LoadContext& ctx) {
  JsonReader r(j, ctx, {"time", "value"});
  float time = 0;
  if (!r.Number("time", time, 0, 1e6f, true)) return false;
  out.time = time;
  if (!r.Has("value")) return ctx.Fail("missing key 'value'");
  const auto step = ctx.At("value");
  // Colours and vectors go through different codecs, so the track's property must be known before
  // its keys are read; LoadTrack reads them in that order.
  if (property == AnimatedProperty::Color) {
    Color c;
    if (!FieldCodec<Color>::Load(r.At("value"), c, ctx)) return false;
    out.value = {c.r, c.g, c.b, c.a};
    return true;
  }
  Vector3 v;
  if (!FieldCodec<Vector3>::Load(r.At("value"), v, ctx)) return false;
  out.value = {v.x, v.y, v.z, 0};
  return true;
}

bool LoadTrack(const Json& j, AnimationTrack& out, LoadContext& ctx) {
  JsonReader r(j, ctx, {"path", "property", "keys"});
  if (!r.Optional("path", out.path)) return false;
  if (!r.Has("property")) return ctx.Fail("missing key 'property'");
  {
    const auto step = ctx.At("property");
    if (!ReadEnum(r.At("property"), out.property, kProperties, "property", ctx)) return false;
  }
  return r.Each(
      "keys",
      [&out](const Json& item, LoadContext& at) {
        Keyframe k;
        if (!LoadKey(item, out.property, k, at)) return false;
        // Equal times are refused too: 0, 0.25, 0.25 fails at the third key. Sample needs this
        // order for its binary search and for a span above zero.
        if (!out.keys.empty() && k.time <= out.keys.back().time)
          return at.FailAt("time", "key times must increase (" + JsonReader::FormatNumber(k.time) +
                                       " follows " +
                                       JsonReader::FormatNumber(out.keys.back().time) + ")");
        out.keys.push_back(k);
        return true;
      },
      "keys");
}

}  // namespace

bool LoadAnimationClip(const Json& j, const std::string& name, LoadContext& ctx) {
  auto clip = std::make_unique<AnimationClip>();
  clip->name = name;
  JsonReader r(j, ctx, {"length", "loop", "tracks"});
  // -1 lies outside the accepted range, so it marks a length the file did not give; a written 0 is
  // kept as 0.
  float length = -1;
  if (!r.Number("length", length, 0, 1e6f) || !r.Optional("loop", clip->loop)) return false;
  const bool ok = r.Each("tracks", [&clip](const Json& item, LoadContext& at) {
    AnimationTrack t;
    if (!LoadTrack(item, t, at)) return false;
    clip->tracks.push_back(std::move(t));
    return true;
  });
  if (!ok) return false;
  float lastKey = 0;
  // The default length covers the longest track: last keys at 0.25 and 0.4 give 0.4.
  for (const AnimationTrack& t : clip->tracks) lastKey = std::max(lastKey, t.keys.back().time);
  clip->length = length >= 0 ? length : lastKey;
  // Tested after the default is applied, so a looping clip whose keys all sit at time 0 is refused
  // as well.
  if (clip->loop && clip->length <= 0)
    return ctx.FailAt("loop", "a looping clip needs a length above 0");
  Assets<AnimationClip>::Add(std::move(clip));
  return true;
}

}  // namespace platform
