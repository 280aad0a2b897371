// Triangle meshes: the procedural shapes content names (box, sphere, cylinder ...) and the
// shapes physics builds mesh colliders from.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/core/Asset.h"
#include "platform/core/Math.h"

namespace platform {

struct Mesh : Asset {
  std::vector<Vector3> vertices;
  std::vector<Vector3> normals;  // one per vertex
  std::vector<Vector2> uvs;      // one per vertex, may be empty
  std::vector<uint32_t> indices; // three per triangle, clockwise seen from outside (left-handed)
};

template <>
struct AssetKind<Mesh> {
  static const char* Name() { return "mesh"; }
};

}  // namespace platform
