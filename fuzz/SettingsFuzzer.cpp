// The content loader on settings.json: the scene list, physics layers and service identifiers,
// read before everything else. The input is the whole file, in a folder of its own.
#include "FuzzSupport.h"
#include "platform/content/Content.h"
#include "platform/core/World.h"

namespace fuzzing {

void WriteSeeds(Seeds& seeds) {
  seeds.Add("settings.json", ReadFile(ContentRoot() + "/settings.json"));
}

}  // namespace fuzzing

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace fuzzing;
  ClearScratch();
  WriteScratchFile("settings.json", AsText(data, size));
  static platform::World* const world =
      new platform::World;  // one for every input: it is costly to make
  platform::Content content({Scratch()});
  const bool ok = content.Load(*world);
  Require(ok || !content.Error().empty(), "a load failed without saying why");
  return 0;
}
