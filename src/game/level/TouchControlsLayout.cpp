// Mirroring, fading and sizing the touch controls.
#include "level/TouchControlsLayout.h"

#include "level/GameSettings.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/RectTransform.h"

namespace barrage {

using platform::GameObject;
using platform::Vector2;

// Left-handedness is stored as a number, and any value but zero mirrors the controls; opacity and
// size are read as shares that Apply multiplies into the recorded values.
void TouchControlsLayout::ApplySettings(platform::World& world) {
  Apply(world, settings::Get(Setting::LeftHanded) != 0, settings::Share(Setting::ControlsOpacity),
        settings::Share(Setting::ControlsSize));
}

// Records what Apply later starts from. The colours are gathered outside the placement check, so
// an object without a RectTransform still has its alpha recorded and faded.
void TouchControlsLayout::Take(GameObject* object, bool mirrors, bool sizes) {
  if (auto* rect = object->GetComponent<platform::RectTransform>())
    placements_.push_back({platform::Handle<GameObject>(object), rect->AnchorMin(),
                           rect->AnchorMax(), rect->Pivot(), rect->SizeDelta(),
                           rect->AnchoredPosition(), mirrors, sizes});
  for (const auto& c : object->Components())
    if (auto* graphic = dynamic_cast<platform::Graphic*>(c.get()))
      tints_.push_back({platform::Handle<platform::Component>(graphic), graphic->color.a});
}

// Nothing is recorded until both controls are found, so a call made too early leaves the next
// Apply to try again. Once recorded, the values are not read anew, which keeps Apply's own changes
// from being taken for authored ones.
void TouchControlsLayout::Capture(platform::World& world) {
  if (captured_) return;
  GameObject* joystick = world.FindByName(kJoystick);
  GameObject* fire = world.FindByName(kFireButton);
  if (!joystick || !fire) return;
  captured_ = true;
  Take(joystick, true, false);
  for (GameObject* part : joystick->Children()) Take(part, false, true);
  Take(fire, true, true);
  for (GameObject* part : fire->Children()) Take(part, false, false);
}

void TouchControlsLayout::Apply(platform::World& world, bool leftHanded, float opacity,
                                float size) {
  Capture(world);
  for (const Placement& p : placements_) {
    GameObject* object = p.object.Get();
    auto* rect = object ? object->GetComponent<platform::RectTransform>() : nullptr;
    if (!rect) continue;
    const bool mirror = leftHanded && p.mirrors;
    // Minimum and maximum trade places as they are mirrored, so the minimum stays the smaller one:
    // anchors 0 to 0.4 become 0.6 to 1.
    rect->SetAnchorMin(mirror ? Vector2{1 - p.anchorMax.x, p.anchorMin.y} : p.anchorMin);
    rect->SetAnchorMax(mirror ? Vector2{1 - p.anchorMin.x, p.anchorMax.y} : p.anchorMax);
    rect->SetPivot(mirror ? Vector2{1 - p.pivot.x, p.pivot.y} : p.pivot);
    rect->SetSizeDelta(p.sizes ? p.sizeDelta * size : p.sizeDelta);
    rect->SetAnchoredPosition(mirror ? Vector2{-p.anchoredPosition.x, p.anchoredPosition.y}
                                     : p.anchoredPosition);
  }
  // Multiplying the recorded alpha keeps repeated calls from fading further: 0.8 at opacity 0.5
  // gives 0.4 every time. The static cast holds because Take stores only Graphic components here.
  for (const Tint& t : tints_)
    if (auto* graphic = static_cast<platform::Graphic*>(t.graphic.Get()))
      graphic->color.a = t.alpha * opacity;
}

}  // namespace barrage
