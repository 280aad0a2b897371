// The "0,0" number pattern of the counters and gold labels.
#include "weapons/NumberFormat.h"

namespace barrage {

std::string GroupedNumber(int32_t value) {
  const bool negative = value < 0;
  // Through 64 bits, so the lowest 32-bit value has a magnitude too.
  const int64_t magnitude = negative ? -static_cast<int64_t>(value) : value;
  std::string digits = std::to_string(magnitude);
  if (digits.size() < 2) digits.insert(0, 1, '0');
  std::string out;
  for (size_t i = 0; i < digits.size(); ++i) {
    if (i > 0 && (digits.size() - i) % 3 == 0) out += ',';
    out += digits[i];
  }
  return negative ? "-" + out : out;
}

std::string GoldText(int32_t gold) {
  return "$ " + GroupedNumber(gold);
}

}  // namespace barrage
