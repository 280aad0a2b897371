// The weapons' and pickups' classes in the dump: every field of their data models under its code
// name, in declaration order, run-time state included, and the values they start with.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/core/ClassInfo.h"
#include "support/Reflection.h"
#include "weapons/DisplayGuns.h"
#include "weapons/GatlinBarrel.h"
#include "weapons/LaserBarrel.h"
#include "weapons/LaserBoxCollider.h"
#include "weapons/ShotBarrel.h"
#include "weapons/bulletFireScr.h"
#include "weapons/dollarScr.h"

namespace barrage {
namespace {

using platform::ClassInfo;
using platform::ClassRegistry;
using platform::Json;

using testsupport::FieldNames;
using testsupport::NoNames;

// Pins the dump's layout for each class. Adding, removing, renaming or moving a field in one of
// these classes means changing its list here as well.
TEST(WeaponDump, EveryFieldOfTheDataModelsUnderItsCodeNameInDeclarationOrder) {
  struct Case {
    const ClassInfo* info;
    std::vector<std::string> fields;
  };
  // The lists include fields that change during play, such as bulletCount and isNextFireReady,
  // next to the clips and objects. An empty list states that the class has no fields in the dump,
  // so a first field added there fails the test too.
  const Case cases[] = {
      {&ClassRegistry::Of<GatlinBarrel>(),
       {"bulletG",      "bulletG1",        "FlameG",        "firePos",
        "UIShowT",      "BuyingBulletUIT", "FireingAni",    "idleAni",
        "ReadyAniClip", "isFireAttribute", "bulletCount",   "bulletFireAttCount",
        "bulletForce",  "power",           "ImpactEffInx",  "rotateSpeed",
        "bulletTypeG",  "UIShowCloneT",    "bulletText",    "bulletFireText",
        "mCameraScr",   "fPlayer",         "CrosshairsAni", "LightsourceLig",
        "ShootClips"}},
      {&ClassRegistry::Of<ShotBarrel>(),
       {"FlameG", "firePos", "UIShowT", "BuyingBulletUIT", "FireAni", "idleAni", "ReloadAudClip",
        "NoBulletAudClip", "ReadyAniClip", "FireAniClip", "ReloadAniClip", "isNextFireReady",
        "bulletCount", "UIShowCloneT", "bulletText", "mCameraScr", "fPlayer", "CrosshairsAni"}},
      {&ClassRegistry::Of<LaserBarrel>(),
       {"ShootingEffectG", "LaserSpotT", "BoxColliderT", "UIShowT", "LaserFireEndAni", "idleAni",
        "laserAniClip", "ReadyAniClip", "UIShowCloneT", "GoldShowText", "mCameraScr", "fPlayer",
        "isFireing"}},
      {&ClassRegistry::Of<LaserBoxCollider>(), {}},
      {&ClassRegistry::Of<dollarScr>(), {"isLanded"}},
      {&ClassRegistry::Of<bulletFireScr>(), {"isLanded", "mCameraT"}},
      {&ClassRegistry::Of<DisplayGuns>(), {}},
  };
  for (const Case& c : cases) {
    // Puts the class name into the failure message, since the comparison is the same line for all
    // cases.
    SCOPED_TRACE(c.info->name);
    // Comparing whole vectors checks count, spelling and order together: two swapped names fail
    // just as a lost one does.
    EXPECT_EQ(FieldNames(*c.info), c.fields);
  }
}

// These are the values before a scene has started the component. The shotgun holds 0 shells here,
// while a fresh installation shows 100 once its scene runs, and it begins not ready, which fits
// presses being dropped during the draw.
TEST(WeaponDump, ValuesWhenTheComponentIsConstructed) {
  // Each row gives a class, a field by its code name and the expected value, so renaming a field
  // means changing its row here as well as the list above.
  testsupport::ExpectStartValues({
      {&ClassRegistry::Of<GatlinBarrel>(), "isFireAttribute", false},
      {&ClassRegistry::Of<GatlinBarrel>(), "bulletCount", 9999},
      {&ClassRegistry::Of<GatlinBarrel>(), "bulletFireAttCount", 0},
      {&ClassRegistry::Of<GatlinBarrel>(), "bulletForce", 600},
      {&ClassRegistry::Of<GatlinBarrel>(), "power", 1},
      {&ClassRegistry::Of<GatlinBarrel>(), "ImpactEffInx", 0},
      {&ClassRegistry::Of<GatlinBarrel>(), "rotateSpeed", 0.0},
      {&ClassRegistry::Of<ShotBarrel>(), "isNextFireReady", false},
      {&ClassRegistry::Of<ShotBarrel>(), "bulletCount", 0},
      {&ClassRegistry::Of<LaserBarrel>(), "isFireing", true},
      {&ClassRegistry::Of<dollarScr>(), "isLanded", false},
      {&ClassRegistry::Of<bulletFireScr>(), "isLanded", false},
  });
}

}  // namespace
}  // namespace barrage
