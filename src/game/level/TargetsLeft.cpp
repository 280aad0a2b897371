// The targets-left label.
#include "level/TargetsLeft.h"

#include "level/CountedTargets.h"
#include "platform/ui/Text.h"

namespace barrage {

void TargetsLeft::Describe(platform::ClassBuilder<TargetsLeft>& c) {
  c.Field("countText", &TargetsLeft::countText)
      .Field("label", &TargetsLeft::label)
      .State("count", &TargetsLeft::count);
}

void TargetsLeft::LateUpdate() {
  const platform::GameObject* targets = CountedTargets();
  if (!targets) return;  // between levels the label keeps the last count
  const int32_t n = targets->ChildCount();
  if (n == count) return;
  count = n;
  if (countText) countText->text = label + " " + std::to_string(n);
}

}  // namespace barrage
