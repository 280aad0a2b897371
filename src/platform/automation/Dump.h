// The dump: the whole state of a running game as one JSON object, for tests and tools.
//
//   time, frame, scene            the clock (time = the automation clock, frame n at n/60 headless)
//   gameTime                      the game's own time (stops while out of focus)
//   screen, safeArea              the screen's [width, height] and the part of it the layout keeps
//                                 its controls in, [x, y, width, height], in pixels
//   prefs                         every stored key and its value
//   statics                       every static field of every registered class, as "Class.field"
//   objects                       every scene object, inactive ones too, depth first in child order
//   events                        what left the game since the start (sounds, states, addresses
//   ...)
//
// An object entry: path (as a script writes it), name, tag, layer, active, activeInHierarchy,
// position, euler (each angle in (-180, 180]), scale, components [{type, enabled, fields}]; an
// object with a label adds "text", with an image "color" and "fill", with a button "interactable".
// A screen element (a RectTransform with a canvas above it or on it) adds "screenRect", its bounds
// [x, y, width, height] in screen pixels (origin bottom-left) as the last layout placed it, and
// "visible": drawn this frame (active in the hierarchy, every canvas above it enabled and active,
// not wholly off the screen).
#pragma once

#include <string>

#include <nlohmann/json.hpp>

namespace platform {

class World;

nlohmann::json DumpWorld(World& world);
// Writes DumpWorld to `file`; false (with `error` set) when it cannot be written.
bool WriteDump(World& world, const std::string& file, std::string& error);

}  // namespace platform
