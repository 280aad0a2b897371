// Placing screen elements inside their parents' rectangles.
#include "platform/ui/RectTransform.h"

#include <algorithm>
#include <limits>

#include "platform/core/GameObject.h"
#include "platform/ui/Canvas.h"

namespace platform {

namespace {
// The canvas that drives this element's own object, if it is the top of a canvas tree.
Canvas* DrivingCanvas(const GameObject& o) {
  Canvas* c = o.GetComponent<Canvas>();
  return c && c->IsRootCanvas() ? c : nullptr;
}
}  // namespace

Rect ParentRectOf(const GameObject& element) {
  const GameObject* parent = element.Parent();
  const RectTransform* rp = parent ? parent->GetComponent<RectTransform>() : nullptr;
  return rp ? rp->LocalRect() : Rect{};
}

void RectTransform::Attached() { gameObject()->MarkScreenElement(); }

void RectTransform::Changed() {
  GameObject::ScreenLayoutChanged();
  Place();
}

void RectTransform::SetAnchorMin(Vector2 v) {
  anchorMin_ = v;
  Changed();
}

void RectTransform::SetAnchorMax(Vector2 v) {
  anchorMax_ = v;
  Changed();
}

void RectTransform::SetPivot(Vector2 v) {
  pivot_ = v;
  Changed();
}

void RectTransform::SetSizeDelta(Vector2 v) {
  sizeDelta_ = v;
  Changed();
}

void RectTransform::SetAnchoredPosition(Vector2 v) {
  // Taken over first, so that a transform moved earlier does not overwrite the new value.
  Place();
  anchoredPosition_ = v;
  Changed();
}

void RectTransform::SetSizeWithCurrentAnchors(int axis, float size) {
  const Rect p = gameObject() ? ParentRectOf(*gameObject()) : Rect{};
  if (axis == 0) sizeDelta_.x = size - (anchorMax_.x - anchorMin_.x) * p.width;
  else sizeDelta_.y = size - (anchorMax_.y - anchorMin_.y) * p.height;
  Changed();
}

Vector2 RectTransform::SizeIn(const Rect& p) const {
  return {(anchorMax_.x - anchorMin_.x) * p.width + sizeDelta_.x,
          (anchorMax_.y - anchorMin_.y) * p.height + sizeDelta_.y};
}

Vector2 RectTransform::Size() const { return SizeIn(gameObject() ? ParentRectOf(*gameObject()) : Rect{}); }

Rect RectTransform::LocalRectIn(const Rect& parent) const {
  const Vector2 s = SizeIn(parent);
  return {-pivot_.x * s.x, -pivot_.y * s.y, s.x, s.y};
}

Rect RectTransform::LocalRect() const { return LocalRectIn(gameObject() ? ParentRectOf(*gameObject()) : Rect{}); }

Vector2 RectTransform::AnchorReference(const Rect& p) const {
  return {p.x + (anchorMin_.x + (anchorMax_.x - anchorMin_.x) * pivot_.x) * p.width,
          p.y + (anchorMin_.y + (anchorMax_.y - anchorMin_.y) * pivot_.y) * p.height};
}

Rect RectTransform::ScreenRect() const {
  const GameObject* o = gameObject();
  const Rect r = LocalRect();
  if (!o) return r;
  float minX = std::numeric_limits<float>::max(), minY = minX;
  float maxX = std::numeric_limits<float>::lowest(), maxY = maxX;
  for (const Vector2 corner : {r.Min(), Vector2{r.x + r.width, r.y}, Vector2{r.x, r.y + r.height}, r.Max()}) {
    const Vector3 p = o->TransformPoint({corner.x, corner.y, 0});
    minX = std::min(minX, p.x);
    minY = std::min(minY, p.y);
    maxX = std::max(maxX, p.x);
    maxY = std::max(maxY, p.y);
  }
  return {minX, minY, maxX - minX, maxY - minY};
}

bool RectTransform::ContainsScreenPoint(Vector2 pixel) const {
  const GameObject* o = gameObject();
  if (!o) return false;
  const Vector3 local = o->InverseTransformPoint({pixel.x, pixel.y, o->Position().z});
  return LocalRect().Contains({local.x, local.y});
}

void RectTransform::Place() {
  GameObject* o = gameObject();
  if (!o) return;
  PlaceIn(ParentRectOf(*o));
}

Rect RectTransform::PlaceIn(const Rect& parent) {
  GameObject* o = gameObject();
  if (!o) return LocalRectIn(parent);
  if (Canvas* canvas = DrivingCanvas(*o)) {
    canvas->PlaceOnScreen();
    return LocalRect();
  }
  const Vector2 ref = AnchorReference(parent);
  const Vector3 local = o->LocalPosition();
  if (placed_ && (local.x != writtenLocal_.x || local.y != writtenLocal_.y))
    anchoredPosition_ = Vector2{local.x, local.y} - ref;
  const Vector2 target = ref + anchoredPosition_;
  if (local.x != target.x || local.y != target.y) o->SetLocalPosition({target.x, target.y, local.z});
  writtenLocal_ = target;
  placed_ = true;
  return LocalRectIn(parent);
}

}  // namespace platform
