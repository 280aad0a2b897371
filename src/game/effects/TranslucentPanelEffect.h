// A see-through panel that breathes: its alpha swings smoothly from `minAlpha` up to `maxAlpha`
// and back every `period` seconds of game time, starting at `minAlpha`.
//
// It fades the screen image `image` (content; when empty, an Image on the same object), or, when
// there is none, the own material of the renderer on the same object (give that a blended shader:
// "transparent" or "unlit/transparent"). Only the alpha changes; the colour stays as set.
// Content fields: image, minAlpha (0.25), maxAlpha (0.75), period (2). Run-time state in the
// dump: alpha.
#pragma once

#include "platform/core/Engine.h"

namespace platform {
class Image;
}

namespace barrage {

class TranslucentPanelEffect : public platform::Component {
 public:
  platform::Handle<platform::Image> image;
  float minAlpha = 0.25f;
  float maxAlpha = 0.75f;
  float period = 2;

  void Start() override;
  void Update() override;

  static void Describe(platform::ClassBuilder<TranslucentPanelEffect>& c);

 private:
  void Apply();

  float alpha_ = 0;
  double startedAt_ = 0;
};

}  // namespace barrage
