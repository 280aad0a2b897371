// The game's content: settings, asset folders, templates, the resource store and scenes.
//
// Content lives in folders of JSON files. The built-in folder comes first; each --content DIR
// is laid over it in order: a file at the same relative path replaces the earlier one, a new file
// adds to it. Everything but scenes loads at start-up (Load); a scene is read when it is loaded.
// Any fault stops the load with one line naming the file, the JSON path and what is wrong.
//
// Layout of a folder:
//   settings.json          scene list, physics layers, service identifiers ...
//   <asset folder>/*.json  sounds, clips, materials ... (see AssetLoaders.h)
//   templates/*.json       {"object": OBJECT}: templates that content refers to by name
//   resources/*.json       {"object": OBJECT}: the resource store (loaded and counted by name)
//   scenes/*.json          {"objects": [OBJECT, ...]}
//
// An OBJECT is {"name", "tag", "layer", "active", "position", "rotation", "scale", "components",
// "children"}, or {"template": NAME, ...} with the same settings but no components or children:
// a copy of that template, named and placed by the settings given, the others taken from the
// template's root. References in the file may point into such a copy by its path.
#pragma once

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/FieldCodec.h"
#include "platform/core/World.h"

namespace platform {

class Content {
 public:
  // `roots`: the built-in folder first, then the overlays.
  explicit Content(std::vector<std::string> roots) : roots_(std::move(roots)) {}

  // Loads settings, assets, templates and the resource store into `world`. On a fault returns
  // false and Error() holds the one-line report.
  bool Load(World& world);
  const std::string& Error() const { return error_; }

  // Builds the scene `name` into `world` (used as the World's scene loader).
  bool LoadScene(World& world, const std::string& name);
  // Builds the scene `name` without running any of its components, then clears the scene again:
  // start-up finds a broken scene before the player walks into it.
  bool CheckScene(World& world, const std::string& name);
  const Json& Settings() const { return settings_; }
  std::vector<std::string> SceneNames() const;

  // The folder the built-in content is found in: beside the binary, one folder up, or in the
  // installed game's PREFIX/share/barrage, else the source tree.
  static std::string DefaultRoot(const char* argv0);
  // The game's font folder: "fonts" beside the program or in the installed game's share folder
  // (as for DefaultRoot), else the one this build wrote.
  static std::string DefaultFontDir();

  // The file a relative path resolves to after overlays, or nullopt.
  std::optional<std::string> Resolve(const std::string& relative) const;
  // Relative paths of every .json file under `folder` after overlays, sorted.
  std::vector<std::string> List(const std::string& folder) const;

 private:
  bool ReadJson(const std::string& relative, Json& out);
  bool LoadSettings(World& world);
  bool BuildScene(World& world, const std::string& name, bool awaken);
  bool LoadTemplates(World& world);
  bool Fail(const std::string& message);

  std::vector<std::string> roots_;
  std::string error_;
  Json settings_ = Json::object();
};

// Objects one load may build: the template library, or one scene with the copies it places.
// The game's own content builds fewer than a thousand; templates placing each other many times
// over multiply, and stop here with a fault instead of filling the memory.
inline constexpr size_t kMaxObjectsPerLoad = 100000;
// How deep templates may place copies of each other (the game's own content: 1).
inline constexpr size_t kMaxTemplateNesting = 32;

// Builds object trees from content JSON. References between the file's objects are resolved
// after the whole file is built, so they may point forwards.
class ObjectBuilder {
 public:
  // `budget`: the objects the load may still build, shared by the builders of one load (each
  // builder counts on its own when none is given).
  ObjectBuilder(World& world, LoadContext& ctx, bool templates, size_t* budget = nullptr)
      : world_(world), ctx_(ctx), templates_(templates), budget_(budget ? budget : &ownBudget_) {}

  // Builds one OBJECT (with children) under `parent`; nullptr after ctx.Fail.
  GameObject* Build(const Json& j, GameObject* parent);
  // Resolves the pending references of ctx against `roots` (and the template library).
  bool ResolveReferences(const std::vector<GameObject*>& roots);
  // A template by name, complete (its own placed copies filled in, its references resolved);
  // nullptr after failing `at`.
  using TemplateSource = std::function<const GameObject*(const std::string& name, LoadContext& at)>;
  // Fills in the placed template copies of ctx; call before ResolveReferences, so references
  // may point into the copies.
  bool FillPlacements(const TemplateSource& complete);

 private:
  bool BuildComponents(const Json& list, GameObject* o);
  bool BuildComponent(const Json& j, GameObject* o);
  // Takes `count` objects from the budget; false after failing `at` when it does not hold them.
  bool Spend(size_t count, const std::string& placing, LoadContext& at);

  World& world_;
  LoadContext& ctx_;
  bool templates_;
  size_t ownBudget_ = kMaxObjectsPerLoad;
  size_t* budget_;
};

// The resource store of the game: templates by name, and their count.
class ResourceStore {
 public:
  static GameObject* Load(const std::string& name);
  static int Count() { return static_cast<int>(Resources().size()); }
  // Every template that content names with {"template": ...}, resources included.
  static GameObject* FindTemplate(const std::string& name);
  static std::string NameOf(const GameObject* templateRoot);

 private:
  friend class Content;
  static std::map<std::string, Handle<GameObject>>& Resources();
  static std::map<std::string, Handle<GameObject>>& Templates();
};

}  // namespace platform
