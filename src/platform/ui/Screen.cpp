// Screen elements in pixels, for the automation verbs and for tests.
#include "platform/ui/Screen.h"

#include <vector>

#include "platform/core/GameObject.h"
#include "platform/core/World.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/UiSystem.h"

namespace platform {

std::optional<Rect> ScreenRectOf(const GameObject& element) {
  RectTransform* rt = element.GetComponent<RectTransform>();
  if (!rt) return std::nullopt;
  // The chain from the top canvas down to the element, placed in that order.
  std::vector<RectTransform*> chain;
  bool underCanvas = false;
  for (const GameObject* o = &element; o; o = o->Parent()) {
    RectTransform* r = o->GetComponent<RectTransform>();
    if (!r) break;
    chain.push_back(r);
    if (const Canvas* c = o->GetComponent<Canvas>(); c && c->IsRootCanvas()) {
      underCanvas = true;
      break;
    }
  }
  if (!underCanvas) return std::nullopt;
  // Rows may move the element when something was shown or hidden since the last layout.
  if (UiSystem* ui = element.GetWorld().GetSystem<UiSystem>()) ui->Layout();
  for (auto it = chain.rbegin(); it != chain.rend(); ++it) (*it)->Place();
  return rt->ScreenRect();
}

std::optional<Vector2> ScreenCenterOf(const GameObject& element) {
  const auto r = ScreenRectOf(element);
  if (!r) return std::nullopt;
  return r->Center();
}

GameObject* ElementAt(World& world, Vector2 pixel) {
  UiSystem* ui = world.GetSystem<UiSystem>();
  return ui ? ui->Raycast(pixel) : nullptr;
}

}  // namespace platform
