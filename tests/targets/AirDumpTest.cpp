// The air enemies' fields as the dump and content see them: every field of their data models in
// declaration order, run-time state included, with the defaults the scenes may override.
#include <gtest/gtest.h>

#include "support/Reflection.h"
#include "targets/Helicopters.h"
#include "targets/InsSpaceShips.h"
#include "targets/InsSpaceShipsEnable.h"
#include "targets/SpaceShips.h"
#include "targets/Ufo_1sExe.h"
#include "targets/rocket.h"
#include "targets/ufo_1.h"

namespace barrage {
namespace {

using platform::ClassInfo;
using platform::ClassRegistry;
using platform::Json;

// Whole lists are compared, so adding, removing, renaming or moving a registered field fails here
// until the list is changed to match.
TEST(AirDumpFields, EveryFieldInDeclarationOrder) {
  struct Case {
    const ClassInfo* info;
    std::vector<std::string> fields;
  };
  const Case cases[] = {
      {&ClassRegistry::Of<Helicopters>(),
       {"DrumsBo", "rayT", "missilePos", "NuclearObj", "interval", "layerMask", "hit", "playerT"}},
      {&ClassRegistry::Of<rocket>(), {"explosionEff"}},
      {&ClassRegistry::Of<SpaceShips>(), {"PlayerT", "next", "laserG", "laserPosTs"}},
      {&ClassRegistry::Of<InsSpaceShips>(), {"SpaceShipGs", "SpaceShipPar", "ins"}},
      {&ClassRegistry::Of<InsSpaceShipsEnable>(), {"InsSpaceShipsG"}},
      {&ClassRegistry::Of<ufo_1>(), {"LightbeamG", "hit"}},
      {&ClassRegistry::Of<Ufo_1sExe>(), {"Ufo_1sT"}},
  };
  for (const Case& c : cases) {
    // All the classes share one EXPECT, so the trace tells which one failed; the loop then carries
    // on with the rest.
    SCOPED_TRACE(c.info->name);
    EXPECT_EQ(testsupport::FieldNames(*c.info), c.fields);
  }
}

// Each value is read from a component newly made by the class's create function, so no scene data
// has touched it.
TEST(AirDumpFields, ValuesWhenTheComponentIsConstructed) {
  // The dump context used here writes null for every object reference, so the null gameObject does
  // not by itself show that the field is unset.
  const Json emptyHit = {
      {"point", {0, 0, 0}}, {"normal", {0, 0, 0}}, {"distance", 0.0}, {"gameObject", nullptr}};
  // A wrong value lets later rows run, but a field name that is not found ends the check at that
  // row.
  testsupport::ExpectStartValues({
      {&ClassRegistry::Of<Helicopters>(), "DrumsBo", false},
      {&ClassRegistry::Of<Helicopters>(), "interval", 5},
      {&ClassRegistry::Of<Helicopters>(), "layerMask", 0},
      {&ClassRegistry::Of<Helicopters>(), "hit", emptyHit},
      {&ClassRegistry::Of<SpaceShips>(), "next", 0.0},
      {&ClassRegistry::Of<InsSpaceShips>(), "ins", 3.0},
      {&ClassRegistry::Of<ufo_1>(), "hit", emptyHit},
  });
}

}  // namespace
}  // namespace barrage
