// Reading content folders with overlays, building objects, the resource store.
#include "platform/content/Content.h"
#include "platform/automation/Paths.h"

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <set>

#include "platform/content/AssetLoaders.h"
#include "platform/content/JsonReader.h"
#include "platform/core/ClassInfo.h"
#include "platform/physics/Physics.h"

#ifdef __EMSCRIPTEN__
#include "platform/backend/web/WebHost.h"
#endif

namespace fs = std::filesystem;

namespace platform {

// --- asset loaders and settings ---

namespace {
// A function-local static is built on first use, so a loader registered during static
// initialisation finds the table ready whatever the order of the source files.
std::map<std::string, AssetLoader>& LoaderTable() {
  static std::map<std::string, AssetLoader> table;
  return table;
}
// Stays an empty object until LoadSettings has accepted a settings file, so readers can look up
// keys at any time.
Json& SettingsStorage() {
  static Json settings = Json::object();
  return settings;
}
}  // namespace

// Registering a folder a second time replaces its loader. The result is true in either case.
bool RegisterAssetLoader(const std::string& folder, AssetLoader loader) {
  LoaderTable()[folder] = std::move(loader);
  return true;
}

const std::map<std::string, AssetLoader>& AssetLoaderTable() {
  return LoaderTable();
}

const Json& ContentSettings() {
  return SettingsStorage();
}

// --- resource store ---

std::map<std::string, Handle<GameObject>>& ResourceStore::Resources() {
  static std::map<std::string, Handle<GameObject>> m;
  return m;
}

std::map<std::string, Handle<GameObject>>& ResourceStore::Templates() {
  static std::map<std::string, Handle<GameObject>> m;
  return m;
}

GameObject* ResourceStore::Load(const std::string& name) {
  const auto it = Resources().find(name);
  return it == Resources().end() ? nullptr : it->second.Get();
}

GameObject* ResourceStore::FindTemplate(const std::string& name) {
  const auto it = Templates().find(name);
  return it == Templates().end() ? nullptr : it->second.Get();
}

// Searches by pointer through all templates. Resources are found too, since LoadTemplates enters
// them in both maps. An object that is not a template's root gives "".
std::string ResourceStore::NameOf(const GameObject* templateRoot) {
  for (const auto& [name, h] : Templates())
    if (h.Get() == templateRoot) return name;
  return {};
}

// --- files ---

namespace {
// The first of `folder` beside the program, one folder up, or in the installed game's share
// folder (PREFIX/bin/barrage -> PREFIX/share/barrage/FOLDER) that holds `marker`, or "".
std::string FolderNearProgram(const char* argv0, const std::string& folder,
                              const std::string& marker) {
  std::error_code ec;
  fs::path exe = fs::read_symlink("/proc/self/exe", ec);
  // Where /proc/self/exe can't be read, the path the program was started with stands in for it, if
  // the caller passed one.
  if (ec && argv0) exe = fs::absolute(argv0, ec);
  const fs::path bin = exe.parent_path();
  // For /opt/g/bin/barrage and "content" this tries /opt/g/bin/content, /opt/g/content and then
  // /opt/g/share/barrage/content. The marker file keeps an unrelated folder of the same name from
  // being taken.
  for (const fs::path& candidate : {bin / folder, bin.parent_path() / folder,
                                    bin.parent_path() / "share" / "barrage" / folder}) {
    if (fs::is_regular_file(candidate / marker, ec)) return candidate.string();
  }
  return "";
}
}  // namespace

std::string Content::DefaultRoot(const char* argv0) {
#ifdef __EMSCRIPTEN__
  return web::ContentDir();
#endif
  const std::string found = FolderNearProgram(argv0, "content", "settings.json");
  return found.empty() ? BARRAGE_SOURCE_CONTENT_DIR : found;
}

std::string Content::DefaultFontDir() {
#ifdef __EMSCRIPTEN__
  return web::FontDir();
#endif
  const std::string found = FolderNearProgram(nullptr, "fonts", "OpenSans-Regular.ttf");
  return found.empty() ? BARRAGE_FONT_DIR : found;
}

std::optional<std::string> Content::Resolve(const std::string& relative) const {
  // Walks the roots backwards so that the last one wins: with roots {base, overlay}, a file
  // present in both is read from overlay, and one only in base still resolves.
  for (auto it = roots_.rbegin(); it != roots_.rend(); ++it) {
    const fs::path p = fs::path(*it) / relative;
    std::error_code ec;
    if (fs::is_regular_file(p, ec)) return p.string();
  }
  return std::nullopt;
}

std::vector<std::string> Content::List(const std::string& folder) const {
  // The set merges a file present in several roots into one name and sorts the result, so the load
  // order doesn't depend on the order the disk lists files in. Resolve later picks which root's
  // copy is read.
  std::set<std::string> names;
  for (const std::string& root : roots_) {
    const fs::path dir = fs::path(root) / folder;
    std::error_code ec;
    if (!fs::is_directory(dir, ec)) continue;
    // Errors go to `ec` instead of being thrown. One that stops the walk ends this root's listing
    // with the names found so far, and the next root is still read.
    for (auto it = fs::recursive_directory_iterator(dir, ec);
         !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
      std::error_code fileEc;
      if (!it->is_regular_file(fileEc) || it->path().extension() != ".json") continue;
      // The name under the root as the folder walk spelled it: no look-up of links (each one a
      // call out of the web build, and a linked file keeps the name it has here).
      names.insert((fs::path(folder) / it->path().lexically_relative(dir)).generic_string());
    }
  }
  return {names.begin(), names.end()};
}

// Keeps the first message, so a later fault that follows from it can't hide the cause. Returning
// false lets callers write `return Fail(...)`.
bool Content::Fail(const std::string& message) {
  if (error_.empty()) error_ = message;
  return false;
}

bool Content::ReadJson(const std::string& relative, Json& out) {
  const auto path = Resolve(relative);
  if (!path) return Fail(relative + ": file not found in the content folders");
  std::string error;
  return ReadJsonFile(*path, out, error) || Fail(error);
}

// --- loading ---

namespace {
// Needs a path as List returns it, starting with `folder` and ending in ".json".
// "sounds/guns/shot.json" in "sounds" drops 7 characters to give "guns/shot.json", then 5 more to
// give "guns/shot".
std::string StemOf(const std::string& relative, const std::string& folder) {
  const std::string name = relative.substr(folder.size() + 1);
  return name.substr(0, name.size() - 5);  // ".json"
}
}  // namespace

// settings.json: the scene list, the services' identifiers and addresses, the physics settings.
bool Content::LoadSettings(World& world) {
  settings_ = Json::object();
  // A missing settings.json is allowed and leaves the empty object, while one that can't be read
  // or parsed stops the load.
  const auto path = Resolve("settings.json");
  if (path && !ReadJson("settings.json", settings_)) return false;
  LoadContext ctx(path.value_or("settings.json"));
  // The fault goes through ctx first, so that the message kept in the Content carries the file and
  // the JSON path.
  const auto refuse = [&](const std::string& fault) {
    ctx.Fail(fault);
    return Fail(ctx.Error());
  };
  if (!settings_.is_object()) return refuse("expected an object");
  std::vector<std::string> scenes;
  if (settings_.contains("scenes")) {
    const Json& list = settings_["scenes"];
    const auto step = ctx.At("scenes");
    bool ok = list.is_array();
    for (const Json& s : list) ok = ok && s.is_string();
    if (!ok) return refuse("expected an array of scene names");
    for (const Json& s : list) scenes.push_back(s.get<std::string>());
  }
  if (settings_.contains("services")) {
    // Identifiers of the outside services and store addresses: text under names.
    const Json& services = settings_["services"];
    const auto step = ctx.At("services");
    if (!services.is_object()) return refuse("expected an object");
    for (const auto& [key, value] : services.items()) {
      const auto at = ctx.At(key);
      if (!value.is_string()) return refuse("expected text, found " + JsonTypeName(value));
    }
  }
  PhysicsSettings physics;
  if (!Physics::ReadSettings(settings_, physics, ctx)) return Fail(ctx.Error());
  // Nothing outside this Content changes until every check above has passed, so a refused file
  // leaves the shared settings, the scene list and the physics as they were.
  SettingsStorage() = settings_;
  // Without a "scenes" key the world keeps the list it has, whereas an empty array replaces it
  // with an empty one.
  if (settings_.contains("scenes")) world.SetSceneList(std::move(scenes));
  Physics::SetContentSettings(physics);
  return true;
}

// The order matters: settings come first because loaders may read ContentSettings, and templates
// come after the assets. The scene loader is installed last, so a failed load never installs it.
bool Content::Load(World& world) {
  if (!LoadSettings(world)) return false;
  for (const auto& [folder, loader] : AssetLoaderTable()) {
    for (const std::string& rel : List(folder)) {
      Json j;
      if (!ReadJson(rel, j)) return false;
      // Resolve can be dereferenced unchecked here because ReadJson has just found the same file.
      LoadContext ctx(*Resolve(rel));
      // A loader can report failure by returning false, through ctx, or both. The general message
      // is for one that returns false without giving a reason.
      if (!loader(j, StemOf(rel, folder), ctx) || ctx.Failed())
        return Fail(ctx.Failed() ? ctx.Error() : ctx.File() + ": $: could not be loaded");
    }
  }
  if (!LoadTemplates(world)) return false;
  // The lambda keeps `this`, so the Content must outlive the world's use of the loader.
  world.SetSceneLoader([this](World& w, const std::string& name) { return LoadScene(w, name); });
  return true;
}

// Works in two passes. The first builds every file's own objects, noting placed templates and
// references in that file's context; the second fills in the copies and resolves the references,
// when all names are known.
bool Content::LoadTemplates(World& world) {
  ResourceStore::Resources().clear();
  ResourceStore::Templates().clear();
  struct Built {
    GameObject* root;
    std::unique_ptr<LoadContext> ctx;
  };
  // Each file's context is kept with its root because the placements and references noted while
  // building are needed again in the second pass.
  std::vector<Built> built;
  std::map<std::string, size_t> index;  // template name -> built
  // One allowance for all templates and resources together, counting the copies they place as well
  // as the objects they write.
  size_t budget = kMaxObjectsPerLoad;
  // From here on failures clear `ok` and break instead of returning, so that EndBuild is reached
  // on every path.
  world.BeginBuild();
  bool ok = true;
  for (const char* folder : {"templates", "resources"}) {
    for (const std::string& rel : List(folder)) {
      Json j;
      if (!ReadJson(rel, j)) {
        ok = false;
        break;
      }
      auto ctx = std::make_unique<LoadContext>(*Resolve(rel));
      const std::string name = StemOf(rel, folder);
      if (!j.is_object() || !j.contains("object") || j.size() != 1) {
        ok = Fail(ctx->File() + ": $: expected {\"object\": {...}}");
        break;
      }
      if (ResourceStore::Templates().count(name)) {
        ok = Fail(ctx->File() + ": $: a template named '" + Echo(name) + "' exists already");
        break;
      }
      ObjectBuilder builder(world, *ctx, true, &budget);
      GameObject* root = nullptr;
      {
        const auto step = ctx->At("object");
        root = builder.Build(j["object"], nullptr);
      }
      if (!root) {
        ok = Fail(ctx->Error());
        break;
      }
      ResourceStore::Templates()[name] = Handle<GameObject>(root);
      if (std::string(folder) == "resources")
        ResourceStore::Resources()[name] = Handle<GameObject>(root);
      // The size before push_back is the position the new entry is about to get.
      index[name] = built.size();
      built.push_back({root, std::move(ctx)});
    }
    if (!ok) break;
  }
  // Once every template exists, each is completed: the copies it places are filled in (those
  // templates completed first), then its references resolve, so templates may name each other.
  enum class State { Built, Filling, Complete };
  std::vector<State> state(built.size(), State::Built);
  std::vector<std::string> chain;
  // Called for each template below and, through FillPlacements, again for each template that one
  // places, so inner templates are complete before they are copied. The reference into `built`
  // stays valid because the vector no longer grows.
  ObjectBuilder::TemplateSource complete = [&](const std::string& name,
                                               LoadContext& at) -> const GameObject* {
    const auto it = index.find(name);
    if (it == index.end()) {
      at.Fail("unknown template '" + Echo(name) + "'");
      return nullptr;
    }
    Built& b = built[it->second];
    if (state[it->second] == State::Complete) return b.root;
    // A template still being filled is on the current chain, so meeting it again is a loop. If A
    // places B and B places A, the chain is A, B and the message ends "A -> B -> A".
    if (state[it->second] == State::Filling) {
      std::string loop;
      for (const std::string& c : chain) loop += Echo(c) + " -> ";
      at.Fail("templates place each other in a loop: " + loop + Echo(name));
      return nullptr;
    }
    // Bounds the recursion: the chain may hold kMaxTemplateNesting names, and the next one is
    // refused.
    if (chain.size() >= kMaxTemplateNesting) {
      at.Fail("templates place each other more than " + std::to_string(kMaxTemplateNesting) +
              " deep: " + Echo(chain.front()) + " -> ... -> " + Echo(chain.back()) + " -> " +
              Echo(name));
      return nullptr;
    }
    state[it->second] = State::Filling;
    chain.push_back(name);
    ObjectBuilder builder(world, *b.ctx, true, &budget);
    // Copies come before references, because a path may lead to an object that only exists once a
    // placed template has been filled in.
    const bool done = builder.FillPlacements(complete) && builder.ResolveReferences({b.root});
    chain.pop_back();
    if (!done) {
      // The fault lies in this template's own file, so it is handed to the asking context. Passed
      // up level by level, it reaches `top` with its original place.
      at.Adopt(*b.ctx);
      return nullptr;
    }
    state[it->second] = State::Complete;
    return b.root;
  };
  // Templates already completed on behalf of another return at once, so each is filled only once
  // whatever the name order.
  for (const auto& [name, i] : index) {
    if (!ok) break;
    LoadContext top(built[i].ctx->File());
    if (!complete(name, top)) ok = Fail(top.Error());
  }
  world.EndBuild();
  return ok;
}

bool Content::LoadScene(World& world, const std::string& name) {
  return BuildScene(world, name, true);
}

bool Content::CheckScene(World& world, const std::string& name) {
  const bool ok = BuildScene(world, name, false);
  // Drops the objects of a scene that built well. After a failure BuildScene has cleared the world
  // already.
  world.ClearScene();
  return ok;
}

bool Content::BuildScene(World& world, const std::string& name, bool awaken) {
  const std::string rel = "scenes/" + name + ".json";
  Json j;
  if (!ReadJson(rel, j)) return false;
  LoadContext ctx(*Resolve(rel));
  if (!j.is_object() || !j.contains("objects") || !j["objects"].is_array())
    return Fail(ctx.File() + ": $: expected {\"objects\": [...]}");
  for (const auto& [key, value] : j.items())
    if (key != "objects") {
      ctx.FailAt(key, "unknown key");
      return Fail(ctx.Error());
    }
  world.BeginBuild();
  std::vector<GameObject*> roots;
  // Each scene starts with a full allowance of its own, separate from the one the templates used.
  size_t budget = kMaxObjectsPerLoad;
  ObjectBuilder builder(world, ctx, false, &budget);
  bool ok = true;
  {
    const auto step = ctx.At("objects");
    for (size_t i = 0; i < j["objects"].size() && ok; ++i) {
      const auto item = ctx.At(i);
      GameObject* o = builder.Build(j["objects"][i], nullptr);
      if (o)
        roots.push_back(o);
      else
        ok = false;
    }
  }
  // Every template is complete by now: the library loads before any scene.
  auto library = [](const std::string& name, LoadContext& at) -> const GameObject* {
    const GameObject* t = ResourceStore::FindTemplate(name);
    if (!t) at.Fail("unknown template '" + Echo(name) + "'");
    return t;
  };
  // A failed step skips the rest, so placements and references are handled only for a scene whose
  // objects were all built.
  ok = ok && builder.FillPlacements(library) && builder.ResolveReferences(roots);
  world.EndBuild();
  if (!ok) {
    // Clears away the objects built before the fault, so no half-made scene remains.
    world.ClearScene();
    return Fail(ctx.Error());
  }
  // Awakening waits until the whole scene stands with its references resolved, so an object that
  // wakes first can already reach the others.
  if (awaken)
    for (GameObject* r : roots) world.AwakenTree(r);
  return true;
}

std::vector<std::string> Content::SceneNames() const {
  std::vector<std::string> out;
  for (const std::string& rel : List("scenes")) out.push_back(StemOf(rel, "scenes"));
  return out;
}

// --- objects ---

namespace {
// Objects in the tree of `root`, itself included.
size_t TreeSize(const GameObject* root) {
  size_t count = 0;
  // An explicit stack replaces recursion, so a deep tree can't exhaust the call stack.
  std::vector<const GameObject*> open = {root};
  while (!open.empty()) {
    const GameObject* o = open.back();
    open.pop_back();
    ++count;
    open.insert(open.end(), o->Children().begin(), o->Children().end());
  }
  return count;
}

// Which settings of an object the file wrote (a placed template takes the rest from its root).
enum Given : unsigned {
  // Each value is its own bit, so they combine: an object that writes tag and position has 1 + 8 =
  // 9.
  kTag = 1,
  kLayer = 2,
  kActive = 4,
  kPosition = 8,
  kRotation = 16,
  kScale = 32
};
}  // namespace

// Returns null with the fault in ctx_. Objects created before the fault stay in the world, so the
// caller has to give up the whole load or scene.
GameObject* ObjectBuilder::Build(const Json& j, GameObject* parent) {
  if (!j.is_object()) {
    ctx_.Fail("expected an object, found " + JsonTypeName(j));
    return nullptr;
  }
  // {"template": NAME, ...} places a copy of a template; the other keys set its root.
  const bool placed = j.contains("template");
  if (placed && !j["template"].is_string()) {
    ctx_.FailAt("template", "expected a template name, found " + JsonTypeName(j["template"]));
    return nullptr;
  }
  // For a placed template the name is optional but must be text if present. For any other object
  // it is required.
  if (placed ? j.contains("name") && !j["name"].is_string()
             : !j.contains("name") || !j["name"].is_string()) {
    ctx_.Fail("an object needs a \"name\" string");
    return nullptr;
  }
  // Paid before the object is created. A placed template pays only for its root here, and
  // FillPlacements charges the rest.
  if (!Spend(1, "", ctx_)) return nullptr;
  const JsonReader keys(
      j, ctx_,
      placed ? std::initializer_list<const char*>{"template", "name", "tag", "layer", "active",
                                                  "position", "rotation", "scale"}
             : std::initializer_list<const char*>{"name", "tag", "layer", "active", "position",
                                                  "rotation", "scale", "components", "children"},
      placed ? "unknown key (a placed template has template, name, tag, layer, active, position, "
               "rotation, scale)"
             : "unknown key (an object has name, tag, layer, active, position, rotation, scale, "
               "components, children)");
  if (!keys.Ok()) return nullptr;
  // A placed template without a name of its own is called after the template.
  const std::string name =
      j.contains("name") ? j["name"].get<std::string>() : j["template"].get<std::string>();
  GameObject* o =
      templates_ ? world_.CreateTemplateObject(name, parent) : world_.CreateObject(name, parent);
  unsigned given = 0;
  // An absent key is no fault: the default stays and the bit stays clear. The variable's type
  // picks the codec, so `layer` is read as an int and `position` as a Vector3.
  auto field = [&](const char* key, unsigned bit, auto& value) {
    if (!j.contains(key)) return true;
    given |= bit;
    const auto step = ctx_.At(key);
    return FieldCodec<std::remove_reference_t<decltype(value)>>::Load(j[key], value, ctx_);
  };
  std::string tag = "Untagged";
  int layer = 0;
  bool active = true;
  Vector3 position, scale{1, 1, 1};
  Quaternion rotation;
  if (!field("tag", kTag, tag) || !field("layer", kLayer, layer) ||
      !field("active", kActive, active) || !field("position", kPosition, position) ||
      !field("rotation", kRotation, rotation) || !field("scale", kScale, scale))
    return nullptr;
  if (layer < 0 || layer > 31) {
    ctx_.FailAt("layer", "a layer is 0..31, found " + std::to_string(layer));
    return nullptr;
  }
  o->SetTag(tag);
  o->SetLayer(layer);
  o->SetLocalPosition(position);
  o->SetLocalRotation(rotation);
  o->SetLocalScale(scale);
  if (!active) o->SetActive(false);
  if (placed) {
    const auto step = ctx_.At("template");
    // Only noted for now, since the template may not be built yet. `given` goes along so that
    // FillPlacements knows which settings the file wrote and must not overwrite.
    ctx_.PlaceLater(j["template"].get<std::string>(), o, given);
    return o;
  }
  if (j.contains("components")) {
    const auto step = ctx_.At("components");
    if (!BuildComponents(j["components"], o)) return nullptr;
  }
  if (j.contains("children")) {
    const Json& children = j["children"];
    const auto step = ctx_.At("children");
    if (!children.is_array()) {
      ctx_.Fail("expected an array of objects, found " + JsonTypeName(children));
      return nullptr;
    }
    for (size_t i = 0; i < children.size(); ++i) {
      const auto item = ctx_.At(i);
      if (!Build(children[i], o)) return nullptr;
    }
  }
  return o;
}

bool ObjectBuilder::BuildComponents(const Json& list, GameObject* o) {
  if (!list.is_array())
    return ctx_.Fail("expected an array of components, found " + JsonTypeName(list));
  for (size_t i = 0; i < list.size(); ++i) {
    const auto item = ctx_.At(i);
    if (!BuildComponent(list[i], o)) return false;
  }
  return true;
}

bool ObjectBuilder::BuildComponent(const Json& j, GameObject* o) {
  if (!j.is_object() || !j.contains("type") || !j["type"].is_string())
    return ctx_.Fail("a component needs a \"type\" string");
  const JsonReader keys(j, ctx_, {"type", "enabled", "fields"},
                        "unknown key (a component has type, enabled, fields)");
  if (!keys.Ok()) return false;
  const std::string type = j["type"].get<std::string>();
  const ClassInfo* info = ClassRegistry::Find(type);
  // Tells two faults apart: a class the registry doesn't know, and a known one that has no create
  // function.
  if (!info || !info->create)
    return ctx_.FailAt("type", info ? "class '" + Echo(type) + "' cannot be placed on an object"
                                    : "unknown class '" + Echo(type) + "'");
  Component* c = o->AddComponentByClass(type);
  if (j.contains("enabled")) {
    bool enabled = true;
    const auto step = ctx_.At("enabled");
    if (!FieldCodec<bool>::Load(j["enabled"], enabled, ctx_)) return false;
    c->SetEnabled(enabled);
  }
  if (!j.contains("fields")) return true;
  const Json& fields = j["fields"];
  const auto step = ctx_.At("fields");
  if (!fields.is_object())
    return ctx_.Fail("expected an object of fields, found " + JsonTypeName(fields));
  for (const auto& [key, value] : fields.items()) {
    const auto at = ctx_.At(key);
    const FieldInfo* f = info->FindField(key);
    if (!f) return ctx_.Fail("class '" + type + "' has no field '" + Echo(key) + "'");
    // Fields not marked as content are refused even though the class has them, so a file can't
    // preset run-time state.
    if (!f->content)
      return ctx_.Fail("field '" + key + "' of '" + type + "' is run-time state, not content");
    if (!f->load(*c, value, ctx_)) return false;
  }
  return true;
}

// Comparing before subtracting keeps the unsigned budget from wrapping round. With 3 left, a
// request for 5 fails and the 3 remain.
bool ObjectBuilder::Spend(size_t count, const std::string& placing, LoadContext& at) {
  if (count <= *budget_) {
    *budget_ -= count;
    return true;
  }
  const std::string limit = std::to_string(kMaxObjectsPerLoad);
  return at.Fail(placing.empty()
                     ? "more than " + limit + " objects in one load"
                     : "placing '" + Echo(placing) + "' here makes more than " + limit +
                           " objects in one load (templates that place each other multiply)");
}

bool ObjectBuilder::FillPlacements(const TemplateSource& complete) {
  // The list is taken out and the context's own cleared, since a moved-from container has no
  // guaranteed contents. No placement is then handled twice.
  auto placements = std::move(ctx_.Placements());
  ctx_.Placements().clear();
  for (const LoadContext::Placement& p : placements) {
    // A fresh context at the placement's recorded position, so that a fault names the place in the
    // file that asked for the template.
    LoadContext at(ctx_.File(), p.where);
    const GameObject* t = complete(p.templateName, at);
    // The template is completed first, so its size includes the copies nested in it. The root was
    // paid for in Build: a template of 4 objects costs 1 there and 3 here.
    if (!t || !Spend(TreeSize(t) - 1, p.templateName, at)) {
      ctx_.Adopt(at);
      return false;
    }
    GameObject* o = p.at;
    // Settings the file wrote win over the template's. With `given` 9, tag and position stay,
    // while layer, active, rotation and scale come from the template's root.
    if (!(p.given & kTag)) o->SetTag(t->Tag());
    if (!(p.given & kLayer)) o->SetLayer(t->Layer());
    // An object whose file says nothing about "active" was never switched off in Build, so only an
    // inactive template needs a call.
    if (!(p.given & kActive) && !t->ActiveSelf()) o->SetActive(false);
    if (!(p.given & kPosition)) o->SetLocalPosition(t->LocalPosition());
    if (!(p.given & kRotation)) o->SetLocalRotation(t->LocalRotation());
    if (!(p.given & kScale)) o->SetLocalScale(t->LocalScale());
    world_.PlaceCopy(t, o);
  }
  return true;
}

// Object paths are looked up only under `roots`, so a reference can't reach outside its own file
// or scene. Templates are found by name in the store.
bool ObjectBuilder::ResolveReferences(const std::vector<GameObject*>& roots) {
  auto pending = std::move(ctx_.PendingReferences());
  ctx_.PendingReferences().clear();
  for (const LoadContext::Pending& p : pending) {
    // Faults name the place of the reference, not where the file ended.
    LoadContext at(ctx_.File(), p.where);
    GameObject* target =
        p.isTemplate ? ResourceStore::FindTemplate(p.path) : FindPathIn(roots, p.path);
    if (!target) {
      at.Fail(p.isTemplate ? "unknown template '" + Echo(p.path) + "'"
                           : "no object at path '" + Echo(p.path) + "' in this file");
    } else {
      p.assign(target, at);
    }
    // Covers both a target that wasn't found and one that `assign` itself refused through `at`.
    // The first fault ends the work, leaving later references unset.
    if (at.Failed()) {
      ctx_.Adopt(at);
      return false;
    }
  }
  return true;
}

}  // namespace platform
