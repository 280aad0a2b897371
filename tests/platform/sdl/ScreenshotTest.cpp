// Screenshots of the game binary on SDL's offscreen driver: the game scene after three seconds is
// a real picture with its screen elements where their rectangles say, and the `screenshot` verb
// and --screenshot-at write files or fail with the exit statuses tools rely on.
//
// The rectangles come from the same scene played in this process for the same three seconds
// (same content, seed and fresh progress), so the test follows the content as it changes.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <optional>
#include <set>

#include "SdlTestSupport.h"
#include "platform/automation/Paths.h"
#include "platform/render/gl/Pictures.h"
#include "platform/ui/Ui.h"
#include "support/GameScene.h"

namespace platform {
namespace {

namespace fs = std::filesystem;
using sdltest::Picture;
using sdltest::RunGame;
using sdltest::Show;

constexpr int kWidth = 1104, kHeight = 621;

class ScreenshotTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = fs::temp_directory_path() /
          ("barrage-shot-" + std::to_string(getpid()) + "-" +
           ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir);
    fs::create_directories(dir);
  }
  void TearDown() override { fs::remove_all(dir); }

  std::vector<std::string> Base(const std::string& scene) const {
    return {"--scene",    scene,
            "--screen",   std::to_string(kWidth) + "x" + std::to_string(kHeight),
            "--data-dir", (dir / "data").string(),
            "--ads",      "none",
            "--services", "none"};
  }
  static std::vector<std::string> With(std::vector<std::string> a,
                                       const std::vector<std::string>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
  }
  std::string Write(const std::string& name, const std::string& text) const {
    std::ofstream((dir / name).string()) << text;
    return (dir / name).string();
  }

  fs::path dir;
};

struct Drawn {
  const GameObject* object;
  const Graphic* graphic;
  Rect rect;
};

// The canvas's graphics in drawing order, as the renderer walks them.
void CollectDrawn(const GameObject& o, std::vector<Drawn>& out) {
  if (!o.ActiveInHierarchy()) return;
  for (const auto& c : o.Components()) {
    const auto* g = dynamic_cast<const Graphic*>(c.get());
    if (!g || !g->Enabled() || g->color.a <= 0) continue;
    if (const auto* t = dynamic_cast<const Text*>(g); t && t->text.empty()) continue;
    if (const auto r = ScreenRectOf(o)) out.push_back({&o, g, *r});
  }
  for (const GameObject* child : o.Children()) CollectDrawn(*child, out);
}

// Whether a pixel can be `c` at alpha `a` laid over anything: each channel between c*a and
// c*a + 1 - a. With `ink`, also anything between that and the ink's colour (a label's glyph edge
// over the image).
bool CanBe(std::array<int, 3> px, const Color& c, int tolerance, const Color* ink = nullptr) {
  const float ch[3] = {c.r, c.g, c.b};
  for (int k = 0; k < 3; ++k) {
    float lo = ch[k] * c.a * 255, hi = (ch[k] * c.a + 1 - c.a) * 255;
    if (ink) {
      const float i = (k == 0 ? ink->r : k == 1 ? ink->g : ink->b) * 255;
      lo = std::min(lo, i);
      hi = std::max(hi, i);
    }
    if (px[k] < lo - tolerance || px[k] > hi + tolerance) return false;
  }
  return true;
}

// The colour an image draws at a point of its rectangle (fx, fy in 0..1 from the lower left):
// its colour times its picture there. Nullopt where that is not known without drawing: a filled
// image, a sliced one near its border, the soft edge of a picture.
std::optional<Color> ImageColourAt(const Image& image, const Rect& rect, float fx, float fy) {
  if (image.type == ImageType::Filled) return std::nullopt;
  if (image.sprite.empty()) return image.color;
  const gl::Picture* pic = gl::FindPicture(image.sprite);
  if (!pic) return image.color;  // drawn plain
  float u = fx, v = fy;
  if (image.type == ImageType::Sliced &&
      (pic->border[0] || pic->border[1] || pic->border[2] || pic->border[3])) {
    const float scale = std::fabs(image.gameObject()->LossyScale().x);
    const float dx = std::min(fx, 1 - fx) * rect.width, dy = std::min(fy, 1 - fy) * rect.height;
    if (dx < (pic->border[0] + 2) * scale || dy < (pic->border[1] + 2) * scale) return std::nullopt;
    u = v = 0.5f;  // the stretched middle of the picture
  }
  const int px = std::clamp(static_cast<int>(u * pic->width), 0, pic->width - 1);
  const int py = std::clamp(static_cast<int>((1 - v) * pic->height), 0, pic->height - 1);
  const uint8_t* texel = &pic->rgba[(static_cast<size_t>(py) * pic->width + px) * 4];
  if (texel[3] < 250) return std::nullopt;
  return Color{image.color.r * texel[0] / 255.0f, image.color.g * texel[1] / 255.0f,
               image.color.b * texel[2] / 255.0f, image.color.a};
}

TEST_F(ScreenshotTest, TheGameSceneAfterThreeSecondsShowsItsScreenElementsWhereTheirRectanglesSay) {
  const std::string shot = (dir / "game.png").string();
  const auto run = RunGame(With(Base("Gatling"), {"--screenshot-at", "3", shot}));
  ASSERT_EQ(run.status, 0) << run.err;
  const Picture p = Picture::Load(shot);
  ASSERT_EQ(p.width, kWidth);
  ASSERT_EQ(p.height, kHeight);

  // Not blank: many colours, dark and light.
  std::set<int> colours;
  int darkest = 255 * 3, lightest = 0;
  for (int y = 0; y < kHeight; y += 3)
    for (int x = 0; x < kWidth; x += 3) {
      const auto c = p.At(x, y);
      colours.insert((c[0] >> 3) << 10 | (c[1] >> 3) << 5 | (c[2] >> 3));
      darkest = std::min(darkest, c[0] + c[1] + c[2]);
      lightest = std::max(lightest, c[0] + c[1] + c[2]);
    }
  EXPECT_GT(colours.size(), 40u);
  EXPECT_GT(lightest - darkest, 300);

  // The same scene, three seconds in, in this process.
  barrage::test::GameScene game;
  game.World().SetScreenSize(kWidth, kHeight);
  game.Load("Gatling");
  game.RunUntil(3);
  std::vector<Drawn> drawn;
  for (const Canvas* canvas : game.World().GetSystem<UiSystem>()->RootCanvasesInOrder())
    if (canvas->IsActiveAndEnabled()) CollectDrawn(*canvas->gameObject(), drawn);

  int imagesChecked = 0, labelsChecked = 0;
  for (size_t i = 0; i < drawn.size(); ++i) {
    const Drawn& d = drawn[i];
    SCOPED_TRACE(PathOf(d.object));
    const Rect r{std::max(0.0f, d.rect.x), std::max(0.0f, d.rect.y),
                 std::min(d.rect.width, kWidth - std::max(0.0f, d.rect.x)),
                 std::min(d.rect.height, kHeight - std::max(0.0f, d.rect.y))};
    if (r.width < 8 || r.height < 8) continue;
    // What is drawn later over a point: an image hides it; a label's ink may cross it.
    auto imageOver = [&](float x, float y) {
      for (size_t k = i + 1; k < drawn.size(); ++k)
        if (dynamic_cast<const Image*>(drawn[k].graphic) && drawn[k].rect.Contains({x, y}))
          return true;
      return false;
    };
    auto labelOver = [&](float x, float y) -> const Color* {
      for (size_t k = i + 1; k < drawn.size(); ++k)
        if (dynamic_cast<const Text*>(drawn[k].graphic) && drawn[k].rect.Contains({x, y}))
          return &drawn[k].graphic->color;
      return nullptr;
    };
    if (const auto* image = dynamic_cast<const Image*>(d.graphic)) {
      if (image->color.a < 0.5f) continue;
      int checked = 0, plain = 0;
      for (float fy = 0.1f; fy < 0.95f; fy += 0.2f)
        for (float fx = 0.1f; fx < 0.95f; fx += 0.2f) {
          const float x = d.rect.x + d.rect.width * fx, y = d.rect.y + d.rect.height * fy;
          const auto expected = ImageColourAt(*image, d.rect, fx, fy);
          if (!expected || !r.Contains({x, y}) || imageOver(x, y)) continue;
          const auto px = p.At(static_cast<int>(x), static_cast<int>(y));
          ++checked;
          if (CanBe(px, *expected, 6)) {
            ++plain;
            continue;
          }
          const Color* ink = labelOver(x, y);
          EXPECT_TRUE(ink && CanBe(px, *expected, 6, ink))
              << "at " << x << "," << y << ": " << Show(px);
        }
      // Labels cover some of an image, never most of it.
      EXPECT_GE(plain * 2, checked)
          << plain << " of " << checked << " points show the image's colour";
      if (checked > 0) ++imagesChecked;
    } else if (const auto* label = dynamic_cast<const Text*>(d.graphic)) {
      // Ink of the label's colour (at its alpha) inside its rectangle.
      int ink = 0;
      for (int y = static_cast<int>(r.y); y < static_cast<int>(r.y + r.height); ++y)
        for (int x = static_cast<int>(r.x); x < static_cast<int>(r.x + r.width); ++x)
          if (!imageOver(static_cast<float>(x), static_cast<float>(y)) &&
              CanBe(p.At(x, y), label->color, 2))
            ++ink;
      EXPECT_GT(ink, 30) << "'" << label->text << "'";
      ++labelsChecked;
    }
  }
  EXPECT_GE(imagesChecked, 2);
  EXPECT_GE(labelsChecked, 3);
}

TEST_F(ScreenshotTest, TheScriptVerbCapturesTheFramesItIsAskedIn) {
  const std::string a = (dir / "a.png").string(), b = (dir / "b.png").string();
  const std::string script =
      Write("shots.script", "0 screenshot " + a + "\n0.5 screenshot " + b + "\n");
  const auto run = RunGame(With(Base("Start"), {"--script", script}));
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(Picture::Load(a).width, kWidth);
  EXPECT_EQ(Picture::Load(b).height, kHeight);
}

TEST_F(ScreenshotTest, AScreenshotThatCannotBeWrittenFailsTheRunWithItsReason) {
  struct Case {
    const char* what;
    std::vector<std::string> args;
    int status;
    std::string message;
  };
  const std::string nowhere = (dir / "missing" / "shot.png").string();
  const std::string script = Write("bad.script", "0.25 screenshot " + nowhere + "\n");
  const Case cases[] = {
      {"--screenshot-at into a missing folder",
       {"--screenshot-at", "1", nowhere},
       2,
       "barrage: --screenshot-at: no folder for '" + nowhere + "'\n"},
      {"the verb into a missing folder",
       {"--script", script},
       3,
       "barrage: " + script + ":1: no folder for '" + nowhere + "'\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const auto run = RunGame(With(Base("Start"), c.args));
    EXPECT_EQ(run.status, c.status);
    EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
    EXPECT_FALSE(fs::exists(nowhere));
  }
}

}  // namespace
}  // namespace platform
