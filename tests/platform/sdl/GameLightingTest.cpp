// The game's own lights and surfaces on a real (offscreen, software) GL context, drawn from the
// real game scene: the Gatling gun's muzzle light flashes on the gun and the ground just below it
// without flooding the ground around the player; the wrecks a car or a helicopter leaves are lit
// by the sun like any other surface.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

#include "SdlTestSupport.h"
#include "platform/render/Camera.h"
#include "platform/render/Light.h"
#include "platform/render/Material.h"
#include "platform/render/Quality.h"
#include "platform/render/Renderer.h"
#include "platform/render/gl/FrameBuilder.h"
#include "platform/ui/UiSystem.h"
#include "player/PlayerScene.h"
#include "weapons/GatlinBarrel.h"

namespace barrage {
namespace {

using platform::Vector3;
using platform::sdltest::OffscreenContext;
using platform::sdltest::Picture;
using platform::sdltest::Show;

constexpr int kWidth = 480, kHeight = 270;

class GameLightingTest : public testing::Test {
 protected:
  // The scene without its screen elements, as the camera sees it.
  Picture Draw(platform::gl::GlRenderer& gl) {
    platform::World& world = scene.game.World();
    world.GetSystem<platform::UiSystem>()->Layout();
    builder.Build(world, kWidth, kHeight, frame);
    gl.Draw(frame, builder.Textures(), builder.Canvas().Atlas(), builder.Canvas().Glyphs());
    return {kWidth, kHeight, gl.ReadPixels(kWidth, kHeight)};
  }
  std::array<int, 3> At(const Picture& p, Vector3 spot) {
    const auto* camera = scene.Camera()->GetComponent<platform::Camera>();
    const auto s = camera->WorldToScreenPoint(spot);
    EXPECT_TRUE(s);
    const int x = std::clamp(static_cast<int>(s->x), 0, kWidth - 1);
    const int y = std::clamp(static_cast<int>(s->y), 0, kHeight - 1);
    return p.At(x, y);
  }
  static int Brightness(std::array<int, 3> c) { return c[0] + c[1] + c[2]; }

  test::PlayerScene scene;
  std::unique_ptr<platform::Material> groundMaterial, pieceMaterial;
  platform::gl::FrameBuilder builder;
  platform::gl::RenderFrame frame;
};

TEST_F(GameLightingTest, TheMuzzleLightFlashesWithoutFloodingTheGround) {
  OffscreenContext ctx(kWidth, kHeight, platform::gl::Flavor::Desktop33);
  ASSERT_TRUE(ctx.Renderer()) << ctx.Error();
  // The full lighting of the High and Medium tiers; Low lights at the vertices, where the ground's
  // few vertices lie beyond the muzzle light's reach.
  ctx.Renderer()->SetQuality(platform::SettingsOf(platform::QualityTier::High));
  scene.Start(kWidth, kHeight);
  // The level is cleared away; its ground is drawn here with the levels' grass.
  platform::GameObject* ground = scene.game.Find("Ground");
  ground->AddComponent<platform::MeshFilter>()->mesh =
      platform::Assets<platform::Mesh>::Find("box");
  const platform::Material* grass = platform::Assets<platform::Material>::Find("Grass");
  ASSERT_NE(grass, nullptr);
  groundMaterial = std::make_unique<platform::Material>(*grass);
  ground->AddComponent<platform::MeshRenderer>()->materials = {groundMaterial.get()};
  scene.game.RunUntil(2.5);  // past the panel that covers the first seconds
  scene.PressFire(true);
  scene.game.RunUntil(scene.game.Now() + 0.5);
  auto* gun = scene.Weapon<GatlinBarrel>();
  ASSERT_NE(gun, nullptr);
  ASSERT_TRUE(gun->FlameG->ActiveInHierarchy()) << "firing";
  platform::Light* light = gun->LightsourceLig.Get();
  ASSERT_NE(light, nullptr);
  scene.game.Find("Canvas")->SetActive(false);  // the buttons would cover the ground

  light->intensity = 0;
  const Picture dark = Draw(*ctx.Renderer());
  light->intensity = 5;  // the brightest of the gun's flicker
  const Picture flash = Draw(*ctx.Renderer());

  const Vector3 muzzle = light->gameObject()->Position();
  const Vector3 forward = scene.Camera()->Forward();
  // The ground just ahead of the muzzle, and further out around the player.
  const Vector3 below{muzzle.x + forward.x * 1.5f, 0, muzzle.z + forward.z * 1.5f};
  const Vector3 around{muzzle.x + forward.x * 6, 0, muzzle.z + forward.z * 6};
  const int belowDark = Brightness(At(dark, below)), belowFlash = Brightness(At(flash, below));
  const int aroundDark = Brightness(At(dark, around)), aroundFlash = Brightness(At(flash, around));
  SCOPED_TRACE("below " + Show(At(dark, below)) + " -> " + Show(At(flash, below)) + ", around " +
               Show(At(dark, around)) + " -> " + Show(At(flash, around)));
  EXPECT_GT(belowFlash, belowDark + 12) << "the flash shows on the ground below the muzzle";
  EXPECT_LT(belowFlash, belowDark * 13 / 10) << "at most a third brighter: a flash, not neon";
  const auto flashed = At(flash, below);
  EXPECT_LT(*std::max_element(flashed.begin(), flashed.end()), 250) << "no channel burnt out";
  EXPECT_LE(aroundFlash, aroundDark + 3) << "the ground further out stays as it was";
}

// A wreck's surfaces under the level's sun: a face turned to it is clearly brighter than with the
// sun out, so the flying pieces read as shaded metal and not as black slabs; the embers glow
// without outshining the sunlight.
TEST_F(GameLightingTest, WrecksAreShadedByTheSun) {
  OffscreenContext ctx(kWidth, kHeight, platform::gl::Flavor::Desktop33);
  ASSERT_TRUE(ctx.Renderer()) << ctx.Error();
  ctx.Renderer()->SetQuality(platform::SettingsOf(platform::QualityTier::High));
  scene.Start(kWidth, kHeight);
  scene.game.Find("Canvas")->SetActive(false);
  platform::GameObject* sunObject = scene.game.Find("DirectionalLight");
  ASSERT_NE(sunObject, nullptr);
  // From above and behind the player, so the face towards the camera is the face towards the sun.
  sunObject->SetRotation(platform::Quaternion::LookRotation({0.2f, -0.6f, 1}));
  platform::Light* sun = sunObject->GetComponent<platform::Light>();
  platform::GameObject* piece = scene.game.World().CreateObject("Piece");
  piece->SetPosition({0, test::kEyeHeight, 4});
  piece->SetLocalScale({1.5f, 1.5f, 0.2f});
  piece->AddComponent<platform::MeshFilter>()->mesh = platform::Assets<platform::Mesh>::Find("box");
  auto* renderer = piece->AddComponent<platform::MeshRenderer>();
  const Vector3 face{0, test::kEyeHeight, 4 - 0.1f};
  for (const char* name : {"CarWreck", "CarCharred", "WreckCharred"}) {
    SCOPED_TRACE(name);
    const platform::Material* material = platform::Assets<platform::Material>::Find(name);
    ASSERT_NE(material, nullptr);
    pieceMaterial = std::make_unique<platform::Material>(*material);
    renderer->materials = {pieceMaterial.get()};
    sun->intensity = 0;
    const auto unlit = At(Draw(*ctx.Renderer()), face);
    sun->intensity = 1;
    const auto lit = At(Draw(*ctx.Renderer()), face);
    SCOPED_TRACE(Show(unlit) + " -> " + Show(lit));
    // Sunlit, the game's other surfaces come out between 270 and 560 here, the old charred metal
    // at 110.
    EXPECT_GE(Brightness(lit), 200) << "a lit wreck face is not near-black";
    EXPECT_GE(Brightness(lit), 2 * Brightness(unlit)) << "the sun, not the embers, lights it";
  }
}

}  // namespace
}  // namespace barrage
