// Canvases: scaling to the screen and announcing themselves to the screen system.
#include "platform/ui/Canvas.h"

#include <cmath>

#include "platform/content/JsonReader.h"
#include "platform/core/FloatMath.h"
#include "platform/core/GameObject.h"
#include "platform/core/World.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/UiSystem.h"

namespace platform {

namespace {
const EnumNames<ScreenMatchMode> kMatchModes[] = {
    {ScreenMatchMode::MatchWidthOrHeight, "MatchWidthOrHeight"},
    {ScreenMatchMode::Expand, "Expand"},
    {ScreenMatchMode::Shrink, "Shrink"}};
}  // namespace

bool FieldCodec<ScreenMatchMode>::Load(const Json& j, ScreenMatchMode& out, LoadContext& ctx) {
  return ReadEnum(j, out, kMatchModes, "screen match mode", ctx);
}

Json FieldCodec<ScreenMatchMode>::Dump(const ScreenMatchMode& v, const DumpContext&) {
  return EnumName(v, kMatchModes);
}

// The left and bottom insets become the rectangle's origin, and each size loses the insets of both
// its sides: a 1920 x 1080 screen with 100 at the left and 20 at the bottom gives origin (100, 20)
// and size 1820 x 1060.
Rect SafeScreenRect(const World& world) {
  const SafeAreaInsets s = world.SafeArea();
  return {static_cast<float>(s.left), static_cast<float>(s.bottom),
          static_cast<float>(world.ScreenWidth() - s.left - s.right),
          static_cast<float>(world.ScreenHeight() - s.bottom - s.top)};
}

float Canvas::ScaleFactor() const {
  // A fixed factor of zero or less counts as 1, since PlaceOnScreen divides by the result.
  if (!scaleWithScreen) return scaleFactor > 0 ? scaleFactor : 1.0f;
  if (referenceResolution.x <= 0 || referenceResolution.y <= 0) return 1.0f;
  const Rect safe = SafeScreenRect(GetWorld());
  const float byWidth = safe.width / referenceResolution.x,
              byHeight = safe.height / referenceResolution.y;
  switch (screenMatchMode) {
    case ScreenMatchMode::Expand:
      return std::min(byWidth, byHeight);
    case ScreenMatchMode::Shrink:
      return std::max(byWidth, byHeight);
    case ScreenMatchMode::MatchWidthOrHeight:
      break;
  }
  // Blending the logarithms makes doubling and halving cancel out: with byWidth 2, byHeight 0.5
  // and match 0.5 the result is 2^(1 + (-1 - 1) * 0.5) = 1, where a plain average would give 1.25.
  const float logW = Log2(byWidth), logH = Log2(byHeight);
  const float t = std::clamp(match, 0.0f, 1.0f);
  return Exp2(logW + (logH - logW) * t);
}

// The search starts at the parent so that the canvas does not find itself. A canvas without an
// object also counts as root, which is why PlaceOnScreen tests the object first.
bool Canvas::IsRootCanvas() const {
  const GameObject* parent = gameObject() ? gameObject()->Parent() : nullptr;
  return !parent || !parent->GetComponentInParent<Canvas>();
}

void Canvas::PlaceOnScreen() {
  GameObject* o = gameObject();
  if (!o || !IsRootCanvas()) return;
  const Rect safe = SafeScreenRect(GetWorld());
  const float s = ScaleFactor();
  const Vector2 centre = safe.Center();
  if (RectTransform* rt = o->GetComponent<RectTransform>()) {
    rt->anchorMin_ = rt->anchorMax_ = Vector2{0, 0};
    rt->pivot_ = Vector2{0.5f, 0.5f};
    // The size is in canvas units and the scale set below brings it back to pixels. A 1920 x 1080
    // safe area with the reference 2208 x 1242 has a factor of about 0.87, so the canvas measures
    // 2208 x 1242 units.
    rt->sizeDelta_ = Vector2{safe.width / s, safe.height / s};
    rt->anchoredPosition_ = centre;
    rt->placed_ = false;  // a canvas is never taken over from its transform
  }
  // The object's own z is kept for position and scale. Each setter runs only when its value
  // differs, so placing the canvas again on an unchanged screen leaves the transform alone.
  const Vector3 at{centre.x, centre.y, o->Position().z};
  if (!(o->Position() == at)) o->SetPosition(at);
  if (!(o->Rotation() == Quaternion::Identity())) o->SetRotation(Quaternion::Identity());
  const Vector3 scale{s, s, o->LocalScale().z};
  if (!(o->LocalScale() == scale)) o->SetLocalScale(scale);
}

void Canvas::Awake() {
  // A world without a UiSystem is allowed: the canvas is then not registered but is still placed.
  // OnDestroy makes the same test before it takes the canvas out again.
  if (UiSystem* ui = GetWorld().GetSystem<UiSystem>()) ui->AddCanvas(this);
  PlaceOnScreen();
}

void Canvas::OnDestroy() {
  if (UiSystem* ui = GetWorld().GetSystem<UiSystem>()) ui->RemoveCanvas(this);
}

}  // namespace platform
