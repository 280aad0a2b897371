// Laying out the canvases and routing pointers to the elements under them.
#include "platform/ui/UiSystem.h"

#include <algorithm>

#include "platform/core/GameObject.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/LoadingIndicator.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/RowLayout.h"

namespace platform {

namespace {

// Sibling indices from the scene root down to `o`: comparing two of them orders objects as a
// depth-first walk of the scene meets them.
std::vector<int> HierarchyKey(const GameObject* o) {
  // The second child of the third root gets {2, 1}. A parent's key is a prefix of its children's
  // keys and so sorts before them.
  std::vector<int> key;
  for (; o; o = o->Parent()) {
    if (o->Parent()) {
      key.push_back(o->SiblingIndex());
    } else {
      const auto& roots = o->GetWorld().Roots();
      key.push_back(static_cast<int>(std::find(roots.begin(), roots.end(), o) - roots.begin()));
    }
  }
  std::reverse(key.begin(), key.end());
  return key;
}

// Places `o` inside its parent's rectangle and its children inside its own; an object that is no
// screen element gives its children a zero rectangle at its origin.
// Rows on `o` arrange its children before they are placed.
void PlaceTree(GameObject* o, const Rect& parent) {
  RectTransform* rt = o->GetComponent<RectTransform>();
  // The object is placed before its rows run: Arrange needs the finished rectangle, and the setter
  // it calls works out the parent's rectangle afresh.
  const Rect own = rt ? rt->PlaceIn(parent) : Rect{};
  for (const auto& c : o->Components())
    if (const auto* row = c->As<RowLayout>()) row->Arrange(own);
  // Hidden children are placed too, so they are already in position when shown. LayoutRectFor
  // swaps in the canvas's rectangle for a child with CanvasAnchors.
  for (GameObject* child : o->Children()) PlaceTree(child, LayoutRectFor(*child, own));
}

// Topmost first: later siblings are drawn over earlier ones and children over their parent.
GameObject* TopmostHit(GameObject* o, Vector2 pixel) {
  if (!o->ActiveInHierarchy()) return nullptr;
  // A disabled nested canvas takes its whole subtree out of the search, not just its own graphics.
  if (const Canvas* nested = o->GetComponent<Canvas>(); nested && !nested->Enabled())
    return nullptr;
  const auto& children = o->Children();
  // Children are tried last to first, and before the object's own graphics, which is the drawing
  // order reversed.
  for (auto it = children.rbegin(); it != children.rend(); ++it)
    if (GameObject* hit = TopmostHit(*it, pixel)) return hit;
  for (const auto& c : o->Components()) {
    const auto* g = c->As<Graphic>();
    if (g && g->TakesPressAt(pixel)) return o;
  }
  return nullptr;
}

// The first of `o` and its ancestors with an active, enabled component of the handler kind.
template <class H>
GameObject* FirstReceiver(GameObject* o) {
  // A switched-off handler does not end the search; an ancestor may still receive the event. A
  // null `o` yields null.
  for (; o; o = o->Parent())
    for (const auto& c : o->Components())
      if (c->template As<H>() && c->IsActiveAndEnabled()) return o;
  return nullptr;
}

// Calls `fn` on every handler of the kind on `target`; each is checked again just before its
// call, since an earlier one may switch it off or remove it.
template <class H, class F>
void Deliver(const Handle<GameObject>& target, F fn) {
  GameObject* o = target.Get();
  if (!o) return;
  // Handles are gathered before the first call because a handler may add or remove components,
  // which would disturb a loop over Components(). A component added during delivery does not get
  // this event.
  std::vector<Handle<Component>> receivers;
  for (const auto& c : o->Components())
    if (c->template As<H>()) receivers.emplace_back(c.get());
  for (const Handle<Component>& h : receivers) {
    Component* c = h.Get();
    if (c && c->IsActiveAndEnabled()) fn(*c->template As<H>());
  }
}

}  // namespace

void UiSystem::AddCanvas(Canvas* canvas) {
  // A canvas listed twice would be laid out and searched twice.
  for (const Handle<Canvas>& h : canvases_)
    if (h.Get() == canvas) return;
  canvases_.emplace_back(canvas);
}

void UiSystem::RemoveCanvas(const Canvas* canvas) {
  canvases_.erase(
      std::remove_if(canvases_.begin(), canvases_.end(),
                     [canvas](const Handle<Canvas>& h) { return !h || h.Get() == canvas; }),
      canvases_.end());
}

void UiSystem::AfterRemovals() {
  canvases_.erase(std::remove_if(canvases_.begin(), canvases_.end(),
                                 [](const Handle<Canvas>& h) { return !h; }),
                  canvases_.end());
  // Something that was removed may have stood in a row; the layout lets the row close up at once.
  Layout();
}

std::vector<Canvas*> UiSystem::RootCanvasesInOrder() const {
  struct Entry {
    Canvas* canvas;
    std::vector<int> key;
  };
  std::vector<Entry> entries;
  for (const Handle<Canvas>& h : canvases_) {
    Canvas* c = h.Get();
    // Nested canvases are left out because TopmostHit reaches them through their root canvas's
    // tree.
    if (c && c->gameObject() && c->IsRootCanvas())
      entries.push_back({c, HierarchyKey(c->gameObject())});
  }
  // Lowest first, so the last entry is topmost. sortingOrder decides, and scene order breaks ties:
  // key {0, 4} comes before {1}, so the canvas under the second root lies on top.
  std::stable_sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) {
    if (a.canvas->sortingOrder != b.canvas->sortingOrder)
      return a.canvas->sortingOrder < b.canvas->sortingOrder;
    return a.key < b.key;
  });
  std::vector<Canvas*> out;
  out.reserve(entries.size());
  for (const Entry& e : entries) out.push_back(e.canvas);
  return out;
}

// The scales stand in registration order. LayoutStale compares the whole list, so a root canvas
// that is added or removed shows up as well as a changed scale.
std::vector<float> UiSystem::CanvasScales() const {
  std::vector<float> scales;
  for (const Handle<Canvas>& h : canvases_)
    if (const Canvas* c = h.Get(); c && c->gameObject() && c->IsRootCanvas())
      scales.push_back(c->ScaleFactor());
  return scales;
}

bool UiSystem::LayoutStale() const {
  const World& w = GetWorld();
  // The scales come last because building their list costs more than the other comparisons, and it
  // is skipped once one of those differs.
  return laidOutEpoch_ != GameObject::ScreenLayoutEpoch() || laidOutWidth_ != w.ScreenWidth() ||
         laidOutHeight_ != w.ScreenHeight() || !(laidOutSafeArea_ == w.SafeArea()) ||
         laidOutScales_ != CanvasScales();
}

void UiSystem::LatePhase() {
  // The indicator is switched on before Layout, so it is placed in the same frame it appears.
  if (GetWorld().SceneRequested())
    for (const Handle<Canvas>& h : canvases_)
      if (const Canvas* c = h.Get(); c && c->gameObject())
        if (const auto* indicator = c->gameObject()->GetComponent<LoadingIndicator>();
            indicator && indicator->shown)
          indicator->shown->SetActive(true);
  Layout();
}

void UiSystem::Layout() {
  if (!LayoutStale()) return;
  for (const Handle<Canvas>& h : canvases_) {
    Canvas* c = h.Get();
    if (!c || !c->gameObject() || !c->IsRootCanvas()) continue;
    // The canvas goes first, since its children's rectangles derive from its own.
    c->PlaceOnScreen();
    const RectTransform* rt = c->gameObject()->GetComponent<RectTransform>();
    const Rect rect = rt ? rt->LocalRect() : Rect{};
    for (GameObject* child : c->gameObject()->Children())
      PlaceTree(child, LayoutRectFor(*child, rect));
  }
  // Recorded after the placing, not before: rows call SetAnchoredPosition, which itself reports a
  // layout change. An epoch taken earlier would leave the layout stale after each such pass.
  laidOutEpoch_ = GameObject::ScreenLayoutEpoch();
  laidOutWidth_ = GetWorld().ScreenWidth();
  laidOutHeight_ = GetWorld().ScreenHeight();
  laidOutSafeArea_ = GetWorld().SafeArea();
  laidOutScales_ = CanvasScales();
}

GameObject* UiSystem::Raycast(Vector2 pixel) {
  // Brings places up to date first, so the pixel is tested against where elements are now, not
  // where the last frame left them.
  Layout();
  const std::vector<Canvas*> canvases = RootCanvasesInOrder();
  // Topmost canvas first. One that has no element taking the press lets it through to the canvas
  // below.
  for (auto it = canvases.rbegin(); it != canvases.rend(); ++it) {
    if (!(*it)->IsActiveAndEnabled()) continue;
    if (GameObject* hit = TopmostHit((*it)->gameObject(), pixel)) return hit;
  }
  return nullptr;
}

void UiSystem::HandleInput(const InputEvent& e) {
  const Vector2 at{e.x, e.y};
  switch (e.kind) {
    case InputEvent::Kind::PointerDown:
      PointerDown(e.pointerId, at);
      break;
    case InputEvent::Kind::PointerMove:
      PointerMove(e.pointerId, at);
      break;
    case InputEvent::Kind::PointerUp:
      PointerUp(e.pointerId, at);
      break;
    default:
      break;
  }
}

void UiSystem::PointerDown(int pointerId, Vector2 pixel) {
  if (presses_.count(pointerId)) {
    // The earlier press never saw its up: lift it where it was, without a click.
    Press earlier = presses_[pointerId];
    // The entry is copied out and erased before the handlers run, so they find the old press
    // already ended. The raycast for the new press comes after them and sees whatever they
    // changed.
    presses_.erase(pointerId);
    earlier.data.delta = {};
    Deliver<PointerUpHandler>(earlier.upReceiver,
                              [&](PointerUpHandler& h) { h.OnPointerUp(earlier.data); });
  }
  GameObject* hit = Raycast(pixel);
  Press p;
  p.data.pointerId = pointerId;
  p.data.position = pixel;
  p.data.pressPosition = pixel;
  p.data.pressedElement = Handle<GameObject>(hit);
  // Each kind is looked up separately, so one press can have several receivers: a button takes the
  // click while the panel around it takes the drag.
  if (hit) {
    p.downReceiver = Handle<GameObject>(FirstReceiver<PointerDownHandler>(hit));
    p.dragReceiver = Handle<GameObject>(FirstReceiver<DragHandler>(hit));
    p.upReceiver = Handle<GameObject>(FirstReceiver<PointerUpHandler>(hit));
    p.clickReceiver = Handle<GameObject>(FirstReceiver<PointerClickHandler>(hit));
  }
  // Stored even when nothing was hit, with empty receivers: later moves and the up then find a
  // press but deliver nothing. Storing comes before the down handlers run, so the press is already
  // on record for them.
  presses_[pointerId] = p;
  Deliver<PointerDownHandler>(p.downReceiver,
                              [&](PointerDownHandler& h) { h.OnPointerDown(p.data); });
}

void UiSystem::PointerMove(int pointerId, Vector2 pixel) {
  const auto it = presses_.find(pointerId);
  // A move without a press, such as a hovering mouse, sends nothing.
  if (it == presses_.end()) return;
  PointerEventData& data = it->second.data;
  // A repeated position is no drag, so handlers do not get a zero delta from here.
  if (pixel == data.position) return;
  // Taken before position is overwritten: from x 100 to 130 the delta is 30, and a next move to
  // 135 gives 5.
  data.delta = pixel - data.position;
  data.position = pixel;
  // Handlers get a copy, and the receiver is copied too, because a callback that changes presses_
  // could invalidate `it` and `data`.
  const PointerEventData copy = data;
  const Handle<GameObject> receiver = it->second.dragReceiver;
  Deliver<DragHandler>(receiver, [&](DragHandler& h) { h.OnDrag(copy); });
}

void UiSystem::PointerUp(int pointerId, Vector2 pixel) {
  const auto it = presses_.find(pointerId);
  if (it == presses_.end()) return;
  // The press ends before its handlers run; what follows works on the copy alone.
  Press p = it->second;
  presses_.erase(it);
  // Measured from the last move, not from the press position.
  p.data.delta = pixel - p.data.position;
  p.data.position = pixel;
  Deliver<PointerUpHandler>(p.upReceiver, [&](PointerUpHandler& h) { h.OnPointerUp(p.data); });
  if (!p.clickReceiver) return;
  // Runs after the up handlers, so an element they hid or moved no longer counts as under the
  // pointer.
  GameObject* under = Raycast(pixel);
  // Receivers are compared, not the elements hit: pressing a button's label and releasing on its
  // picture is still a click. If the up handlers removed the receiver, two nulls can match here,
  // and Deliver then returns without a call.
  if (under && FirstReceiver<PointerClickHandler>(under) == p.clickReceiver.Get())
    Deliver<PointerClickHandler>(p.clickReceiver,
                                 [&](PointerClickHandler& h) { h.OnPointerClick(p.data); });
}

}  // namespace platform
