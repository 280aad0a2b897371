// Canvases: scaling to the screen and announcing themselves to the screen system.
#include "platform/ui/Canvas.h"

#include <cmath>

#include "platform/core/GameObject.h"
#include "platform/core/World.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/UiSystem.h"
#include "platform/core/FloatMath.h"

namespace platform {

float Canvas::ScaleFactor() const {
  if (!scaleWithScreen) return scaleFactor > 0 ? scaleFactor : 1.0f;
  if (referenceResolution.x <= 0 || referenceResolution.y <= 0) return 1.0f;
  const World& w = GetWorld();
  const float logW = Log2(static_cast<float>(w.ScreenWidth()) / referenceResolution.x);
  const float logH = Log2(static_cast<float>(w.ScreenHeight()) / referenceResolution.y);
  const float t = std::clamp(match, 0.0f, 1.0f);
  return Exp2(logW + (logH - logW) * t);
}

bool Canvas::IsRootCanvas() const {
  const GameObject* parent = gameObject() ? gameObject()->Parent() : nullptr;
  return !parent || !parent->GetComponentInParent<Canvas>();
}

void Canvas::PlaceOnScreen() {
  GameObject* o = gameObject();
  if (!o || !IsRootCanvas()) return;
  const World& w = GetWorld();
  const float s = ScaleFactor();
  const float width = static_cast<float>(w.ScreenWidth()), height = static_cast<float>(w.ScreenHeight());
  if (RectTransform* rt = o->GetComponent<RectTransform>()) {
    rt->anchorMin_ = rt->anchorMax_ = Vector2{0, 0};
    rt->pivot_ = Vector2{0.5f, 0.5f};
    rt->sizeDelta_ = Vector2{width / s, height / s};
    rt->anchoredPosition_ = Vector2{width * 0.5f, height * 0.5f};
    rt->placed_ = false;  // a canvas is never taken over from its transform
  }
  const Vector3 at{width * 0.5f, height * 0.5f, o->Position().z};
  if (!(o->Position() == at)) o->SetPosition(at);
  if (!(o->Rotation() == Quaternion::Identity())) o->SetRotation(Quaternion::Identity());
  const Vector3 scale{s, s, o->LocalScale().z};
  if (!(o->LocalScale() == scale)) o->SetLocalScale(scale);
}

void Canvas::Awake() {
  if (UiSystem* ui = GetWorld().GetSystem<UiSystem>()) ui->AddCanvas(this);
  PlaceOnScreen();
}

void Canvas::OnDestroy() {
  if (UiSystem* ui = GetWorld().GetSystem<UiSystem>()) ui->RemoveCanvas(this);
}

}  // namespace platform
