// A waiting panel: after 3 s it shows its direct child "close", whose button calls `close` and
// takes the whole panel away. Whoever placed the panel may also destroy it earlier.
#pragma once

#include "platform/core/Engine.h"

namespace barrage {

class Loading : public platform::Component {
 public:
  void Start() override;

  platform::Routine OfferClose();
  // The close button: destroys the panel's object.
  void close();

  static void Describe(platform::ClassBuilder<Loading>& c);
};

}  // namespace barrage
