// The screen's engine system: lays out every canvas and routes pointers and fingers to elements.
//
// Layout runs in the late phase of every frame, after removals, and before each pointer down is
// routed, each time only if something it reads changed since it last ran: a screen element's
// transform, parent, rectangle or active flag (GameObject::ScreenLayoutEpoch), the screen's size or
// safe area, or a canvas's scale. Routing follows PointerEvents.h: each pointer id has its own
// press, so several fingers act at once. A second down for an id that is already down first lifts
// the earlier press (an up without a click). An up or move for an id that is not down does nothing.
// Switching scenes forgets every press.
#pragma once

#include <map>
#include <vector>

#include "platform/core/Handle.h"
#include "platform/core/World.h"
#include "platform/ui/PointerEvents.h"

namespace platform {

class Canvas;

class UiSystem final : public System {
 public:
  explicit UiSystem(World& world) : System(world) {}

  void HandleInput(const InputEvent& e) override;
  // Shows the loading indicators of a frame that asks for another scene, then lays out.
  void LatePhase() override;
  void AfterRemovals() override;
  void OnSceneUnloaded() override { presses_.clear(); }

  // Places every canvas and element for the current screen size (nothing when nothing changed).
  void Layout();
  // The topmost element under the pixel that takes presses, or nullptr (lays out first).
  GameObject* Raycast(Vector2 pixel);
  // The canvases that are tops of their trees, in drawing order (last on top).
  std::vector<Canvas*> RootCanvasesInOrder() const;

  bool IsPointerDown(int pointerId) const { return presses_.count(pointerId) > 0; }
  size_t PointersDown() const { return presses_.size(); }

  // Canvases announce themselves when created.
  void AddCanvas(Canvas* canvas);
  void RemoveCanvas(const Canvas* canvas);

  // Pointer events by hand (what HandleInput does with PointerDown / PointerMove / PointerUp).
  void PointerDown(int pointerId, Vector2 pixel);
  void PointerMove(int pointerId, Vector2 pixel);
  void PointerUp(int pointerId, Vector2 pixel);

 private:
  struct Press {
    PointerEventData data;
    Handle<GameObject> downReceiver, dragReceiver, upReceiver, clickReceiver;
  };

  // Whether anything the last layout read has changed since.
  bool LayoutStale() const;
  // The root canvases' scale factors, in creation order.
  std::vector<float> CanvasScales() const;

  std::vector<Handle<Canvas>> canvases_;  // in creation order
  std::map<int, Press> presses_;
  uint64_t laidOutEpoch_ = 0;  // GameObject::ScreenLayoutEpoch after the last layout
  int laidOutWidth_ = 0, laidOutHeight_ = 0;
  SafeAreaInsets laidOutSafeArea_;
  std::vector<float> laidOutScales_;
};

}  // namespace platform
