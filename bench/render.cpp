// The renderer's cost for the heaviest level in the content: the game scene with that level
// placed, three seconds in, at the phone-sized screen (2208 x 1242).
//
//   BuildFrame       the CPU half alone: culling, batching, lights, particles, canvas
//   BuildFrameCrowd  the same with nine more copies of the level laid out behind it, to show
//                    how the cost grows with what is in view while the draw calls do not
//   BuildAndSubmit   the CPU half plus the GL calls on SDL's offscreen driver, waited for with
//                    glFinish (so on a software rasteriser this includes its drawing); /1 with the
//                    sun's shadow map, /0 without, to show what the shadow pass costs
//
// The sun casts shadows (switched on here whatever the scene says), so every frame includes the
// shadow map's pass.
//
// Counters per frame: draw_calls (the shadow map's included), shadow_draw_calls, triangles (both
// passes), instances (in view), shadow_casters, particles; the level is named in the label.
#include <benchmark/benchmark.h>

#include <SDL.h>

#include <cstdlib>
#include <memory>
#include <vector>

#include "platform/content/Content.h"
#include "platform/core/Engine.h"
#include "platform/render/Light.h"
#include "platform/render/ParticleSystem.h"
#include "platform/render/Renderer.h"
#include "platform/render/gl/FrameBuilder.h"
#include "platform/render/gl/GlRenderer.h"
#include "platform/services/Services.h"
#include "platform/text/FontSet.h"
#include "platform/text/GlyphAtlas.h"
#include "platform/text/Typesetter.h"

namespace {

using namespace platform;

constexpr int kWidth = 2208, kHeight = 1242;

// What a level template holds that the renderer draws.
int DrawnParts(const GameObject& o) {
  int n = static_cast<int>(o.GetComponents<MeshRenderer>().size() + o.GetComponents<ParticleSystem>().size());
  for (const GameObject* child : o.Children()) n += DrawnParts(*child);
  return n;
}

// The game scene with the heaviest level placed, three seconds of play in.
struct HeaviestLevel {
  World world;
  std::unique_ptr<Content> content;
  std::string name;
  std::string error;
  std::unique_ptr<FontSet> fonts;
  std::unique_ptr<GlyphAtlas> glyphs;
  std::unique_ptr<Typesetter> typesetter;

  HeaviestLevel() {
    world.SetScreenSize(kWidth, kHeight);
    SelectAdsBackend("none", error);
    SelectGameServicesBackend("none", "", error);
    content = std::make_unique<Content>(std::vector<std::string>{BARRAGE_SOURCE_CONTENT_DIR});
    if (!content->Load(world)) {
      error = content->Error();
      return;
    }
    int best = -1, bestParts = -1;
    for (int lv = 0; lv < ResourceStore::Count(); ++lv) {
      const GameObject* level = ResourceStore::Load("Models" + std::to_string(lv));
      if (!level) continue;
      const int parts = DrawnParts(*level);
      if (parts > bestParts) best = lv, bestParts = parts;
    }
    if (best < 0) {
      error = "the content has no level templates";
      return;
    }
    name = "Models" + std::to_string(best) + " (" + std::to_string(bestParts) + " drawn parts)";
    world.Prefs().Set("_lv", best);
    if (!world.LoadSceneNow("Gatling")) {
      error = content->Error();
      return;
    }
    for (int n = 0; n <= 180; ++n) world.RunFrameAt(n / 60.0);
    for (GameObject* root : world.Roots())
      for (Light* light : root->GetComponentsInChildren<Light>())
        if (light->type == "Directional") light->shadows = true;
    fonts = FontSet::Load(BARRAGE_FONT_DIR, error);
    if (fonts) {
      glyphs = std::make_unique<GlyphAtlas>();
      typesetter = std::make_unique<Typesetter>(*fonts, glyphs.get());
    }
  }
};

HeaviestLevel& Level() {
  static HeaviestLevel level;
  return level;
}

void Report(benchmark::State& state, const gl::FrameStats& s) {
  state.counters["draw_calls"] = s.drawCalls;
  state.counters["shadow_draw_calls"] = s.shadowDrawCalls;
  state.counters["shadow_casters"] = s.shadowInstances;
  state.counters["triangles"] = static_cast<double>(s.triangles);
  state.counters["instances"] = s.instances;
  state.counters["particles"] = s.particles;
}

void BuildFrame(benchmark::State& state) {
  HeaviestLevel& level = Level();
  if (level.name.empty()) {
    state.SkipWithError(level.error.c_str());
    return;
  }
  gl::FrameBuilder builder;
  if (level.typesetter) builder.Canvas().SetTypesetter(level.typesetter.get(), level.glyphs.get());
  gl::RenderFrame frame;
  for (auto _ : state) {
    builder.Build(level.world, kWidth, kHeight, frame);
    benchmark::DoNotOptimize(frame.instances.data());
  }
  Report(state, frame.stats);
  state.SetLabel(level.name);
}
BENCHMARK(BuildFrame)->Unit(benchmark::kMillisecond);

void BuildFrameCrowd(benchmark::State& state) {
  HeaviestLevel& level = Level();
  if (level.name.empty()) {
    state.SkipWithError(level.error.c_str());
    return;
  }
  const GameObject* original = ResourceStore::Load(level.name.substr(0, level.name.find(' ')));
  std::vector<GameObject*> copies;
  for (int i = 1; i <= 9; ++i) {
    const Vector3 at{static_cast<float>(i % 3 - 1) * 60.0f, 0, -60.0f * static_cast<float>(1 + i / 3)};
    copies.push_back(level.world.Instantiate(original, at, Quaternion::Identity()));
  }
  gl::FrameBuilder builder;
  if (level.typesetter) builder.Canvas().SetTypesetter(level.typesetter.get(), level.glyphs.get());
  gl::RenderFrame frame;
  for (auto _ : state) {
    builder.Build(level.world, kWidth, kHeight, frame);
    benchmark::DoNotOptimize(frame.instances.data());
  }
  Report(state, frame.stats);
  state.SetLabel(level.name + " x 10");
  for (GameObject* c : copies) level.world.Destroy(c);
  level.world.RunFrameAt(level.world.ClockTime() + 1.0 / 60.0);
}
BENCHMARK(BuildFrameCrowd)->Unit(benchmark::kMillisecond);

void BuildAndSubmit(benchmark::State& state) {
  HeaviestLevel& level = Level();
  if (!level.fonts) {
    state.SkipWithError(level.error.c_str());
    return;
  }
  setenv("SDL_VIDEODRIVER", "offscreen", 1);  // never a window on a display
  if (SDL_Init(SDL_INIT_VIDEO) != 0) {
    state.SkipWithError(SDL_GetError());
    return;
  }
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
  SDL_Window* window = SDL_CreateWindow("bench", 0, 0, kWidth, kHeight, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
  SDL_GLContext context = window ? SDL_GL_CreateContext(window) : nullptr;
  std::string error;
  auto renderer = context ? gl::GlRenderer::Create([](const char* n) { return SDL_GL_GetProcAddress(n); },
                                                   gl::Flavor::Desktop33, error)
                          : nullptr;
  if (!renderer) {
    state.SkipWithError((context ? error : std::string(SDL_GetError())).c_str());
  } else {
    gl::FrameBuilder builder;
    builder.Canvas().SetTypesetter(level.typesetter.get(), level.glyphs.get());
    gl::RenderFrame frame;
    auto glFinish = reinterpret_cast<void (*)()>(SDL_GL_GetProcAddress("glFinish"));
    const bool shadows = state.range(0) != 0;
    std::vector<Light*> suns;
    for (GameObject* root : level.world.Roots())
      for (Light* light : root->GetComponentsInChildren<Light>())
        if (light->type == "Directional") suns.push_back(light);
    for (Light* sun : suns) sun->shadows = shadows;
    for (auto _ : state) {
      builder.Build(level.world, kWidth, kHeight, frame);
      renderer->Draw(frame, builder.Textures(), builder.Canvas().Atlas(), builder.Canvas().Glyphs());
      glFinish();
    }
    Report(state, renderer->LastStats());
    state.SetLabel(level.name + (shadows ? ", shadows, " : ", no shadows, ") + renderer->Description());
    for (Light* sun : suns) sun->shadows = true;
    renderer.reset();
  }
  if (context) SDL_GL_DeleteContext(context);
  if (window) SDL_DestroyWindow(window);
  SDL_Quit();
}
BENCHMARK(BuildAndSubmit)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
