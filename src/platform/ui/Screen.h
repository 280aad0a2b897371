// Screen elements seen from outside: where they are in pixels and what is under a pixel.
// Pixels have the origin at the bottom-left of the screen, x right, y up, for the current
// screen size (World::ScreenWidth / ScreenHeight).
#pragma once

#include <optional>

#include "platform/core/Math.h"
#include "platform/ui/RectTransform.h"

namespace platform {

class GameObject;
class World;

// The centre of the element's rectangle in pixels; nullopt when the object has no RectTransform
// or no canvas above it (or on it). Inactive elements have a centre too.
std::optional<Vector2> ScreenCenterOf(const GameObject& element);
// The element's pixel bounds, with the same conditions.
std::optional<Rect> ScreenRectOf(const GameObject& element);
// The topmost element under the pixel that takes presses, or nullptr.
GameObject* ElementAt(World& world, Vector2 pixel);

}  // namespace platform
