// The strtod path of FromChars keeps std::from_chars' rules: the same value, the same end and
// the same error for every input in the table, and the same value left alone on an error.
#include "platform/core/FromChars.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>

namespace platform {
namespace {

// The standard library is the reference here: each text goes through both std::from_chars and
// FromCharsByStrtod, and error, end and value are compared. The table therefore holds inputs only,
// and a new case needs no expected result beside it.
TEST(FromChars, TheStrtodPathFollowsFromCharsRules) {
  const char* cases[] = {"0",
                         "-0",
                         "1",
                         "12.5",
                         "-3.25e2",
                         ".5",
                         "5.",
                         "-.5e-3",
                         "1e",
                         "1e+",
                         "1e+5x",
                         "2.5E-3",
                         "1.7976931348623157e308",
                         "1e309",
                         "-1e309",
                         "4.9e-324",
                         "1e-400",
                         "1e-310",
                         "0.1",
                         "123456789012345678901234567890",
                         "inf",
                         "-INF",
                         "Infinity",
                         "infinit",
                         "nan",
                         "NaN(123)",
                         "nan(",
                         "nanx",
                         "+1",
                         " 1",
                         "",
                         "-",
                         ".",
                         "e5",
                         "0x1p3",
                         "1,5",
                         "--1",
                         "3.14159265358979323846264338327950288",
                         "7 8",
                         "1.5.5"};
  for (const char* text : cases) {
    SCOPED_TRACE(std::string("'") + text + "'");
    const char* last = text + std::strlen(text);
    // Both outputs start at -42 so that a stray write shows. For "+1" std::from_chars reports an
    // error and leaves its value alone, so a 0 or a 1 stored by the other path would fail the
    // comparison below.
    double expected = -42, ours = -42;
    const auto e = std::from_chars(text, last, expected);
    const auto o = FromCharsByStrtod(text, last, ours);
    EXPECT_EQ(o.ec, e.ec);
    // The end matters as much as the value: "1e+" stops after 1 character because an exponent
    // without digits is not taken, and "0x1p3" stops after the 0, where plain strtod would read 8.
    EXPECT_EQ(o.ptr - text, e.ptr - text);
    if (std::isnan(expected)) {
      EXPECT_TRUE(std::isnan(ours));
    } else {
      // Comparing bytes tells -0 from 0, which == would call equal.
      EXPECT_EQ(std::memcmp(&ours, &expected, sizeof ours), 0) << ours << " vs " << expected;
    }
  }
}

}  // namespace
}  // namespace platform
