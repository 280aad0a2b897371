// Every level of the content draws within the frame budget of a phone: at most 150 draw calls
// with the game scene around it, the level placed and a second of play (the screen included).
#include <gtest/gtest.h>

#include "platform/content/Content.h"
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
    FrameBuilder builder;
    RenderFrame frame;
    builder.Build(game.World(), 2208, 1242, frame);
    EXPECT_LE(frame.stats.drawCalls, kBudget) << frame.meshBatches.size() << " mesh batches, "
                                              << frame.particleBatches.size() << " particle batches";
    EXPECT_GT(frame.stats.instances, 0) << "the level shows nothing";
    ++levels;
  }
  EXPECT_GT(levels, 0) << "the content has no levels";
}

}  // namespace
}  // namespace platform::gl
