// The armour bar.
#include "level/ArmourBar.h"

#include <algorithm>
#include <string>

#include "platform/ui/Text.h"
#include "player/FPSPlayer.h"

namespace barrage {

// Each LateUpdate reads the body's `left` and rewrites the number and the fill only when it
// differs from `shown`; without a body the bar keeps its last look.
void ArmourBar::Describe(platform::ClassBuilder<ArmourBar>& c) {
  c.Field("fp", &ArmourBar::fp)
      .Field("fillT", &ArmourBar::fillT)
      .Field("countText", &ArmourBar::countText)
      .State("shown", &ArmourBar::shown);
}

void ArmourBar::LateUpdate() {
  const FPSPlayer* body = fp.Get();
  if (!body) return;
  const int32_t left = std::max(0, body->left);
  // Since `left` is held to 0 or more, the initial -1 never matches and the first reading is
  // always written.
  if (left == shown) return;
  shown = left;
  if (countText) countText->text = std::to_string(left);
  // A `left` of 35 fills 0.35; above 100 the number still grows but the bar stays full.
  const float fraction =
      std::clamp(static_cast<float>(left) / static_cast<float>(kFullArmour), 0.0f, 1.0f);
  if (platform::GameObject* fill = fillT.Get())
    fill->SetLocalScale(platform::Vector3(fraction, 1, 1));
}

}  // namespace barrage
