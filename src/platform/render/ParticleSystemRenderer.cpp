// The drawing settings of a particle effect.
#include "platform/render/ParticleSystemRenderer.h"

#include "platform/render/SceneSearch.h"

namespace platform {
namespace {
constexpr const char* kModeNames[] = {"Billboard", "Stretch"};
}  // namespace

bool FieldCodec<ParticleRenderMode>::Load(const Json& j, ParticleRenderMode& out, LoadContext& ctx) {
  return LoadEnumByName(j, out, ctx, kModeNames, "a particle render mode");
}
Json FieldCodec<ParticleRenderMode>::Dump(const ParticleRenderMode& v, const DumpContext&) {
  return kModeNames[static_cast<int>(v)];
}

void ParticleSystemRenderer::Describe(ClassBuilder<ParticleSystemRenderer>& c) {
  c.Base<Renderer>()
      .Field("renderMode", &ParticleSystemRenderer::renderMode)
      .Field("lengthScale", &ParticleSystemRenderer::lengthScale)
      .Field("velocityScale", &ParticleSystemRenderer::velocityScale)
      .Field("endSize", &ParticleSystemRenderer::endSize)
      .Field("endColor", &ParticleSystemRenderer::endColor);
}

BARRAGE_COMPONENT(ParticleSystemRenderer);

}  // namespace platform
