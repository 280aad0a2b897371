// The tutorial's closing hint ("Please shoot down all boxes"), on the hint object's text label.
// The first time the hint object is shown it shows the hint for 4 s in the device's language and
// remembers that ("_GuideText"); every later time the object takes itself away at once.
#pragma once

#include "platform/core/Engine.h"

namespace platform {
struct Font;
}  // namespace platform

namespace barrage {

class GuideText : public platform::Component {
 public:
  const platform::Font* OpenSans_Bold = nullptr;  // the font of the Cyrillic languages

  void Awake() override;

  // The hint's text by the system language; the scene's text for a language without an entry.
  void translations();

  static void Describe(platform::ClassBuilder<GuideText>& c);
};

}  // namespace barrage
