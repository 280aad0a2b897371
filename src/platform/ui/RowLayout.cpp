// Rows of screen elements, centred over what is shown.
#include "platform/ui/RowLayout.h"

#include "platform/core/GameObject.h"

namespace platform {

namespace {
struct Placed {
  RectTransform* rect;
  float width;
};
}  // namespace

void RowLayout::Arrange(const Rect& own) const {
  const GameObject* self = gameObject();
  std::vector<Placed> row;
  float total = 0;
  for (const Handle<GameObject>& h : items) {
    GameObject* item = h.Get();
    if (!item || !item->ActiveSelf() || item->Parent() != self) continue;
    RectTransform* rt = item->GetComponent<RectTransform>();
    if (!rt) continue;
    const float width = rt->LocalRectIn(own).width;
    total += (row.empty() ? 0 : spacing) + width;
    row.push_back({rt, width});
  }
  float left = own.x + own.width * 0.5f + centerX - total * 0.5f;
  for (const Placed& p : row) {
    // The pivot's x inside `own`, less where the anchors put it, is the anchored x.
    const Vector2 aMin = p.rect->AnchorMin(), aMax = p.rect->AnchorMax(), pivot = p.rect->Pivot();
    const float anchorX = own.x + (aMin.x + (aMax.x - aMin.x) * pivot.x) * own.width;
    const float x = left + pivot.x * p.width - anchorX;
    const Vector2 at = p.rect->AnchoredPosition();
    if (at.x != x) p.rect->SetAnchoredPosition({x, at.y});
    left += p.width + spacing;
  }
}

}  // namespace platform
