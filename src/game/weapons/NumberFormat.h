// Counters and gold as the game shows them: digit groups of three separated by ",", at least two
// digits (5 -> "05", 1234 -> "1,234", -7 -> "-07"); gold with "$ " in front.
#pragma once

#include <cstdint>
#include <string>

namespace barrage {

std::string GroupedNumber(int32_t value);
// "$ " followed by the grouped number.
std::string GoldText(int32_t gold);

}  // namespace barrage
