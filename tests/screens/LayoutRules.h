// The rules every screen keeps on every screen shape, checked on a dump of the running game: its
// screen elements' "screenRect" and "visible", their images, labels and buttons.
//
//   control    a shown element that takes presses: a button, or a component of a pointer class
//   live       a control that takes the press at its own centre (nothing in front catches it)
//   touch area a control that draws nothing itself (the view's drag panel, the joystick's area)
//
// The rules, each fault one line naming the elements:
//   off screen   a live control that leaves the screen's safe area
//   overlap      two live controls that overlap, unless one is a touch area beneath the other
//   covered      a live control with a panel at least half opaque, or anything that takes presses,
//                drawn over part of it
//   sticks out   a live control that straddles the edge of a panel (an image at least 15% opaque)
//                drawn beneath it
//   not dimmed   a control beneath a dialog (something in front takes its presses) that the dialog
//                neither covers whole nor dims to at most 60% of its light
//   small text   a readable label under 14 pixels high on a screen at least 640 pixels high
//   see-through  a label that shows at more than 20% of its light through a card drawn over it
//                (a panel that does not cover the whole screen)
//   overflow     a label whose text, laid out as the renderer lays it out, is taller than its box
//                on more than one line, or wider than its box
// A readable label is shown, has text, and keeps more than 20% of its light at its centre.
#pragma once

#include <functional>
#include <set>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace platform {
class Typesetter;
class World;
}  // namespace platform

namespace barrage::test {

struct LayoutRules {
  // Class names of the components that take pointer events (PointerClasses finds them).
  std::set<std::string> pointerClasses;
  // Lays out labels for the overflow rule; nullptr leaves that rule out.
  const platform::Typesetter* typesetter = nullptr;
  // The font file a label's font (its content name) is drawn with; "" for the default face.
  std::function<std::string(const std::string&)> fontFile;
  float minTextPixels = 14;
  int minTextScreenHeight = 640;
};

// The class names of every component in `world` that handles a pointer down, up, click or drag.
std::set<std::string> PointerClasses(const platform::World& world);

// Every fault of the dumped screen, one line each; empty when the screen keeps every rule.
std::vector<std::string> LayoutFaults(const nlohmann::json& dump, const LayoutRules& rules);

// The horizontal distance in pixels between the middle of the shown elements among `paths`,
// taken together, and the middle of the element at `centreOf`; nullopt-like NaN when none of them
// is shown or `centreOf` is missing.
float RowOffCentre(const nlohmann::json& dump, const std::vector<std::string>& paths,
                   const std::string& centreOf);

}  // namespace barrage::test
