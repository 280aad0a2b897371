// The saved-progress log as it is read back: any bytes replay to the entries that can be
// trusted, each dropped stretch is described, and the clean image written in their place
// replays to exactly those entries.
#include <string>

#include "FuzzSupport.h"
#include "SaveLogSeeds.h"
#include "platform/storage/KvLog.h"

namespace fuzzing {

void WriteSeeds(Seeds& seeds) {
  AddSaveLogSeeds(seeds);
}

}  // namespace fuzzing

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace fuzzing;
  using namespace platform::kvlog;
  const std::string_view bytes = AsText(data, size);
  const Replay replay = ReplayLog(bytes);
  size_t dropped = 0;
  for (const Problem& p : replay.problems) {
    Require(p.offset + p.length <= size, "a problem lies outside the file");
    Require(!Describe(p, size).empty(), "a problem is not described");
    dropped += p.length;
  }
  Require(dropped <= size, "more dropped than the file holds");
  Require(replay.recordsApplied * RecordSize(0) <= size,
          "more records applied than fit in the file");

  const std::string image = EncodeImage(replay.entries);
  const Replay again = ReplayLog(image);
  Require(again.problems.empty(), "a clean image reads back with problems");
  Require(again.entries == replay.entries, "a clean image reads back other entries");
  return 0;
}
