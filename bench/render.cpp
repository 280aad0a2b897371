// The renderer's cost for the heaviest level in the content: the game scene with that level
// placed, three seconds in, the fire button held for the last two.
//
//   BuildFrame       the CPU half alone at the phone-sized screen (2208 x 1242): culling,
//                    batching, lights, particles, canvas
//   BuildFrameCrowd  the same with nine more copies of the level laid out behind it, to show
//                    how the cost grows with what is in view while the draw calls do not
//   drawn frames     (after the benchmarks) steady-state frames at 1280 x 720 on SDL's offscreen
//                    driver: build, draw and read back, the first frames left out; the line
//                    "frame ms (median): X" is the figure to compare (on the software rasteriser,
//                    run it as taskset -c 0-3 build/bench/render)
//
//   --level N        ModelsN instead of the heaviest level (taskset -c 0-3 build/bench/render
//   --level 3)
//   --tier high      that tier's drawn frames alone (low, medium, high), no Auto run
//   --frames N       drawn frames per tier, 24 unless told
//   --shots DIR      each tier's last drawn frame written as DIR/high.png, DIR/low.png, ... (and
//                    DIR/auto.png), to look at what the figures buy
//
// Each tier's line gives the wall milliseconds per frame and the CPU milliseconds of all threads
// (the rasteriser's included), which the machine's other work sways less.
//
// The sun casts shadows (switched on here whatever the scene says), so every frame includes the
// shadow map's pass.
//
// Counters per frame: draw_calls (the shadow map's included), shadow_draw_calls, triangles (both
// passes), instances (in view), shadow_casters, particles; the level is named in the label.
#include <benchmark/benchmark.h>

#include <SDL.h>
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>
#include <vector>

#include "game/GameTypes.h"
#include "platform/EngineTypes.h"
#include "platform/automation/Paths.h"
#include "platform/backend/sdl/PngFile.h"
#include "platform/content/Content.h"
#include "platform/core/Engine.h"
#include "platform/render/Light.h"
#include "platform/render/ParticleSystem.h"
#include "platform/render/Quality.h"
#include "platform/render/Renderer.h"
#include "platform/render/gl/FrameBuilder.h"
#include "platform/render/gl/GlRenderer.h"
#include "platform/services/Services.h"
#include "platform/text/FontSet.h"
#include "platform/text/GlyphAtlas.h"
#include "platform/text/Typesetter.h"
#include "platform/ui/Screen.h"
#include "platform/ui/UiSystem.h"

namespace {

using namespace platform;

constexpr int kWidth = 2208, kHeight = 1242;

// What a level template holds that the renderer draws.
int DrawnParts(const GameObject& o) {
  int n = static_cast<int>(o.GetComponents<MeshRenderer>().size() +
                           o.GetComponents<ParticleSystem>().size());
  for (const GameObject* child : o.Children()) n += DrawnParts(*child);
  return n;
}

void PressFire(World& world) {
  const GameObject* button = FindPath(world, "//FireButton");
  if (const auto centre = button ? ScreenCenterOf(*button) : std::nullopt)
    world.GetSystem<UiSystem>()->PointerDown(1, *centre);
}

// What the command line asks beyond the benchmark library's own flags.
struct BenchOptions {
  int level = -1;                   // --level N: ModelsN instead of the heaviest level
  std::optional<QualityTier> tier;  // --tier low|medium|high: that tier's drawn frames alone
  int frames = 24;                  // --frames N: drawn frames per tier (after the warm-up)
  std::string shots;                // --shots DIR: each tier's last frame as DIR/TIER.png
};

BenchOptions& Options() {
  static BenchOptions options;
  return options;
}

// Takes this bench's own flags out of argv; false (with a message) for a bad value.
bool TakeOptions(int& argc, char** argv) {
  for (int i = 1; i < argc;) {
    const std::string flag = argv[i];
    if ((flag != "--level" && flag != "--tier" && flag != "--frames" && flag != "--shots") ||
        i + 1 >= argc) {
      ++i;
      continue;
    }
    const std::string value = argv[i + 1];
    QualityChoice choice = QualityChoice::Auto;
    if (flag == "--level") Options().level = std::atoi(value.c_str());
    if (flag == "--shots") Options().shots = value;
    if (flag == "--frames") Options().frames = std::max(1, std::atoi(value.c_str()));
    if (flag == "--tier") {
      if (!ParseQualityChoice(value, choice) || choice == QualityChoice::Auto) {
        std::fprintf(stderr, "--tier: low, medium or high, not '%s'\n", value.c_str());
        return false;
      }
      Options().tier = static_cast<QualityTier>(static_cast<int>(choice));
    }
    for (int k = i; k + 2 <= argc; ++k) argv[k] = argv[k + 2];
    argc -= 2;
  }
  return true;
}

// The game scene with the heaviest level placed, three seconds of play in, firing for two.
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
      if (!level || (Options().level >= 0 && lv != Options().level)) continue;
      const int parts = DrawnParts(*level);
      if (parts > bestParts) best = lv, bestParts = parts;
    }
    if (best < 0) {
      error = "the content has no level templates";
      return;
    }
    name = "Models" + std::to_string(best) + " (" + std::to_string(bestParts) + " drawn parts)";
    world.Prefs().Set("_lv", best);
    world.Prefs().Set("_Guide", 1);  // the tutorial was finished in an earlier run
    if (!world.LoadSceneNow("Gatling")) {
      error = content->Error();
      return;
    }
    // A second in, the fire button goes down and stays down: tracers, impacts and flying pieces.
    for (int n = 0; n <= 180; ++n) {
      world.RunFrameAt(n / 60.0);
      if (n == 60) PressFire(world);
    }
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
    const Vector3 at{static_cast<float>(i % 3 - 1) * 60.0f, 0,
                     -60.0f * static_cast<float>(1 + i / 3)};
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

// --- drawn frames ---

constexpr int kDrawWidth = 1280, kDrawHeight = 720;
constexpr int kWarmUpFrames = 8;
constexpr int kDrawnFrames = 24;

// An SDL offscreen window with an OpenGL 3.3 core context, released in reverse order.
struct OffscreenGl {
  SDL_Window* window = nullptr;
  SDL_GLContext context = nullptr;
  std::string error;

  OffscreenGl(int width, int height) {
    setenv("SDL_VIDEODRIVER", "offscreen", 1);  // never a window on a display
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
      error = SDL_GetError();
      return;
    }
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    window = SDL_CreateWindow("bench", 0, 0, width, height, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
    context = window ? SDL_GL_CreateContext(window) : nullptr;
    if (!context) error = SDL_GetError();
  }
  ~OffscreenGl() {
    if (context) SDL_GL_DeleteContext(context);
    if (window) SDL_DestroyWindow(window);
    SDL_Quit();
  }
};

// CPU milliseconds used so far by every thread of the process: less swayed by the machine's other
// work than wall time.
double ProcessCpuMillis() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  const auto ms = [](const timeval& t) {
    return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_usec) / 1e3;
  };
  return ms(u.ru_utime) + ms(u.ru_stime);
}

double MillisSince(std::chrono::steady_clock::time_point t) {
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t).count();
}

// Milliseconds of each of `count` frames at a quality tier (or under Auto), after the warm-up:
// the game runs one frame of 1/60 s (not timed), then the frame is built, drawn and read back.
struct DrawnRun {
  std::vector<double> millis;
  std::vector<double> cpuMillis;  // CPU time of every thread (the rasteriser's too) per frame
  QualityTier tier = QualityTier::High;  // the tier at the end
  int steps = 0;                         // Auto's steps down
  float scale = 1;                       // Auto's share of Low's resolution at the end
};

DrawnRun DrawFrames(HeaviestLevel& level, gl::GlRenderer& renderer,
                    std::optional<QualityTier> fixed, int count, float pixelsPerPoint = 1) {
  World& world = level.world;
  gl::FrameBuilder builder;
  builder.Canvas().SetTypesetter(level.typesetter.get(), level.glyphs.get());
  gl::RenderFrame frame;
  DrawnRun run;
  AutoQuality automatic(StartingTier(renderer.Description()));
  auto last = std::chrono::steady_clock::now();
  for (int i = 0; i < kWarmUpFrames + count; ++i) {
    const QualityTier tier = fixed ? *fixed : automatic.Tier();
    QualitySettings q = SettingsOf(tier, pixelsPerPoint);
    if (!fixed) q.renderScale *= automatic.Scale();
    builder.SetQuality(q);
    renderer.SetQuality(q);
    world.RunFrameAt(world.ClockTime() + 1.0 / 60.0);
    const auto start = std::chrono::steady_clock::now();
    const double cpuStart = ProcessCpuMillis();
    builder.Build(world, kDrawWidth, kDrawHeight, frame);
    renderer.Draw(frame, builder.Textures(), builder.Canvas().Atlas(), builder.Canvas().Glyphs());
    benchmark::DoNotOptimize(renderer.ReadPixels(kDrawWidth, kDrawHeight).data());
    const double ms = MillisSince(start);
    // Auto hears the time from one drawn frame to the next, as in the game.
    if (!fixed)
      automatic.AddFrame(
          std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - last)
              .count());
    last = std::chrono::steady_clock::now();
    if (i >= kWarmUpFrames) {
      run.millis.push_back(ms);
      run.cpuMillis.push_back(ProcessCpuMillis() - cpuStart);
    }
  }
  run.tier = fixed ? *fixed : automatic.Tier();
  run.steps = automatic.Steps();
  run.scale = fixed ? 1.0f : automatic.Scale();
  return run;
}

// The frame last drawn, as --shots asks.
void SaveShot(gl::GlRenderer& renderer, const char* name) {
  if (Options().shots.empty()) return;
  const std::string file = Options().shots + "/" + name + ".png";
  std::string error;
  if (!WritePng(file, kDrawWidth, kDrawHeight, renderer.ReadPixels(kDrawWidth, kDrawHeight), error))
    std::printf("--shots: %s\n", error.c_str());
}

double MedianOf(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? 0 : v[v.size() / 2];
}

// Steady-state frames of the heaviest level with the fire button held, at 1280 x 720, at each
// quality tier, then under Auto until it settles (the frames after its last step). The first
// frames of each run (uploads) are left out. Prints "frame ms (median): X" for High, the tier
// the game drew before tiers existed, and the fps of each tier and of Auto's.
void DrawnFrames() {
  HeaviestLevel& level = Level();
  if (!level.fonts) {
    std::printf("drawn frames skipped: %s\n", level.error.c_str());
    return;
  }
  OffscreenGl gl(kDrawWidth, kDrawHeight);
  std::string error = gl.error;
  auto renderer =
      gl.context ? gl::GlRenderer::Create([](const char* n) { return SDL_GL_GetProcAddress(n); },
                                          gl::Flavor::Desktop33, error)
                 : nullptr;
  if (!renderer) {
    std::printf("drawn frames skipped: %s\n", error.c_str());
    return;
  }
  World& world = level.world;
  world.SetScreenSize(kDrawWidth, kDrawHeight);
  std::printf("%s, %s, %dx%d, firing\n", level.name.c_str(), renderer->Description().c_str(),
              kDrawWidth, kDrawHeight);
  double high = 0;
  for (const QualityTier tier : {QualityTier::High, QualityTier::Medium, QualityTier::Low}) {
    if (Options().tier && tier != *Options().tier) continue;
    const DrawnRun run = DrawFrames(level, *renderer, tier, Options().frames);
    const double median = MedianOf(run.millis);
    if (tier == QualityTier::High) high = median;
    SaveShot(*renderer, NameOf(tier));
    std::printf(
        "%-6s frame ms (fastest / median / slowest of %d): %.1f / %.1f / %.1f = %.1f fps (%d "
        "samples), "
        "cpu ms of all threads (median): %.1f\n",
        NameOf(tier), static_cast<int>(run.millis.size()),
        *std::min_element(run.millis.begin(), run.millis.end()), median,
        *std::max_element(run.millis.begin(), run.millis.end()), 1000 / median, renderer->Samples(),
        MedianOf(run.cpuMillis));
  }
  if (Options().tier) {
    if (*Options().tier == QualityTier::High) std::printf("frame ms (median): %.1f\n", high);
    return;
  }
  {
    const DrawnRun run = DrawFrames(level, *renderer, QualityTier::Low, kDrawnFrames, 2);
    const double median = MedianOf(run.millis);
    std::printf(
        "low on a screen of 2 pixels to the point (3/4 scale): frame ms (median): %.1f = %.1f "
        "fps\n",
        median, 1000 / median);
  }
  // Auto: long enough for a step down from High to Low and a settled second after it.
  const DrawnRun autoRun = DrawFrames(level, *renderer, std::nullopt,
                                      4 * AutoQuality::kWindow + 3 * AutoQuality::kSkippedFrames);
  SaveShot(*renderer, "auto");
  const std::vector<double> settled(autoRun.millis.end() - AutoQuality::kWindow,
                                    autoRun.millis.end());
  const double autoMedian = MedianOf(settled);
  std::printf(
      "auto   started at %s, settled at %s (scene at %.2f of its resolution) after %d steps: frame "
      "ms (median "
      "of the last %d): %.1f = %.1f fps\n",
      NameOf(StartingTier(renderer->Description())), NameOf(autoRun.tier), autoRun.scale,
      autoRun.steps, AutoQuality::kWindow, autoMedian, 1000 / autoMedian);
  std::printf("frame ms (median): %.1f\n", high);
  renderer.reset();
  world.SetScreenSize(kWidth, kHeight);
}

}  // namespace

int main(int argc, char** argv) {
  if (!TakeOptions(argc, argv)) return 2;
  platform::RegisterEngineTypes();
  barrage::RegisterGameTypes();
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  DrawnFrames();
  return 0;
}
