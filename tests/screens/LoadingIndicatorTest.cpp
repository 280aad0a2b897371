// The loading indicator: the frame that asks for another scene is laid out with each scene's
// indicator shown over the whole screen, before the old scene goes; the next scene starts with
// its own indicator hidden. Checked on the dump the world gives at the moment of the switch (what
// the desktop window presents while the next scene loads), on landscape and portrait screens.
#include <gtest/gtest.h>

#include <optional>

#include "platform/automation/Dump.h"
#include "platform/core/World.h"
#include "platform/ui/UiSystem.h"
#include "screens/LayoutRules.h"
#include "support/GameScene.h"

namespace barrage {
namespace {

using Json = nlohmann::json;
using test::GameScene;

const Json* ObjectAt(const Json& dump, const std::string& path) {
  for (const Json& o : dump.at("objects"))
    if (o.at("path") == path) return &o;
  return nullptr;
}

struct Switch {
  std::string from, to;
  int width, height;
};

void PrintTo(const Switch& s, std::ostream* out) {
  *out << s.from << " to " << s.to << " on " << s.width << "x" << s.height;
}

class LoadingIndicatorTest : public testing::TestWithParam<Switch> {};

TEST_P(LoadingIndicatorTest, TheSwitchingFrameShowsItOverTheWholeScreenAndTheNextSceneHidesIt) {
  const Switch& s = GetParam();
  GameScene game;
  game.World().SetScreenSize(s.width, s.height);
  game.Load(s.from);
  game.RunUntil(0.5);

  std::optional<Json> atSwitch;
  game.World().AddSceneLoadHook([&](platform::World& w) { atSwitch = platform::DumpWorld(w); });
  game.World().RequestScene(s.to);
  game.Frame();
  ASSERT_TRUE(atSwitch) << "no scene switch";
  EXPECT_EQ(game.World().SceneName(), s.to);

  const Json* shown = ObjectAt(*atSwitch, "SceneLoading/Shown");
  const Json* label = ObjectAt(*atSwitch, "SceneLoading/Shown/Label");
  ASSERT_TRUE(shown && label) << s.from << " has no loading indicator";
  EXPECT_TRUE(shown->at("visible").get<bool>());
  EXPECT_TRUE(label->at("visible").get<bool>());
  const Json& rect = shown->at("screenRect");
  const float whole[] = {0, 0, static_cast<float>(s.width), static_cast<float>(s.height)};
  for (int k = 0; k < 4; ++k)
    EXPECT_NEAR(rect[k].get<float>(), whole[k], 0.5f) << "covers the whole screen: " << rect;
  // Drawn over every other canvas of the scene, and itself within the layout rules.
  test::LayoutRules rules;
  rules.pointerClasses = test::PointerClasses(game.World());
  for (const std::string& fault : test::LayoutFaults(*atSwitch, rules))
    if (fault.find("SceneLoading") != std::string::npos) ADD_FAILURE() << fault;

  game.Frame();
  const Json now = platform::DumpWorld(game.World());
  const Json* next = ObjectAt(now, "SceneLoading/Shown");
  ASSERT_NE(next, nullptr) << s.to << " has no loading indicator";
  EXPECT_FALSE(next->at("visible").get<bool>())
      << "the next scene starts with its indicator hidden";
}

INSTANTIATE_TEST_SUITE_P(EveryScene, LoadingIndicatorTest,
                         testing::Values(Switch{"Start", "Gatling", 1920, 1080},
                                         Switch{"Gatling", "Store", 1024, 768},
                                         Switch{"Store", "Gatling", 720, 1280},
                                         Switch{"Gatling", "Start", 2340, 1080}));

}  // namespace
}  // namespace barrage
