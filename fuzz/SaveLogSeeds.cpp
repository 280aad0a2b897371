// The seeds: a played log, a rewritten image, a torn tail, flipped bytes, a bad header, an
// empty file and a run of records without their marker.
#include "SaveLogSeeds.h"

#include <string>

#include "platform/storage/KvLog.h"

namespace fuzzing {

void AddSaveLogSeeds(Seeds& seeds) {
  using namespace platform::kvlog;
  std::string played(kHeader);
  AppendRecord(played, Op::Set, "_Gold", 100);
  AppendRecord(played, Op::Set, "_WeaponsInx", 1);
  AppendRecord(played, Op::Set, "_bulletCount", 9950);
  AppendRecord(played, Op::Set, "_Gold", 1050);
  AppendRecord(played, Op::Set, "_lv", 1);
  AppendRecord(played, Op::Set, ".800 Shotgun_isBuy", 1);
  AppendRecord(played, Op::Delete, "_bulletFireAttCount", 0);
  AppendRecord(played, Op::Set, "_Gold", -5);
  seeds.Add("played", played);
  seeds.Add("image", EncodeImage({{"_Gold", 20000000}, {"_Guide", 1}, {"_lv", 7}}));
  seeds.Add("torn-tail", played.substr(0, played.size() - 3));
  std::string flipped = played;
  flipped[kHeader.size() + 9] ^= 0x40;
  flipped[flipped.size() - 20] ^= 0x01;
  seeds.Add("flipped", flipped);
  seeds.Add("bad-header", "BRGKV00\n" + played.substr(kHeader.size()));
  seeds.Add("empty", "");
  seeds.Add("header-only", std::string(kHeader));
  std::string unmarked = played;
  for (size_t i = kHeader.size(); i + 1 < unmarked.size(); ++i)
    if (unmarked[i] == '\xB5' && unmarked[i + 1] == 'K') unmarked[i] = 'x';
  seeds.Add("unmarked", unmarked);
}

}  // namespace fuzzing
