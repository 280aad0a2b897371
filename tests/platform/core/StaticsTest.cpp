// Static fields of registered classes: each registration records the field's value at that moment
// (program start, for the engine's and the game's lists), and one call puts every one back.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/core/ClassInfo.h"
#include "support/Reflection.h"

namespace statics {

class Tally : public platform::Component {
 public:
  static inline int count = 3;
  static inline std::vector<std::string> names = {"first"};
  static inline const std::string kind = "tally";
  static void Describe(platform::ClassBuilder<Tally>& c) {
    c.Static("count", &Tally::count).Static("names", &Tally::names).Static("kind", &Tally::kind);
  }
};

}  // namespace statics

namespace platform {
namespace {

using statics::Tally;

TEST(StaticsTest, OneCallPutsEveryRegisteredStaticBackToItsValueAtRegistration) {
  ClassRegistry::Register<Tally>("Tally");
  Tally::count = 40;
  Tally::names.push_back("second");
  ClassRegistry::ResetStatics();
  EXPECT_EQ(Tally::count, 3);
  EXPECT_EQ(Tally::names, std::vector<std::string>{"first"});
  EXPECT_EQ(Tally::kind, "tally") << "a constant is written to the dump and left alone";
}

TEST(StaticsTest, TheDumpNamesThemAfterTheClass) {
  const ClassInfo& info = ClassRegistry::Register<Tally>("Tally");
  const testsupport::NoNames names;
  std::vector<std::string> seen;
  for (const StaticFieldInfo& s : info.statics) seen.push_back(s.name + "=" + s.dump(names).dump());
  EXPECT_EQ(seen, (std::vector<std::string>{"count=3", "names=[\"first\"]", "kind=\"tally\""}));
}

}  // namespace
}  // namespace platform
