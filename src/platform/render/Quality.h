// Drawing quality: what the renderer spends on a frame. It changes only what is drawn, never the
// game: the same seed and script give the same game at every tier.
//
//   High    4x multisampling, a 2048-texel sun shadow map, every particle, the full lighting
//   Medium  2x multisampling, a 1024-texel shadow map, three particles in four, full lighting
//   Low     no multisampling, no shadow map, half the particles, lighting without highlights
//           worked out at the vertices (the sun's is exact on flat faces), and
//           on a high-density screen (2 or more pixels to the point) the scene at 3/4 of the
//           screen's resolution
//   Auto    (the default) starts from what the GL renderer's name says (a software rasteriser or a
//           weak phone GPU starts lower) and steps down a tier whenever a second of frames runs
//           long (a median over 1/50 s), never up again in that run; at Low, frames still long
//           draw the scene at 3/4 and then 1/2 of the resolution Low would use
//
// The choice is the player's (`--quality low|medium|high|auto`, and the game's settings through
// SetQualityChoice); the render system applies it every frame.
#pragma once

#include <string>
#include <vector>

namespace platform {

enum class QualityTier { Low = 0, Medium = 1, High = 2 };
enum class QualityChoice { Low, Medium, High, Auto };

struct QualitySettings {
  int samples = 4;          // multisampling; 0: none
  int shadowSize = 2048;    // texels a side of the sun's shadow map; 0: no shadows
  float particleShare = 1;  // the share of particles drawn
  bool highlights = true;   // specular highlights and metal reflections
  float renderScale = 1;    // the scene's resolution over the screen's
};

// What a tier draws on a screen of `pixelsPerPoint` pixels to each point of the window.
QualitySettings SettingsOf(QualityTier tier, float pixelsPerPoint = 1);

const char* NameOf(QualityChoice choice);
const char* NameOf(QualityTier tier);
// "low", "medium", "high" or "auto"; false for anything else.
bool ParseQualityChoice(const std::string& text, QualityChoice& out);

// The player's choice for this run (Auto until set). The game's settings screen calls it.
void SetQualityChoice(QualityChoice choice);
QualityChoice GetQualityChoice();

// Auto's first tier for a GL renderer of this name (GL_RENDERER): Low for a software rasteriser
// and the weakest phone GPUs, Medium for other small phone GPUs, High otherwise.
QualityTier StartingTier(const std::string& glRenderer);

// Auto's tier over a run: fed the milliseconds between drawn frames, it steps down a tier when the
// median of a window of frames is longer than the budget. The first frames (uploads) are skipped.
class AutoQuality {
 public:
  static constexpr int kSkippedFrames = 20;
  static constexpr int kWindow = 60;
  static constexpr double kBudgetMs = 20.0;  // 50 frames a second

  explicit AutoQuality(QualityTier start) : tier_(start) {}
  QualityTier Tier() const { return tier_; }
  // Records one frame; true when the tier changed.
  bool AddFrame(double milliseconds);
  // How many times it stepped down a tier.
  int Steps() const { return steps_; }
  // The share of Low's resolution the scene is drawn at: 1 until Low itself runs long, then 3/4,
  // then 1/2 (the smallest); the tiers above Low always draw at 1.
  float Scale() const { return kScales[scaleStep_]; }

  static constexpr float kScales[] = {1.0f, 0.75f, 0.5f};

 private:
  QualityTier tier_;
  int seen_ = 0;
  int steps_ = 0;
  int scaleStep_ = 0;
  std::vector<double> window_;
};

}  // namespace platform
