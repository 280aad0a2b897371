// The content loader on templates and levels. An input is one or more files separated by NUL
// bytes, each "PATH\nJSON" with PATH templates/NAME.json or resources/NAME.json (a part without
// such a first line is templates/PartK.json), so templates may place each other. The built-in
// assets are loaded once; each input loads its files alone, in a fresh world.
#include <nlohmann/json.hpp>

#include <cctype>
#include <map>
#include <set>
#include <string>

#include "FuzzSupport.h"
#include "platform/content/Content.h"
#include "platform/core/World.h"

namespace fuzzing {
namespace {

// Every template name that `j` places, at any depth.
void CollectPlacements(const nlohmann::json& j, std::set<std::string>& out) {
  if (j.is_object()) {
    if (const auto it = j.find("template"); it != j.end() && it->is_string())
      out.insert(it->get<std::string>());
    for (const auto& [key, value] : j.items()) CollectPlacements(value, out);
  } else if (j.is_array()) {
    for (const auto& value : j) CollectPlacements(value, out);
  }
}

// A built-in file with every template it places, directly or through others.
std::string WithItsTemplates(const std::string& rel) {
  std::string input;
  std::set<std::string> done;
  std::vector<std::string> todo = {rel};
  while (!todo.empty()) {
    const std::string next = todo.back();
    todo.pop_back();
    if (!done.insert(next).second) continue;
    const std::string text = ReadFile(ContentRoot() + "/" + next);
    if (text.empty()) continue;
    if (!input.empty()) input += '\0';
    input += next + "\n" + text;
    std::set<std::string> placed;
    CollectPlacements(nlohmann::json::parse(text, nullptr, false), placed);
    for (const std::string& name : placed) todo.push_back("templates/" + name + ".json");
  }
  return input;
}

struct Part {
  std::string path;
  std::string_view text;
};

// templates/NAME.json or resources/NAME.json, NAME of 1 to 40 letters, digits or '_'.
bool IsContentPath(std::string_view path) {
  for (const std::string_view folder : {"templates/", "resources/"}) {
    if (path.substr(0, folder.size()) != folder || path.size() < folder.size() + 6) continue;
    const std::string_view name = path.substr(folder.size(), path.size() - folder.size() - 5);
    if (path.substr(path.size() - 5) != ".json" || name.size() > 40) return false;
    for (const char c : name)
      if (!std::isalnum(static_cast<unsigned char>(c)) && c != '_') return false;
    return true;
  }
  return false;
}

std::vector<Part> Split(std::string_view input) {
  std::vector<Part> parts;
  while (true) {
    const size_t end = input.find('\0');
    const std::string_view part = input.substr(0, end);
    const size_t line = part.find('\n');
    const std::string_view first = part.substr(0, line == std::string_view::npos ? 0 : line);
    if (line != std::string_view::npos && IsContentPath(first))
      parts.push_back({std::string(first), part.substr(line + 1)});
    else
      parts.push_back({"templates/Part" + std::to_string(parts.size()) + ".json", part});
    if (end == std::string_view::npos) return parts;
    input.remove_prefix(end + 1);
  }
}

// Stem of a content path: "resources/Models3.json" -> "Models3".
std::string NameOf(const std::string& path) {
  const size_t slash = path.find('/');
  return path.substr(slash + 1, path.size() - slash - 1 - 5);
}

}  // namespace

void WriteSeeds(Seeds& seeds) {
  for (const char* folder : {"templates", "resources"})
    for (const std::string& rel : ContentFiles(folder))
      seeds.Add(std::string(folder) + "-" + NameOf(rel), WithItsTemplates(rel));
}

}  // namespace fuzzing

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace fuzzing;
  static const bool assetsLoaded = [] {
    platform::World world;
    platform::Content builtIn({ContentRoot()});
    return builtIn.Load(world);
  }();
  Require(assetsLoaded, "the built-in content does not load");
  ClearScratch();
  std::map<std::string, std::string_view> files;  // a later part of the same path wins
  for (const Part& p : Split(AsText(data, size))) files[p.path] = p.text;
  for (const auto& [path, text] : files) WriteScratchFile(path, text);

  platform::World world;
  platform::Content content({Scratch()});
  if (!content.Load(world)) {
    Require(!content.Error().empty(), "a load failed without saying why");
    return 0;
  }
  for (const auto& [path, text] : files) {
    Require(platform::ResourceStore::FindTemplate(NameOf(path)) != nullptr,
            "a loaded template is missing");
    if (path.rfind("resources/", 0) == 0)
      Require(platform::ResourceStore::Load(NameOf(path)) != nullptr, "a loaded level is missing");
  }
  return 0;
}
