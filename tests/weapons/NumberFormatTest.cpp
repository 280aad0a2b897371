// The "0,0" pattern of the weapons' counters and gold labels.
#include <gtest/gtest.h>

#include <limits>

#include "weapons/NumberFormat.h"

namespace barrage {
namespace {

TEST(NumberFormatTest, GroupsThousandsAndKeepsAtLeastTwoDigits) {
  struct Case {
    int32_t value;
    const char* text;
  };
  // The sign stays outside the padding, so -7 becomes -07. The smallest int32_t is included
  // because its magnitude, 2,147,483,648, doesn't fit the type, and simply negating the value
  // before formatting would overflow.
  for (const Case& c :
       {Case{0, "00"}, Case{5, "05"}, Case{42, "42"}, Case{999, "999"}, Case{1000, "1,000"},
        Case{1234, "1,234"}, Case{9999, "9,999"}, Case{100000, "100,000"},
        Case{1234567, "1,234,567"}, Case{-7, "-07"}, Case{-1234, "-1,234"},
        Case{std::numeric_limits<int32_t>::min(), "-2,147,483,648"}}) {
    EXPECT_EQ(GroupedNumber(c.value), c.text) << c.value;
  }
  EXPECT_EQ(GoldText(5), "$ 05");
  EXPECT_EQ(GoldText(1234), "$ 1,234");
}

}  // namespace
}  // namespace barrage
