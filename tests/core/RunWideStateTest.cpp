// The game's run-wide state (every static field the classes register) between scenario tests: a
// game scene puts all of it back to its program-start values when it is made and when it goes,
// so no test sees what another left.
#include <gtest/gtest.h>

#include <string>

#include "platform/core/ClassInfo.h"
#include "platform/services/AppServices.h"
#include "support/GameScene.h"
#include "support/Reflection.h"

namespace barrage {
namespace {

// Every registered static field, as the dump writes it ("Class.field": value).
platform::Json AllStatics() {
  const testsupport::NoNames names;
  platform::Json out = platform::Json::object();
  for (const platform::ClassInfo* info : platform::ClassRegistry::All())
    for (const platform::StaticFieldInfo& s : info->statics)
      out[info->name + "." + s.name] = s.dump(names);
  return out;
}

TEST(RunWideStateTest, ALevelAndTheStoreInJapaneseLeaveNothingBehind) {
  const platform::Json atStart = AllStatics();
  {
    test::GameScene game;
    game.Load("Gatling");
    game.RunUntil(2);
    platform::SetLanguageOverride("Japanese");
    game.World().LoadSceneNow("Store");
    game.RunFrames(30);
    platform::SetLanguageOverride("");
    const platform::Json during = AllStatics();
    for (const char* changed :
         {"FinishPlane.isRuning", "StoreScr.isOnGameInit", "StoreScr.translationStrs",
          "StoreScr.DisplayWeaponNames", "AdsScr.isOnGameInit"})
      EXPECT_NE(during[changed], atStart[changed]) << changed << " is changed by the run";
  }
  EXPECT_EQ(AllStatics(), atStart);
}

}  // namespace
}  // namespace barrage
