// The checks that stay on in every build: each misuse stops the program with one line that says
// what the caller forgot. This program is built like every other, with NDEBUG (but for the
// sanitizer build's Debug).
#include <gtest/gtest.h>

#include <coroutine>
#include <functional>
#include <string>
#include <vector>

#include "platform/core/Engine.h"
#include "platform/core/Sanitizers.h"
#include "platform/physics/PhysicsSystem.h"
#include "platform/text/GlyphAtlas.h"

namespace checks {

// A behaviour class that no registration list names.
class Unlisted : public platform::Component {};

// Two classes that both want the name "Twin".
class Twin : public platform::Component {};
class OtherTwin : public platform::Component {};

// Awaits something that is none of the routine waits.
platform::Routine WaitsForNothing() {
  co_await std::suspend_always{};
}

class Starter : public platform::Component {
 public:
  void Begin() { StartCoroutine(WaitsForNothing()); }
};

}  // namespace checks

namespace platform {
namespace {

// The sanitizer build is Debug; every other build of this program defines NDEBUG, so an assert
// passed off as a check would fail here.
#if !defined(NDEBUG) && !defined(BARRAGE_ADDRESS_SANITIZER)
#error "the checks are tested in the build everyone uses, which defines NDEBUG"
#endif

struct CheckCase {
  const char* misuse;
  std::function<void()> run;
  const char* message;  // a regular expression the one line must match
};

TEST(ChecksDeathTest, EveryMisuseStopsWithALineThatNamesIt) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  const std::vector<CheckCase> cases = {
      {"a component of a class never registered",
       [] {
         World world;
         world.CreateObject("o")->AddComponent<checks::Unlisted>();
       },
       "check failed: the component class 'checks::Unlisted' was never registered \\(list it in "
       "the engine's or the game's registration function\\)"},
      {"the description of a class never registered", [] { ClassRegistry::Of<checks::Unlisted>(); },
       "check failed: the component class 'checks::Unlisted' was never registered"},
      {"two classes under one name",
       [] {
         ClassRegistry::Register<checks::Twin>("Twin");
         ClassRegistry::Register<checks::OtherTwin>("Twin");
       },
       "check failed: two component classes are registered under the name 'Twin'"},
      {"one class under two names",
       [] {
         ClassRegistry::Register<checks::Twin>("Twin");
         ClassRegistry::Register<checks::Twin>("Twin2");
       },
       "check failed: the class 'Twin' is registered again as 'Twin2'"},
      {"a second World", [] { World first, second; },
       "check failed: only one World exists at a time"},
      {"game code without a World", [] { World::Current(); }, "check failed: no World exists"},
      {"an object as its own child",
       [] {
         World world;
         GameObject* o = world.CreateObject("Loop");
         o->SetParent(o);
       },
       "check failed: an object cannot become a child of itself or of its own children "
       "\\('Loop'\\)"},
      {"an object under its own child",
       [] {
         World world;
         GameObject* parent = world.CreateObject("Parent");
         GameObject* child = world.CreateObject("Child", parent);
         parent->SetParent(world.CreateObject("Grandchild", child));
       },
       "check failed: an object cannot become a child of itself or of its own children "
       "\\('Parent'\\)"},
      {"a layer out of range", [] { World().CreateObject("Deep")->SetLayer(32); },
       "check failed: layers are 0..31, not 32 \\('Deep'\\)"},
      {"a routine awaiting something else",
       [] {
         ClassRegistry::Register<checks::Starter>("Starter");
         World world;
         world.CreateObject("o")->AddComponent<checks::Starter>()->Begin();
       },
       "check failed: a routine of Starter suspended without a wait"},
      {"physics in a World made without systems",
       [] {
         World bare(std::vector<SystemEntry>{});
         PhysicsSystem::Current();
       },
       "check failed: the World has no physics system"},
      {"a glyph atlas page too small", [] { GlyphAtlas atlas(16); },
       "check failed: an atlas page must hold at least a few glyphs: 16 pixels square is below 64"},
  };
  for (const CheckCase& c : cases) EXPECT_DEATH(c.run(), c.message) << c.misuse;
}

TEST(ChecksTest, RegisteringAClassAgainUnderItsNameChangesNothing) {
  const ClassInfo& first = ClassRegistry::Register<checks::Starter>("Starter");
  EXPECT_EQ(&ClassRegistry::Register<checks::Starter>("Starter"), &first);
  EXPECT_EQ(ClassRegistry::Find("Starter"), &first);
  EXPECT_EQ(&ClassRegistry::Of<checks::Starter>(), &first);
}

}  // namespace
}  // namespace platform
