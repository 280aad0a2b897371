// The game controller's start beyond the weapon and the music: the panel that covers the screen
// while the scene starts, and the screen kept from sleeping.
#include <gtest/gtest.h>

#include "core/Main_Camera.h"
#include "platform/services/AppServices.h"
#include "support/GameScene.h"

namespace barrage {
namespace {

using platform::GameObject;
using platform::Handle;
using platform::Screen;
using test::GameScene;

TEST(ControllerStart, CoversTheScreenForTwoSecondsAndKeepsItAwake) {
  GameScene game;
  Screen::SetSleepTimeout(Screen::SystemSetting);
  game.Load();
  EXPECT_EQ(Screen::sleepTimeout(), Screen::SystemSetting) << "not yet: the controller starts";
  game.RunUntil(0.0);
  EXPECT_EQ(Screen::sleepTimeout(), Screen::NeverSleep);

  const Handle<GameObject> panel = game.Find("Canvas/BackPanel");
  ASSERT_TRUE(panel);
  game.RunUntil(1.99);
  EXPECT_TRUE(panel);
  game.RunUntil(2.0);
  EXPECT_FALSE(panel) << "removed 2 seconds after the start";
  Screen::SetSleepTimeout(Screen::SystemSetting);
}

}  // namespace
}  // namespace barrage
