// A wooden box of a level: shots, the laser and blasts wear its health down.
#pragma once

#include <cstdint>

#include "platform/core/Engine.h"

namespace barrage {

class WoodenBox : public platform::Component {
 public:
  platform::Handle<platform::GameObject> brokenBox;    // the pieces that take its place
  platform::Handle<platform::GameObject> GoldG;        // the gold coin pickup
  platform::Handle<platform::GameObject> bulletFireG;  // the fire-ammunition pickup
  int32_t life = 5;
  platform::Handle<platform::GameObject> clone;  // what the box cloned last

  // Takes `i` points of damage; a box whose health has run out ignores further hits.
  void Hiting(int32_t i);

  static void Describe(platform::ClassBuilder<WoodenBox>& c);
};

}  // namespace barrage
