// The content loader on a scene: the input is scenes/Fuzz.json laid over the built-in content,
// whose assets and templates are loaded once. Loading must end in success or one line of fault,
// never half a scene.
#include <memory>

#include "FuzzSupport.h"
#include "platform/content/Content.h"
#include "platform/core/World.h"

namespace fuzzing {

void WriteSeeds(Seeds& seeds) {
  for (const std::string& rel : ContentFiles("scenes"))
    seeds.Add(rel.substr(rel.rfind('/') + 1), ReadFile(ContentRoot() + "/" + rel));
}

namespace {

struct Loaded {
  platform::World world;
  platform::Content content{{ContentRoot(), Scratch()}};
  bool ok = content.Load(world);
};

}  // namespace
}  // namespace fuzzing

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace fuzzing;
  static Loaded* loaded = new Loaded;  // kept to the end: the templates outlive every input
  Require(loaded->ok, "the built-in content does not load");
  WriteScratchFile("scenes/Fuzz.json", AsText(data, size));
  // A fresh reader over the same folders: the library of templates stays loaded.
  platform::Content content({ContentRoot(), Scratch()});
  const bool ok = content.CheckScene(loaded->world, "Fuzz");
  Require(ok || !content.Error().empty(), "a scene failed without saying why");
  Require(loaded->world.Roots().empty(), "a checked scene was left in the world");
  return 0;
}
