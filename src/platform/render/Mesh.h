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
  std::vector<Vector3> normals;   // one per vertex
  std::vector<Vector2> uvs;       // one per vertex, may be empty
  std::vector<uint32_t> indices;  // three per triangle, clockwise seen from outside:
                                  // Cross(b - a, c - a) points outwards
};

template <>
struct AssetKind<Mesh> {
  static const char* Name() { return "mesh"; }
};

// Procedural shapes, centred on the origin, in the game's units:
//   box       1 x 1 x 1
//   sphere    radius 0.5
//   cylinder  radius 0.5, height 2 (y from -1 to 1), capped
//   capsule   radius 0.5, height 2 including the caps
//   cone      base radius 0.5 at y = -0.5, tip at y = 0.5, capped
//   plane     10 x 10 in x and z at y = 0, facing up
// `segments` is the number of steps around the y axis (at least 3).
Mesh MakeBoxMesh();
Mesh MakeSphereMesh(int segments = 24, int rings = 16);
Mesh MakeCylinderMesh(int segments = 24);
Mesh MakeCapsuleMesh(int segments = 24, int capRings = 8);
Mesh MakeConeMesh(int segments = 24);
Mesh MakePlaneMesh(int cells = 10);

// Adds the six shapes to Assets<Mesh> under the names "box", "sphere", "cylinder", "capsule",
// "cone" and "plane" (done at start-up; calling again replaces them).
void RegisterProceduralMeshes();

}  // namespace platform
