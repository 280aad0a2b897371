// Every level of the content draws within the frame budget of a phone: at most 150 draw calls
// with the game scene around it, the level placed and a second of play (the screen included),
// the sun's shadow map counted too (switched on here whatever the scene says).
#include <gtest/gtest.h>

#include <iostream>

#include "platform/content/Content.h"
#include "platform/render/Light.h"
#include "platform/render/gl/FrameBuilder.h"
#include "support/GameScene.h"

namespace platform::gl {
namespace {

constexpr int kBudget = 150;

TEST(LevelBudget, EveryLevelDrawsInAtMostOneHundredFiftyCalls) {
  int levels = 0;
  for (int lv = 0;; ++lv) {
    barrage::test::GameScene game;
    if (!ResourceStore::Load("Models" + std::to_string(lv))) break;
    SCOPED_TRACE("Models" + std::to_string(lv));
    game.Prefs().Set("_lv", lv);
    game.Load("Gatling");
    game.RunUntil(1);
    for (GameObject* root : game.World().Roots())
      for (Light* light : root->GetComponentsInChildren<Light>())
        if (light->type == "Directional") light->shadows = true;
    FrameBuilder builder;
    RenderFrame frame;
    builder.Build(game.World(), 2208, 1242, frame);
    EXPECT_TRUE(frame.shadow.enabled) << "the level has no sun that casts shadows";
    EXPECT_LE(frame.stats.drawCalls, kBudget)
        << frame.meshBatches.size() << " mesh batches, " << frame.particleBatches.size()
        << " particle batches, " << frame.stats.shadowDrawCalls << " shadow map calls";
    std::cout << "Models" << lv << ": " << frame.stats.drawCalls << " draw calls, "
              << frame.stats.shadowDrawCalls << " of them for the shadow map ("
              << frame.stats.shadowInstances << " casters)\n";
    EXPECT_GT(frame.stats.instances, 0) << "the level shows nothing";
    ++levels;
  }
  EXPECT_GT(levels, 0) << "the content has no levels";
}

}  // namespace
}  // namespace platform::gl
