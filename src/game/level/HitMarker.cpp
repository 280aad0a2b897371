// The hit marker: which objects are counted targets, the flash and its fade.
#include "level/HitMarker.h"

#include <algorithm>

#include "core/Main_Camera.h"
#include "level/FinishPlane.h"
#include "platform/ui/Image.h"
#include "targets/AIs.h"

namespace barrage {

using platform::GameObject;
using platform::Handle;

// Turns hit reports into a brief flash. ReportHit finds the marker through the loaded game
// controller and calls OnHit, which stores only the time and whether the target is lost.
// LateUpdate then lets Draw work out colour and scale afresh from that stored time, so no timer
// runs and a new hit simply restarts the flash. CountedTargetOf and LeftTheCount both judge
// targets against the same node of the placed level.
void HitMarker::Describe(platform::ClassBuilder<HitMarker>& c) {
  c.Field("markIma", &HitMarker::markIma)
      .Field("shadeIma", &HitMarker::shadeIma)
      .Field("holdTime", &HitMarker::holdTime)
      .Field("fadeTime", &HitMarker::fadeTime)
      .Field("popScale", &HitMarker::popScale)
      .Field("hitColor", &HitMarker::hitColor)
      .Field("killColor", &HitMarker::killColor)
      .Field("shadeColor", &HitMarker::shadeColor)
      .State("hits", &HitMarker::hits)
      .State("shownAt", &HitMarker::shownAt)
      .State("isKill", &HitMarker::isKill);
}

namespace {
const GameObject* CountedNode() {
  const Main_Camera* controller = Main_Camera::mCameraScr.Get();
  const FinishPlane* level = controller ? controller->finPlane.Get() : nullptr;
  return level ? level->ModelsDynamicObjectsT.Get() : nullptr;
}
}  // namespace

GameObject* HitMarker::CountedTargetOf(const GameObject* o) {
  const GameObject* node = CountedNode();
  if (!node) return nullptr;
  // Climbs until the parent is the counted node. The node itself therefore gives nullptr, as does
  // a chain that ends without meeting it.
  for (GameObject* at = const_cast<GameObject*>(o); at; at = at->Parent())
    if (at->Parent() == node) return at;
  return nullptr;
}

bool HitMarker::LeftTheCount(const GameObject* target) {
  if (!target || target->IsMarkedForRemoval() || target->Parent() != CountedNode()) return true;
  const AIs* vehicle = target->GetComponentInChildren<AIs>(true);
  return vehicle && vehicle->isDie;
}

void HitMarker::Awake() {
  // With no hit yet the strength is 0, so this clears both images and sets the scale to 1.
  Draw(platform::Time::time());
}

void HitMarker::OnHit(const Handle<GameObject>& target, bool removes) {
  if (!target) return;
  ++hits;
  shownAt = platform::Time::time();
  isKill = removes || LeftTheCount(target.Get());
}

float HitMarker::Strength(float now) const {
  if (shownAt < 0) return 0;
  const float since = now - shownAt;
  if (since < holdTime) return 1;
  if (fadeTime <= 0) return 0;
  // With a hold of 0.08 and a fade of 0.12, 0.14 s after the hit gives 1 - 0.06 / 0.12 = 0.5.
  return std::clamp(1 - (since - holdTime) / fadeTime, 0.0f, 1.0f);
}

void HitMarker::LateUpdate() {
  Draw(platform::Time::time());
}

// The ticks start large and settle to their size over the hold, in the hit's or the kill's colour.
void HitMarker::Draw(float now) {
  const float strength = Strength(now);
  if (platform::Image* mark = markIma.Get()) {
    platform::Color color = isKill ? killColor : hitColor;
    // Scales the configured alpha instead of replacing it, so a half-transparent colour never
    // flashes opaque.
    color.a *= strength;
    mark->color = color;
  }
  if (platform::Image* shade = shadeIma.Get()) {
    platform::Color color = shadeColor;
    color.a *= strength;
    shade->color = color;
  }
  const float settle = holdTime > 0 ? std::clamp((now - shownAt) / holdTime, 0.0f, 1.0f) : 1.0f;
  // With popScale 1.35, halfway through the hold gives 1.35 - 0.35 * 0.5 = 1.175.
  const float scale = strength > 0 ? popScale + (1 - popScale) * settle : 1.0f;
  gameObject()->SetLocalScale(platform::Vector3(scale, scale, 1));
}

void ReportHit(const Handle<GameObject>& counted, bool removes) {
  if (!counted) return;
  const Main_Camera* controller = Main_Camera::mCameraScr.Get();
  if (HitMarker* marker = controller ? controller->hitMarker.Get() : nullptr)
    marker->OnHit(counted, removes);
}

}  // namespace barrage
