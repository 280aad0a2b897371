// How a particle effect on the same object is drawn: its material (slot 0 of the renderer's list;
// shader "particles/additive" by default, "particles/alpha" or "distortion"), the quad's shape and
// how size and colour change over a particle's life.
//
// Each particle is a square facing the camera ("Billboard"), or a streak along its motion
// ("Stretch": length = size x lengthScale + speed x velocityScale). Over its life a particle's
// size goes from 1 to endSize times its start size and its colour is multiplied from white
// towards endColor (the default fades it out).
//   Content fields: materials, renderMode ("Billboard", "Stretch"), lengthScale (1),
//   velocityScale (0.05), endSize (1), endColor ([1, 1, 1, 0]).
#pragma once

#include "platform/render/Renderer.h"

namespace platform {

enum class ParticleRenderMode { Billboard, Stretch };

template <>
struct FieldCodec<ParticleRenderMode> {
  static bool Load(const Json& j, ParticleRenderMode& out, LoadContext& ctx);
  static Json Dump(const ParticleRenderMode& v, const DumpContext&);
  static void Remap(ParticleRenderMode&, const CloneMap&) {}
};

class ParticleSystemRenderer : public Renderer {
 public:
  ParticleRenderMode renderMode = ParticleRenderMode::Billboard;
  float lengthScale = 1;
  float velocityScale = 0.05f;
  float endSize = 1;
  Color endColor{1, 1, 1, 0};

  static void Describe(ClassBuilder<ParticleSystemRenderer>& c);
};

}  // namespace platform
