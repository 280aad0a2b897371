// Key shortcuts as taps on the screen's controls, and the controls help.
#include "platform/backend/sdl/DesktopKeys.h"
#include "platform/automation/Paths.h"

#include <algorithm>
#include <vector>

#include "platform/content/Content.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/input/ControlScheme.h"
#include "platform/input/Input.h"
#include "platform/ui/Screen.h"
#include "platform/ui/UiSystem.h"

namespace platform {

// Key presses become pointer taps on controls looked up by path at the moment of the press, so no
// pointer to a control is kept between presses. A tap needs a point where the raycast's topmost
// hit is the control or something beneath it, and the same test decides whether a control counts
// as shown. The help copy stands apart from the taps: a wanted flag and a handle are checked again
// after removals, which brings the copy back when it has been destroyed.
bool DesktopPressReaches(World& world, const GameObject* element, Vector2 pixel) {
  UiSystem* ui = world.GetSystem<UiSystem>();
  if (!element || !ui || !element->ActiveInHierarchy()) return false;
  const GameObject* hit = ui->Raycast(pixel);
  return hit && (hit == element || hit->IsChildOf(element));
}

std::optional<Vector2> DesktopPressPoint(World& world, const GameObject* element) {
  if (!element || !element->ActiveInHierarchy()) return std::nullopt;
  const auto rect = ScreenRectOf(*element);
  if (!rect) return std::nullopt;
  const Vector2 centre = rect->Center();
  if (DesktopPressReaches(world, element, centre)) return centre;
  // The grid costs up to 49 more raycasts, so it is tried only when the centre fails. Its points
  // are the middles of the cells: a width of 70 from x = 0 gives 5, 15 ... 65.
  constexpr int kGrid = 7;
  std::vector<Vector2> points;
  for (int i = 0; i < kGrid; ++i)
    for (int j = 0; j < kGrid; ++j)
      points.push_back({rect->x + rect->width * (static_cast<float>(i) + 0.5f) / kGrid,
                        rect->y + rect->height * (static_cast<float>(j) + 0.5f) / kGrid});
  std::stable_sort(points.begin(), points.end(), [&](Vector2 a, Vector2 b) {
    return (a - centre).Magnitude() < (b - centre).Magnitude();
  });
  for (const Vector2 p : points)
    if (DesktopPressReaches(world, element, p)) return p;
  return std::nullopt;
}

void DesktopKeys::HandleInput(const InputEvent& e) {
  if (e.kind != InputEvent::Kind::KeyDown && e.kind != InputEvent::Kind::KeyUp) return;
  // Both the press and the release are folded, so the release erases the very name that the press
  // inserted.
  const std::string key = InputSystem::FoldKey(e.key);
  if (e.kind == InputEvent::Kind::KeyUp) {
    held_.erase(key);
    return;
  }
  if (!held_.insert(key).second) return;  // held already: not a new press
  const ControlScheme& scheme = CurrentControlScheme();
  for (int i = 0; i < scheme.weaponRows; ++i) {
    // Keys count from 1 and row paths from 0: with three rows, key 2 taps the prefix followed by
    // 1, and key 4 taps nothing.
    const std::string digit = std::to_string(i + 1);
    if (key == digit || key == "keypad " + digit) Tap(scheme.weaponRowPrefix + std::to_string(i));
  }
  if (key == "return" || key == "keypad enter") Tap(scheme.nextButton);
  if (key == "f1") ToggleHelp();
  if (key == "escape") StepBack();
}

bool DesktopKeys::Shown(const std::string& path) const {
  World& world = GetWorld();
  return DesktopPressPoint(world, FindPath(world, path)).has_value();
}

// The scheme's order is the priority, and the return after one tap keeps a single press from
// stepping back twice.
bool DesktopKeys::StepBack() {
  for (const std::string& path : CurrentControlScheme().backButtons) {
    if (!Shown(path)) continue;
    Tap(path);
    return true;
  }
  return false;
}

// A name left in the set would make the next real press of that key look like a repeat and be
// ignored.
void DesktopKeys::OnFocusChanged(bool focused) {
  if (!focused) held_.clear();  // out of focus no key-up arrives
}

void DesktopKeys::Tap(const std::string& path) {
  if (path.empty()) return;  // a control the game does not have
  World& world = GetWorld();
  UiSystem* ui = world.GetSystem<UiSystem>();
  const auto at = DesktopPressPoint(world, FindPath(world, path));
  if (!ui || !at) return;
  // Down and up come together at one point, so this pointer id holds nothing between calls.
  ui->PointerDown(kTapPointer, *at);
  ui->PointerUp(kTapPointer, *at);
}

void DesktopKeys::ToggleHelp() {
  helpWanted_ = !helpWanted_;
  if (helpWanted_) {
    KeepHelp();
    return;
  }
  if (GameObject* help = help_.Get()) GetWorld().Destroy(help);
  help_ = nullptr;
}

void DesktopKeys::KeepHelp() {
  if (!helpWanted_ || help_.Get()) return;
  const std::string& name = CurrentControlScheme().helpTemplate;
  const GameObject* help = name.empty() ? nullptr : ResourceStore::FindTemplate(name);
  if (!help) {
    LogOnce("controls", "no '" + name + "' template to show the controls with");
    // Dropping the wish stops the lookup from being repeated after every removal pass; the next
    // toggle tries again.
    helpWanted_ = false;
    return;
  }
  help_ = GetWorld().Instantiate(help);
}

}  // namespace platform
