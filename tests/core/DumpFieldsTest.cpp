// The dump shows every field of the game's data models under its code name, run-time state
// included, and every static field; a field left out of a class's description vanishes from the
// dump and from content. Tuning values start at the defaults the scenes may override.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/Main_Camera.h"
#include "level/FinishPlane.h"
#include "level/ResultUI.h"
#include "platform/core/ClassInfo.h"
#include "services/GameCenterManager.h"
#include "support/Reflection.h"
#include "targets/AIs.h"
#include "targets/AIsChildColl.h"
#include "targets/Drums.h"
#include "targets/WoodenBox.h"

namespace barrage {
namespace {

using platform::ClassInfo;
using platform::ClassRegistry;
using platform::Json;

using testsupport::FieldNames;
using testsupport::NoNames;

// Lists the class's registered static fields in registration order, the counterpart of FieldNames.
// The order is part of the result, because the caller compares whole vectors.
std::vector<std::string> StaticNames(const ClassInfo& info) {
  std::vector<std::string> out;
  for (const auto& s : info.statics) out.push_back(s.name);
  return out;
}

// Each comparison takes the complete vector, so a missing, extra, renamed or reordered field fails
// here. Whoever adds or moves a member in one of these classes has to change its row to match.
TEST(DumpFields, EveryFieldOfTheDataModelsUnderItsCodeNameInDeclarationOrder) {
  struct Case {
    const ClassInfo* info;
    std::vector<std::string> fields;
    std::vector<std::string> statics;
  };
  // A row holds the class, its instance fields and its static fields. An empty last list is a
  // check too: a static field registered on WoodenBox, for instance, fails until it is listed
  // here.
  const Case cases[] = {
      {&ClassRegistry::Of<Main_Camera>(),
       {"BarrelG",
        "booldBarT",
        "WeaponsUIShowPosT",
        "WeaponSelectContentT",
        "LaserFireButIma",
        "DistortionPar",
        "draPanl",
        "finPlane",
        "backPanel",
        "buffHitAudClip",
        "Impacts",
        "layerMask",
        "CanvasT",
        "AddGoldsTextPre",
        "AddbulletFirePre",
        "LaserSpotT",
        "nextHole",
        "hitT",
        "cloneT",
        "hit",
        "tmpWeaInx",
        "WeaponGs",
        "usingWeaponG",
        "hitMarker"},
       {"Gold", "mCameraScr", "KeyWeaponNames"}},
      {&ClassRegistry::Of<FinishPlane>(),
       {"CanvaR", "ResultUIR", "Text_Countdown", "Text_Lv", "fpController", "ResultUIClone", "lv",
        "ResourcesLength", "Minute", "Second", "ModClone", "ModelsDynamicObjectsT", "isNuclearBomb",
        "DirLig", "lossCause", "goldEarned"},
       {"isRuning", "OpenStorePageInx"}},
      {&ClassRegistry::Of<ResultUI>(),
       {"LevelText", "rateG", "objs", "reasonText", "reasonTexts", "timeLeftText", "goldEarnedText",
        "captionTexts"},
       {}},
      {&ClassRegistry::Of<GameCenterManager>(), {"msgTextT", "LeaderboardUIT", "leaderboardG"}, {}},
      {&ClassRegistry::Of<WoodenBox>(), {"brokenBox", "GoldG", "bulletFireG", "life", "clone"}, {}},
      {&ClassRegistry::Of<Drums>(), {"isExplosioned", "life", "explosionEff"}, {}},
      {&ClassRegistry::Of<AIs>(),
       {"life", "explosionEff", "SpaceShipParG", "Self_lumMat", "DieRenGs", "isDie", "startLife",
        "booldBarT", "barRecT"},
       {}},
      {&ClassRegistry::Of<AIsChildColl>(), {"aisScr"}, {}},
  };
  // The checks are EXPECT, not ASSERT, so one class that differs doesn't hide the others, and the
  // trace names the class at fault.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.info->name);
    EXPECT_EQ(FieldNames(*c.info), c.fields);
    EXPECT_EQ(StaticNames(*c.info), c.statics);
  }
}

// Other tests lean on these numbers. The lives 5, 10 and 100 are what ShotTest's damage table
// subtracts from, such as 5 - 3 for a wooden box, and 5 minutes 0 seconds agrees with the
// countdown in SavedProgressTest, which reads 04' 59 one second after the start. A changed default
// has to be followed there as well.
TEST(DumpFields, ValuesWhenTheComponentIsConstructed) {
  testsupport::ExpectStartValues({
      {&ClassRegistry::Of<Main_Camera>(), "nextHole", 0.0},
      {&ClassRegistry::Of<Main_Camera>(), "tmpWeaInx", 0},
      {&ClassRegistry::Of<FinishPlane>(), "Minute", 5},
      {&ClassRegistry::Of<FinishPlane>(), "Second", 0},
      {&ClassRegistry::Of<FinishPlane>(), "lv", 0},
      {&ClassRegistry::Of<FinishPlane>(), "isNuclearBomb", false},
      {&ClassRegistry::Of<WoodenBox>(), "life", 5},
      {&ClassRegistry::Of<Drums>(), "life", 10},
      {&ClassRegistry::Of<Drums>(), "isExplosioned", false},
      {&ClassRegistry::Of<AIs>(), "life", 100},
      {&ClassRegistry::Of<AIs>(), "isDie", false},
      {&ClassRegistry::Of<AIs>(), "startLife", 0.0},
  });
}

}  // namespace
}  // namespace barrage
