// On a vehicle's child collider: passes the damage a shot brings to the vehicle's health.
#pragma once

#include <cstdint>

#include "platform/core/Engine.h"
#include "targets/AIs.h"

namespace barrage {

class AIsChildColl : public platform::Component {
 public:
  platform::Handle<AIs> aisScr;  // the vehicle's health, on a parent object

  void Hiting(int32_t i);

  static void Describe(platform::ClassBuilder<AIsChildColl>& c);
};

}  // namespace barrage
