// The HUD's count of the level's targets still standing, taken from the level controller's own
// count: the children left under the placed level's "DynamicObjects" node, rewritten whenever it
// changes. Between levels the label keeps the last count.
#pragma once

#include <string>

#include "platform/core/Engine.h"

namespace platform {
class Text;
}  // namespace platform

namespace barrage {

class TargetsLeft : public platform::Component {
 public:
  // --- scene data ---
  platform::Handle<platform::Text> countText;  // shows `label`, a space and the count
  std::string label = "Targets";

  // --- run-time state ---
  int32_t count = -1;  // last count written; -1 before the first

  void LateUpdate() override;

  static void Describe(platform::ClassBuilder<TargetsLeft>& c);
};

}  // namespace barrage
