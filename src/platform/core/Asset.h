// Named assets that content refers to by name (sound clips, meshes, materials, curves ...).
//
// Each asset kind derives from Asset, names itself with AssetKind<A>, and lives in the library
// Assets<A>, filled when content loads and kept for the whole run.
#pragma once

#include <map>
#include <memory>
#include <string>

namespace platform {

struct Asset {
  std::string name;
  virtual ~Asset() = default;
};

// Specialise for each kind: static const char* Name() { return "sound clip"; }
template <class A>
struct AssetKind {
  static const char* Name() { return "asset"; }
};

template <class A>
class Assets {
 public:
  static A* Add(std::unique_ptr<A> asset) {
    A* raw = asset.get();
    Library()[raw->name] = std::move(asset);
    return raw;
  }
  static const A* Find(const std::string& name) {
    const auto& lib = Library();
    const auto it = lib.find(name);
    return it == lib.end() ? nullptr : it->second.get();
  }
  static const std::map<std::string, std::unique_ptr<A>>& All() { return Library(); }
  static void Clear() { Library().clear(); }

 private:
  static std::map<std::string, std::unique_ptr<A>>& Library() {
    static std::map<std::string, std::unique_ptr<A>> lib;
    return lib;
  }
};

}  // namespace platform
