// The render system: the frame built and drawn in the late phase.
#include "platform/render/gl/RenderSystem.h"

#include "platform/content/Content.h"
#include "platform/core/Log.h"
#include "platform/render/gl/GlRenderer.h"
#include "platform/text/FontSet.h"
#include "platform/text/GlyphAtlas.h"
#include "platform/text/Typesetter.h"

namespace platform::gl {

// After the screen layout (20) and every other late-phase system.

RenderSystem::RenderSystem(World& world) : System(world) {}
// Defined here because the header only forward-declares the font classes, and unique_ptr needs
// their full types to delete them.
RenderSystem::~RenderSystem() = default;

void RenderSystem::Attach(GlRenderer* renderer) {
  renderer_ = renderer;
  // Timings and the tier reached belong to the previous renderer, so both are dropped before Auto
  // starts again from the new one's description.
  auto_.reset();
  lastFrameAt_.reset();
  if (renderer_) auto_.emplace(StartingTier(renderer_->Description()));
  if (renderer_ && !fontsTried_) LoadFonts();
}

QualityTier RenderSystem::Tier() const {
  switch (GetQualityChoice()) {
    case QualityChoice::Low:
      return QualityTier::Low;
    case QualityChoice::Medium:
      return QualityTier::Medium;
    case QualityChoice::High:
      return QualityTier::High;
    case QualityChoice::Auto:
      break;
  }
  // Only Auto gets this far; a tier the player picked holds for offscreen runs too.
  if (!drawEveryFrame_ || !auto_) return QualityTier::High;
  return auto_->Tier();
}

void RenderSystem::ApplyQuality() {
  // Settings are worked out afresh for each drawn frame, so Auto's scale is applied once and does
  // not build up.
  QualitySettings q = SettingsOf(Tier(), pixelsPerPoint_);
  if (GetQualityChoice() == QualityChoice::Auto && drawEveryFrame_ && auto_)
    q.renderScale *= auto_->Scale();
  builder_.SetQuality(q);
  renderer_->SetQuality(q);
}

void RenderSystem::MeasureFrame() {
  // A game out of focus stands still and is drawn a few times a second: no frame rate to judge.
  if (!GetWorld().Focused()) {
    // Forgetting the time keeps the pause itself from counting as one very long frame once focus
    // returns.
    lastFrameAt_.reset();
    return;
  }
  const auto now = std::chrono::steady_clock::now();
  if (lastFrameAt_ && auto_ && drawEveryFrame_ && GetQualityChoice() == QualityChoice::Auto)
    auto_->AddFrame(std::chrono::duration<double, std::milli>(now - *lastFrameAt_).count());
  // Stored under every quality choice, so a switch to Auto starts with a recent interval.
  lastFrameAt_ = now;
}

void RenderSystem::LoadFonts() {
  // Set before loading, so a failure is not tried again at the next Attach.
  fontsTried_ = true;
  std::string error;
  fonts_ = FontSet::Load(Content::DefaultFontDir(), error);
  if (!fonts_) {
    LogOnce("renderer", "labels are not drawn: " + error);
    return;
  }
  glyphs_ = std::make_unique<GlyphAtlas>();
  typesetter_ = std::make_unique<Typesetter>(*fonts_, glyphs_.get());
  builder_.Canvas().SetTypesetter(typesetter_.get(), glyphs_.get());
}

void RenderSystem::LatePhase() {
  if (renderer_ && (drawEveryFrame_ || drawRequested_)) RenderNow();
}

void RenderSystem::RenderNow() {
  if (!renderer_) return;
  const World& world = GetWorld();
  // The order matters: this frame's timing may change the tier, both the builder and the renderer
  // need the tier before Build and Draw, and the textures and glyphs passed to Draw come from the
  // builder that has just run.
  MeasureFrame();
  ApplyQuality();
  builder_.Build(world, world.ScreenWidth(), world.ScreenHeight(), frame_);
  renderer_->Draw(frame_, builder_.Textures(), builder_.Canvas().Atlas(),
                  builder_.Canvas().Glyphs());
  lastDrawn_ = world.FrameCount();
  drawRequested_ = false;
}

}  // namespace platform::gl
