// The world's renderer: in the late phase of every frame (after the screen layout) it builds the
// frame from the scene and draws it with the GL renderer a window backend attached. Without one
// (headless runs) it does nothing at all.
//
//   auto* rs = world.GetSystem<gl::RenderSystem>();
//   rs->Attach(glRenderer.get());   // the context stays current while attached
//   ... world.RunFrame(dt);         // draws in the late phase
//   rs->RenderNow();                // draws the current state (a paused game runs no late phase)
//   rs->Attach(nullptr);
//
// A window someone looks at has every frame drawn; an offscreen run draws only the frames a
// screenshot is taken of (SetDrawEveryFrame(false), then RequestDraw for those), which is what
// keeps screenshot runs under the software rasteriser quick.
//
// Quality (Quality.h) follows the player's choice; Auto starts from the renderer's name and steps
// down while the frames drawn run long, measured between one drawn frame and the next. A run that
// draws only the frames it is asked for (offscreen, screenshots) has no frame rate to keep: Auto
// draws those at High.
//
// The frame is drawn for the world's screen size, which the backend keeps equal to the
// drawable's size in pixels. Labels are laid out with the game's fonts (BARRAGE_FONT_DIR); when
// they cannot be read the reason is said once and labels are left out.
#pragma once

#include <chrono>
#include <memory>
#include <optional>

#include "platform/core/World.h"
#include "platform/render/Quality.h"
#include "platform/render/gl/FrameBuilder.h"
#include "platform/render/gl/RenderFrame.h"

namespace platform {
class FontSet;
class GlyphAtlas;
class Typesetter;
}  // namespace platform

namespace platform::gl {

class GlRenderer;

class RenderSystem final : public System {
 public:
  explicit RenderSystem(World& world);
  ~RenderSystem() override;

  void Attach(GlRenderer* renderer);
  bool Attached() const { return renderer_ != nullptr; }
  void LatePhase() override;
  void SetDrawEveryFrame(bool every) { drawEveryFrame_ = every; }
  // Draws the late phase of the frame running now (or of the next one when called between frames).
  void RequestDraw() { drawRequested_ = true; }
  // Builds and draws the scene as it is now.
  void RenderNow();
  // The frame number (World::FrameCount) last drawn, -1 before the first.
  int64_t LastDrawnFrame() const { return lastDrawn_; }
  // The frame last built (what it held and cost).
  const RenderFrame& LastFrame() const { return frame_; }
  FrameBuilder& Builder() { return builder_; }
  // Pixels to each point of the window (2 on a high-density screen), for the render scale.
  void SetPixelsPerPoint(float ratio) { pixelsPerPoint_ = ratio; }
  // The tier the frames are drawn at now.
  QualityTier Tier() const;

 private:
  void LoadFonts();
  // Gives the tier of this frame to the builder and the renderer.
  void ApplyQuality();
  // Feeds Auto the time since the previous drawn frame.
  void MeasureFrame();

  GlRenderer* renderer_ = nullptr;
  FrameBuilder builder_;
  RenderFrame frame_;
  int64_t lastDrawn_ = -1;
  float pixelsPerPoint_ = 1;
  std::optional<AutoQuality> auto_;
  std::optional<std::chrono::steady_clock::time_point> lastFrameAt_;
  bool drawEveryFrame_ = true;
  bool drawRequested_ = false;
  bool fontsTried_ = false;
  std::unique_ptr<FontSet> fonts_;
  std::unique_ptr<GlyphAtlas> glyphs_;
  std::unique_ptr<Typesetter> typesetter_;
};

}  // namespace platform::gl
