// PATHs of the automation interface: how scripts, dumps and content name an object.
//
// "A/B/C" walks from a root by whole names; "Name[k]" is the k-th later sibling of that name
// (k >= 1); "//A/B" is the first object, depth first in child order over all roots, inactive
// ones included, whose last segments are A/B.
#pragma once

#include <string>
#include <vector>

namespace platform {

class GameObject;
class World;

// The object `path` names in the world's scene, or null.
GameObject* FindPath(const World& world, const std::string& path);

// Resolves a plain PATH ("A/B[1]/C") among the given roots.
GameObject* FindPathIn(const std::vector<GameObject*>& roots, const std::string& path);

// The PATH that names this object (a template's among the resource store's roots); empty for null.
std::string PathOf(const GameObject* object);

}  // namespace platform
