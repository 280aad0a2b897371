// Wooden boxes: health.
#include "targets/WoodenBox.h"

namespace barrage {

// Lowers the box's health until it reaches zero or less. The last hit may overshoot: 2 left and a
// hit of 5 store -3, which then stays.
void WoodenBox::Hiting(int32_t i) {
  if (life <= 0) return;
  life -= i;
}

void WoodenBox::Describe(platform::ClassBuilder<WoodenBox>& c) {
  c.Field("brokenBox", &WoodenBox::brokenBox)
      .Field("GoldG", &WoodenBox::GoldG)
      .Field("bulletFireG", &WoodenBox::bulletFireG)
      .Field("life", &WoodenBox::life)
      .State("clone", &WoodenBox::clone)
      .Operation("Hiting", &WoodenBox::Hiting);
}

BARRAGE_COMPONENT(WoodenBox);

}  // namespace barrage
