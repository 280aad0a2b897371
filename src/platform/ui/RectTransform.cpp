// Placing screen elements inside their parents' rectangles.
#include "platform/ui/RectTransform.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>

#include "platform/core/GameObject.h"
#include "platform/core/World.h"
#include "platform/ui/Canvas.h"

namespace platform {

namespace {
// The canvas that drives this element's own object, if it is the top of a canvas tree.
Canvas* DrivingCanvas(const GameObject& o) {
  // A nested canvas gets null here, so it is laid out by its anchors like other elements.
  Canvas* c = o.GetComponent<Canvas>();
  return c && c->IsRootCanvas() ? c : nullptr;
}
}  // namespace

namespace {
// The rectangle of the top canvas above `element`, in the space of `element`'s parent.
std::optional<Rect> CanvasRectSeenFrom(const GameObject& element) {
  const GameObject* parent = element.Parent();
  const GameObject* top = nullptr;
  // The walk runs to the scene root and overwrites `top` at each canvas, so the outermost one
  // wins. It starts at the parent: a canvas on the element itself does not count.
  for (const GameObject* o = parent; o; o = o->Parent())
    if (o->GetComponent<Canvas>()) top = o;
  const RectTransform* rt = top ? top->GetComponent<RectTransform>() : nullptr;
  if (!rt) return std::nullopt;
  const Rect r = rt->LocalRect();
  // Two opposite corners go out of the canvas's space and into the parent's. A negative scale in
  // between can swap them, so min and fabs below restore a lower-left corner and a positive size.
  const Vector3 a = parent->InverseTransformPoint(top->TransformPoint({r.x, r.y, 0}));
  const Vector3 b =
      parent->InverseTransformPoint(top->TransformPoint({r.x + r.width, r.y + r.height, 0}));
  return Rect{std::min(a.x, b.x), std::min(a.y, b.y), std::fabs(b.x - a.x), std::fabs(b.y - a.y)};
}
}  // namespace

Rect LayoutRectFor(const GameObject& element, const Rect& parentRect) {
  if (!element.GetComponent<CanvasAnchors>()) return parentRect;
  // With no canvas above, or one without a RectTransform, the element falls back to its parent's
  // rectangle.
  return CanvasRectSeenFrom(element).value_or(parentRect);
}

Rect ParentRectOf(const GameObject& element) {
  const GameObject* parent = element.Parent();
  const RectTransform* rp = parent ? parent->GetComponent<RectTransform>() : nullptr;
  // LocalRect asks for its own parent's rectangle in turn, so this climbs until an ancestor's
  // parent has no RectTransform. A layout avoids the repeated climb by passing rectangles down
  // through PlaceIn.
  return LayoutRectFor(element, rp ? rp->LocalRect() : Rect{});
}

void RectTransform::Attached() {
  gameObject()->MarkScreenElement();
}

void RectTransform::Changed() {
  // Place moves this element only; the changed epoch is what makes UiSystem::Layout run again and
  // bring the children along.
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
  // Say the anchor reference is 0, game code moved the element to local x 30, and v.x is 50.
  // Without the Place above, the one in Changed would still find the move and put 30 over the 50.
  anchoredPosition_ = v;
  Changed();
}

void RectTransform::SetSizeWithCurrentAnchors(int axis, float size) {
  const Rect p = gameObject() ? ParentRectOf(*gameObject()) : Rect{};
  // The inverse of SizeIn: with anchors 0..1 in a parent 400 wide, a size of 300 stores -100, and
  // SizeIn gives back 400 - 100 = 300. An axis other than 0 is taken as y.
  if (axis == 0)
    sizeDelta_.x = size - (anchorMax_.x - anchorMin_.x) * p.width;
  else
    sizeDelta_.y = size - (anchorMax_.y - anchorMin_.y) * p.height;
  Changed();
}

Vector2 RectTransform::SizeIn(const Rect& p) const {
  // Where both anchors coincide, the parent's size drops out and sizeDelta is the size. Anchors
  // 0.25..0.75 in a width of 400 with sizeDelta 20 give 220.
  return {(anchorMax_.x - anchorMin_.x) * p.width + sizeDelta_.x,
          (anchorMax_.y - anchorMin_.y) * p.height + sizeDelta_.y};
}

Vector2 RectTransform::Size() const {
  return SizeIn(gameObject() ? ParentRectOf(*gameObject()) : Rect{});
}

Rect RectTransform::LocalRectIn(const Rect& parent) const {
  const Vector2 s = SizeIn(parent);
  // Pivot (0.5, 0.5) and size 200 x 100 give x -100, y -50.
  return {-pivot_.x * s.x, -pivot_.y * s.y, s.x, s.y};
}

Rect RectTransform::LocalRect() const {
  return LocalRectIn(gameObject() ? ParentRectOf(*gameObject()) : Rect{});
}

Vector2 RectTransform::AnchorReference(const Rect& p) const {
  // With P from x -200, width 400, anchors 0.25..0.75 and pivot 0.5, the fraction is 0.5 and the
  // reference x is 0.
  return {p.x + (anchorMin_.x + (anchorMax_.x - anchorMin_.x) * pivot_.x) * p.width,
          p.y + (anchorMin_.y + (anchorMax_.y - anchorMin_.y) * pivot_.y) * p.height};
}

Rect RectTransform::ScreenRect() const {
  const GameObject* o = gameObject();
  const Rect r = LocalRect();
  if (!o) return r;
  // The extremes are seeded the wrong way round, so the first corner replaces them all. All four
  // corners count because a turned rectangle can have its bounds at any of them.
  float minX = std::numeric_limits<float>::max(), minY = minX;
  float maxX = std::numeric_limits<float>::lowest(), maxY = maxX;
  for (const Vector2 corner :
       {r.Min(), Vector2{r.x + r.width, r.y}, Vector2{r.x, r.y + r.height}, r.Max()}) {
    const Vector3 p = o->TransformPoint({corner.x, corner.y, 0});
    minX = std::min(minX, p.x);
    minY = std::min(minY, p.y);
    maxX = std::max(maxX, p.x);
    maxY = std::max(maxY, p.y);
  }
  return {minX, minY, maxX - minX, maxY - minY};
}

Rect RectTransform::DrawnLocalRect() const {
  Rect r = LocalRect();
  const GameObject* o = gameObject();
  if (!o) return r;
  const World& world = o->GetWorld();
  const SafeAreaInsets in = world.SafeArea();
  if (in == SafeAreaInsets{} || !(o->Rotation() == Quaternion::Identity())) return r;
  const Vector3 scale = o->LossyScale();
  // The insets are divided by the scale below, and a mirrored element would have its left and
  // right, or bottom and top, exchanged.
  if (scale.x <= 0 || scale.y <= 0) return r;
  const Rect safe = SafeScreenRect(world), on = ScreenRect();
  constexpr float kOnEdge = 0.5f;  // pixels
  auto near = [](float a, float b) { return std::fabs(a - b) < kOnEdge; };
  // Edges reach on only for an element that spans the safe area's whole width or height.
  const bool onLeft = near(on.x, safe.x), onRight = near(on.x + on.width, safe.x + safe.width);
  const bool onBottom = near(on.y, safe.y), onTop = near(on.y + on.height, safe.y + safe.height);
  const bool spans = (onLeft && onRight) || (onBottom && onTop);
  // A bar across the top touches left, right and top, so it grows at those three edges and not at
  // the bottom. A button in a corner touches two edges but spans neither axis, so it does not
  // grow.
  const float left = spans && onLeft ? static_cast<float>(in.left) : 0;
  const float right = spans && onRight ? static_cast<float>(in.right) : 0;
  const float bottom = spans && onBottom ? static_cast<float>(in.bottom) : 0;
  const float top = spans && onTop ? static_cast<float>(in.top) : 0;
  // Insets are pixels, the rectangle is in local units. A left inset of 60 at scale 2 moves x by
  // -30 and widens by 30, which leaves the right edge where it was.
  r.x -= left / scale.x;
  r.width += (left + right) / scale.x;
  r.y -= bottom / scale.y;
  r.height += (bottom + top) / scale.y;
  return r;
}

bool RectTransform::ContainsScreenPoint(Vector2 pixel) const {
  const GameObject* o = gameObject();
  if (!o) return false;
  // The object's own z keeps the point in the element's plane; the inverse transform undoes scale
  // and rotation, so an upright rectangle test is enough.
  const Vector3 local = o->InverseTransformPoint({pixel.x, pixel.y, o->Position().z});
  return DrawnLocalRect().Contains({local.x, local.y});
}

void RectTransform::Place() {
  GameObject* o = gameObject();
  if (!o) return;
  PlaceIn(ParentRectOf(*o));
}

Rect RectTransform::PlaceIn(const Rect& parent) {
  GameObject* o = gameObject();
  if (!o) return LocalRectIn(parent);
  // A root canvas takes its place from the screen, so `parent` and the anchored position play no
  // part.
  if (Canvas* canvas = DrivingCanvas(*o)) {
    canvas->PlaceOnScreen();
    return LocalRect();
  }
  const Vector2 ref = AnchorReference(parent);
  const Vector3 local = o->LocalPosition();
  // Before the first placement writtenLocal_ holds nothing written, so placed_ keeps content's
  // position from passing for a move. Later, with the reference at 100 and 150 written, a move to
  // 180 makes anchoredPosition 80, and the target below is 180 again.
  if (placed_ && (local.x != writtenLocal_.x || local.y != writtenLocal_.y))
    anchoredPosition_ = Vector2{local.x, local.y} - ref;
  const Vector2 target = ref + anchoredPosition_;
  if (local.x != target.x || local.y != target.y)
    o->SetLocalPosition({target.x, target.y, local.z});
  // Stored even when the transform was already right, because the next call compares against it to
  // detect a move.
  writtenLocal_ = target;
  placed_ = true;
  return LocalRectIn(parent);
}

}  // namespace platform
