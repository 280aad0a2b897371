// A material's picture sliding across its surface.
#include "effects/TextureScrollEffect.h"

#include <cmath>

#include "platform/render/Material.h"
#include "platform/render/Renderer.h"

namespace barrage {

namespace {
// Start settles which material to move, keeps its offsets as the origin and stamps the time;
// Apply, run there and on each Update, writes origin plus speed times elapsed seconds, reduced by
// Wrap to its fractional part. With no material, nothing is written.
float Wrap(float v) {
  return v - std::floor(v);
}
}  // namespace

void TextureScrollEffect::Describe(platform::ClassBuilder<TextureScrollEffect>& c) {
  c.Field("material", &TextureScrollEffect::material)
      .Field("speedX", &TextureScrollEffect::speedX)
      .Field("speedY", &TextureScrollEffect::speedY)
      .State("offsetX", &TextureScrollEffect::offsetX_)
      .State("offsetY", &TextureScrollEffect::offsetY_);
}

void TextureScrollEffect::Start() {
  if (!material)
    if (auto* r = gameObject()->GetComponent<platform::Renderer>()) material = r->material();
  if (material) {
    // Scrolling begins from the offsets already set, so the picture does not jump at the start.
    startX_ = material->GetFloat("_OffsetX");
    startY_ = material->GetFloat("_OffsetY");
  }
  startedAt_ = GetWorld().GameTime();
  Apply();
}

void TextureScrollEffect::Update() {
  Apply();
}

void TextureScrollEffect::Apply() {
  if (!material) return;
  // From the start time, not by adding frame steps: no drift however long it runs.
  const auto t = static_cast<float>(GetWorld().GameTime() - startedAt_);
  // Rounding down makes negative speeds wrap as well: -0.25 becomes 0.75, continuing the slide
  // without a visible step.
  offsetX_ = Wrap(startX_ + speedX * t);
  offsetY_ = Wrap(startY_ + speedY * t);
  material->SetFloat("_OffsetX", offsetX_);
  material->SetFloat("_OffsetY", offsetY_);
}

}  // namespace barrage
