// The drawing settings of a particle effect.
#include "platform/render/ParticleSystemRenderer.h"

#include "platform/content/JsonReader.h"
#include "platform/render/SceneSearch.h"

namespace platform {
namespace {
// Converts the particle render mode to and from its content name and lists the drawing settings
// that content can set. Load and Dump use the same table, so a new mode needs its row here to be
// readable and writable.
const EnumNames<ParticleRenderMode> kModeNames[] = {{ParticleRenderMode::Billboard, "Billboard"},
                                                    {ParticleRenderMode::Stretch, "Stretch"}};
}  // namespace

bool FieldCodec<ParticleRenderMode>::Load(const Json& j, ParticleRenderMode& out,
                                          LoadContext& ctx) {
  return ReadEnum(j, out, kModeNames, "particle render mode", ctx);
}
Json FieldCodec<ParticleRenderMode>::Dump(const ParticleRenderMode& v, const DumpContext&) {
  return EnumName(v, kModeNames);
}

// Base<Renderer>() brings in what the base class describes, which is how the materials list
// becomes part of this component's content.
void ParticleSystemRenderer::Describe(ClassBuilder<ParticleSystemRenderer>& c) {
  c.Base<Renderer>()
      .Field("renderMode", &ParticleSystemRenderer::renderMode)
      .Field("lengthScale", &ParticleSystemRenderer::lengthScale)
      .Field("velocityScale", &ParticleSystemRenderer::velocityScale)
      .Field("endSize", &ParticleSystemRenderer::endSize)
      .Field("endColor", &ParticleSystemRenderer::endColor);
}

}  // namespace platform
