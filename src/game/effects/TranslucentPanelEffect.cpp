// A panel whose alpha breathes between two values.
#include "effects/TranslucentPanelEffect.h"

#include "effects/EffectCurves.h"
#include "platform/render/Renderer.h"
#include "platform/ui/Image.h"

namespace barrage {

// Start looks up an image if none was set and stamps the time; Apply, run there and on each
// Update, turns the elapsed time into an alpha and writes it to one place, the image first and the
// renderer's material otherwise.
void TranslucentPanelEffect::Describe(platform::ClassBuilder<TranslucentPanelEffect>& c) {
  c.Field("image", &TranslucentPanelEffect::image)
      .Field("minAlpha", &TranslucentPanelEffect::minAlpha)
      .Field("maxAlpha", &TranslucentPanelEffect::maxAlpha)
      .Field("period", &TranslucentPanelEffect::period)
      .State("alpha", &TranslucentPanelEffect::alpha_);
}

void TranslucentPanelEffect::Start() {
  if (!image) image = gameObject()->GetComponent<platform::Image>();
  startedAt_ = GetWorld().GameTime();
  Apply();
}

void TranslucentPanelEffect::Update() {
  Apply();
}

void TranslucentPanelEffect::Apply() {
  const auto t = static_cast<float>(GetWorld().GameTime() - startedAt_);
  // At the defaults alpha is 0.25 at 0 s, 0.5 at 0.5 s and 0.75 at 1 s. A period of 0 or less
  // holds it at minAlpha.
  alpha_ = std::clamp(effects::Breath(t, period, minAlpha, maxAlpha), 0.0f, 1.0f);
  if (image) {
    image->color.a = alpha_;
  } else if (auto* r = gameObject()->GetComponent<platform::Renderer>(); r && r->sharedMaterial()) {
    r->material()->color.a = alpha_;
  }
}

}  // namespace barrage
