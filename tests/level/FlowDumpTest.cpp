// The level-flow classes as the dump names them: every field of their data models under its code
// name, in declaration order, and the tutorial's static flag.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "level/ComBoScript.h"
#include "level/Guides.h"
#include "platform/core/ClassInfo.h"
#include "support/Reflection.h"

namespace barrage {
namespace {

TEST(FlowDumpTest, FieldsInDeclarationOrder) {
  struct Case {
    const char* type;
    std::vector<std::string> fields;
  };
  const Case cases[] = {
      {"ResultUI",
       {"LevelText", "rateG", "objs", "reasonText", "reasonTexts", "timeLeftText", "goldEarnedText",
        "captionTexts"}},
      {"StartGame", {"scrBar"}},
      {"Loading", {}},
      {"msgText", {"backText", "showText"}},
      {"ComBoScript", {"dh"}},
      {"Guides", {"GuidesG", "GuideTextG", "guides", "_Guides"}},
      {"Guide", {"selfG", "nextG", "_guides"}},
      {"GuideText", {"OpenSans_Bold"}},
      {"GameCenterManager", {"msgTextT", "LeaderboardUIT", "leaderboardG"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type);
    const platform::ClassInfo* info = platform::ClassRegistry::Find(c.type);
    ASSERT_NE(info, nullptr) << "registered under the name content uses";
    EXPECT_EQ(testsupport::FieldNames(*info), c.fields);
  }
  const platform::ClassInfo* guides = platform::ClassRegistry::Find("Guides");
  ASSERT_EQ(guides->statics.size(), 1u);
  EXPECT_EQ(guides->statics[0].name, "isOnGameInit");
  EXPECT_TRUE(Guides::isOnGameInit) << "true at program start";
  EXPECT_EQ(ComBoScript().dh, 4.0f);
}

}  // namespace
}  // namespace barrage
