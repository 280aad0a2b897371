// The content loader on the asset tables (sounds, clips, controllers, materials, fonts,
// languages: every folder an engine or game part registers a loader for). The input is
// "FOLDER\nJSON"; a first line that names no such folder picks one from the input's bytes.
#include <algorithm>
#include <string>

#include "FuzzSupport.h"
#include "platform/content/AssetLoaders.h"
#include "platform/content/Content.h"
#include "platform/core/World.h"

namespace fuzzing {
namespace {

std::vector<std::string> Folders() {
  std::vector<std::string> out;
  for (const auto& [folder, loader] : platform::AssetLoaderTable()) out.push_back(folder);
  return out;
}

}  // namespace

void WriteSeeds(Seeds& seeds) {
  for (const std::string& folder : Folders())
    for (const std::string& rel : ContentFiles(folder)) {
      const std::string name = rel.substr(folder.size() + 1);
      seeds.Add(folder + "-" + name, folder + "\n" + ReadFile(ContentRoot() + "/" + rel));
    }
}

}  // namespace fuzzing

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace fuzzing;
  static const std::vector<std::string> folders = Folders();
  const std::string_view input = AsText(data, size);
  const size_t line = input.find('\n');
  std::string folder(input.substr(0, line == std::string_view::npos ? 0 : line));
  std::string_view body = line == std::string_view::npos ? input : input.substr(line + 1);
  if (std::find(folders.begin(), folders.end(), folder) == folders.end()) {
    folder = folders[size == 0 ? 0 : data[0] % folders.size()];
    body = input;
  }
  ClearScratch();
  WriteScratchFile(folder + "/Fuzz.json", body);
  static platform::World* const world =
      new platform::World;  // one for every input: it is costly to make
  platform::Content content({Scratch()});
  const bool ok = content.Load(*world);
  Require(ok || !content.Error().empty(), "a load failed without saying why");
  return 0;
}
