// A picture that slides across its surface: the material's texture offset ("_OffsetX",
// "_OffsetY") moves by `speedX`, `speedY` picture widths a second of game time, wrapped to 0..1
// (flowing water, a conveyor, a scrolling screen).
//
// It scrolls `material` (content: a shared material, so every surface that uses it moves
// together) or, when that is empty, the own material of the renderer on the same object.
// Content fields: material, speedX (0), speedY (0.5). Run-time state in the dump: offsetX,
// offsetY.
#pragma once

#include "platform/core/Engine.h"

namespace platform {
struct Material;
}

namespace barrage {

class TextureScrollEffect : public platform::Component {
 public:
  platform::Material* material = nullptr;
  float speedX = 0;
  float speedY = 0.5f;

  void Start() override;
  void Update() override;

  static void Describe(platform::ClassBuilder<TextureScrollEffect>& c);

 private:
  void Apply();

  float offsetX_ = 0, offsetY_ = 0;
  float startX_ = 0, startY_ = 0;
  double startedAt_ = 0;
};

}  // namespace barrage
