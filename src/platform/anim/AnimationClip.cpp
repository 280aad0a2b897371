// Sampling clips, applying them to an object tree, and the "clips" content folder.
#include "platform/anim/AnimationClip.h"

#include <algorithm>
#include <cmath>

#include "platform/anim/JsonReader.h"
#include "platform/content/AssetLoaders.h"
#include "platform/core/GameObject.h"

namespace platform {

std::array<float, 4> AnimationTrack::Sample(float time) const {
  if (keys.empty()) return {};
  if (time <= keys.front().time) return keys.front().value;
  if (time >= keys.back().time) return keys.back().value;
  const auto next = std::upper_bound(keys.begin(), keys.end(), time,
                                     [](float t, const Keyframe& k) { return t < k.time; });
  const Keyframe& b = *next;
  const Keyframe& a = *(next - 1);
  const float span = b.time - a.time;
  const float u = span > 0 ? (time - a.time) / span : 1.0f;
  std::array<float, 4> out{};
  for (int i = 0; i < 4; ++i) out[i] = a.value[i] + (b.value[i] - a.value[i]) * u;
  return out;
}

float AnimationClip::LocalTime(float elapsed) const {
  if (length <= 0) return 0;
  if (!loop) return std::clamp(elapsed, 0.0f, length);
  const float t = std::fmod(elapsed, length);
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
      case AnimatedProperty::Position: target->SetLocalPosition({v[0], v[1], v[2]}); break;
      case AnimatedProperty::Rotation: target->SetLocalRotation(Quaternion::Euler(v[0], v[1], v[2])); break;
      case AnimatedProperty::Scale: target->SetLocalScale({v[0], v[1], v[2]}); break;
      case AnimatedProperty::Color:
        for (const auto& c : target->Components())
          if (auto* colored = dynamic_cast<AnimatedColorTarget*>(c.get()))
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

bool ParseProperty(const std::string& s, AnimatedProperty& out) {
  if (s == "position") out = AnimatedProperty::Position;
  else if (s == "rotation") out = AnimatedProperty::Rotation;
  else if (s == "scale") out = AnimatedProperty::Scale;
  else if (s == "color") out = AnimatedProperty::Color;
  else return false;
  return true;
}

bool LoadKey(const Json& j, AnimatedProperty property, Keyframe& out, LoadContext& ctx) {
  JsonReader r(j, ctx, {"time", "value"});
  float time = 0;
  if (!r.Number("time", time, 0, 1e6f, true)) return false;
  out.time = time;
  if (!r.Has("value")) {
    ctx.Fail("missing key 'value'");
    return false;
  }
  ctx.Push("value");
  bool ok = false;
  if (property == AnimatedProperty::Color) {
    Color c;
    ok = FieldCodec<Color>::Load(j["value"], c, ctx);
    out.value = {c.r, c.g, c.b, c.a};
  } else {
    Vector3 v;
    ok = FieldCodec<Vector3>::Load(j["value"], v, ctx);
    out.value = {v.x, v.y, v.z, 0};
  }
  ctx.Pop();
  return ok;
}

bool LoadTrack(const Json& j, AnimationTrack& out, LoadContext& ctx) {
  JsonReader r(j, ctx, {"path", "property", "keys"});
  std::string property;
  if (!r.Optional("path", out.path) || !r.Required("property", property)) return false;
  if (!ParseProperty(property, out.property)) {
    ctx.Push("property");
    ctx.Fail("unknown property '" + property + "' (known: position, rotation, scale, color)");
    ctx.Pop();
    return false;
  }
  if (!r.Has("keys") || !j["keys"].is_array() || j["keys"].empty()) {
    ctx.Push("keys");
    ctx.Fail("expected a non-empty array of keys");
    ctx.Pop();
    return false;
  }
  ctx.Push("keys");
  const Json& keys = j["keys"];
  for (size_t i = 0; i < keys.size(); ++i) {
    ctx.PushIndex(i);
    Keyframe k;
    if (!LoadKey(keys[i], out.property, k, ctx)) return false;
    if (!out.keys.empty() && k.time <= out.keys.back().time) {
      ctx.Push("time");
      ctx.Fail("key times must increase (" + JsonReader::FormatNumber(k.time) + " follows " +
               JsonReader::FormatNumber(out.keys.back().time) + ")");
      return false;
    }
    out.keys.push_back(k);
    ctx.Pop();
  }
  ctx.Pop();
  return true;
}

}  // namespace

bool LoadAnimationClip(const Json& j, const std::string& name, LoadContext& ctx) {
  auto clip = std::make_unique<AnimationClip>();
  clip->name = name;
  JsonReader r(j, ctx, {"length", "loop", "tracks"});
  float length = -1;
  if (!r.Number("length", length, 0, 1e6f) || !r.Optional("loop", clip->loop)) return false;
  if (r.Has("tracks")) {
    ctx.Push("tracks");
    if (!j["tracks"].is_array()) {
      ctx.Fail("expected an array, found " + JsonTypeName(j["tracks"]));
      return false;
    }
    for (size_t i = 0; i < j["tracks"].size(); ++i) {
      ctx.PushIndex(i);
      AnimationTrack t;
      if (!LoadTrack(j["tracks"][i], t, ctx)) return false;
      clip->tracks.push_back(std::move(t));
      ctx.Pop();
    }
    ctx.Pop();
  }
  float lastKey = 0;
  for (const AnimationTrack& t : clip->tracks) lastKey = std::max(lastKey, t.keys.back().time);
  clip->length = length >= 0 ? length : lastKey;
  if (clip->loop && clip->length <= 0) {
    ctx.Push("loop");
    ctx.Fail("a looping clip needs a length above 0");
    return false;
  }
  Assets<AnimationClip>::Add(std::move(clip));
  return true;
}

static const bool clipsRegistered = RegisterAssetLoader("clips", LoadAnimationClip);

}  // namespace platform
