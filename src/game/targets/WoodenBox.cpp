// Wooden boxes: health, breaking into pieces and the pickup roll.
#include "targets/WoodenBox.h"

namespace barrage {

using platform::GameObject;
using platform::Handle;

// Direct damage goes through Hiting, which breaks the box and rolls for a pickup, while
// HitingLaser only schedules the roll. Both ways end in GoldsDrop, and pieces and pickups alike
// are made by CloneLeftover, which also sets their removal time.
void WoodenBox::Describe(platform::ClassBuilder<WoodenBox>& c) {
  c.Field("brokenBox", &WoodenBox::brokenBox)
      .Field("GoldG", &WoodenBox::GoldG)
      .Field("bulletFireG", &WoodenBox::bulletFireG)
      .Field("life", &WoodenBox::life)
      .State("clone", &WoodenBox::clone)
      .Operation("Hiting", &WoodenBox::Hiting)
      .Operation("HitingLaser", &WoodenBox::HitingLaser)
      .Operation("GoldsDrop", &WoodenBox::GoldsDrop);
}

void WoodenBox::Hiting(int32_t i) {
  // The broken box stays for another 0.05 s; without this check a second hit in that time would
  // drop pieces and pickups again.
  if (life <= 0) return;
  life -= i;
  if (life > 0) return;
  GameObject* self = gameObject();
  CloneLeftover(brokenBox, self->Position(), self->Rotation());
  GoldsDrop();
  platform::Destroy(self, kBoxRemovalDelay);
}

void WoodenBox::HitingLaser(float delay) {
  Invoke("GoldsDrop", delay);
}

void WoodenBox::GoldsDrop() {
  // Of the 15 equally likely rolls, 0 to 14, one gives ammunition, two give a coin and twelve give
  // nothing.
  const int32_t r = platform::Rand::Range(0, kDropRolls);
  if (r > 2) return;
  CloneLeftover(r == 0 ? bulletFireG : GoldG, gameObject()->Position(),
                platform::Quaternion::Identity());
}

void WoodenBox::CloneLeftover(const Handle<GameObject>& original, const platform::Vector3& position,
                              const platform::Quaternion& rotation) {
  GameObject* copy = original ? platform::Instantiate(original.Get(), position, rotation) : nullptr;
  // An empty template clears the handle instead of leaving the previous copy in it.
  clone = copy;
  if (copy) platform::Destroy(copy, kLeftoverLife);
}

}  // namespace barrage
