// The procedural shapes content names by "box", "sphere", "cylinder", "capsule", "cone", "plane".
//
// Triangles wind clockwise seen from outside: in our left-handed space that makes
// Cross(b - a, c - a) point out of the surface, the way the vertex normals point.
#include <cmath>

#include "platform/core/FloatMath.h"
#include "platform/render/Mesh.h"

namespace platform {
namespace {

// Builds the six shapes as vertex and index lists and registers them as mesh assets. Each maker
// fills a Builder and moves the mesh out of it. Round shapes pass a profile, listed from bottom to
// top, to Revolve, and Cap closes the flat ends; the box and the plane place their quads directly.
// Vertices must be added before the triangles that use them, because Triangle reads their
// positions and normals to choose the winding. Callers therefore need correct normals but need not
// care about corner direction.
struct Builder {
  Mesh mesh;

  // The three lists grow together, so one index serves them all. Equal positions are not merged: a
  // hard edge needs a separate vertex for each normal.
  uint32_t Vertex(const Vector3& p, const Vector3& n, const Vector2& uv) {
    mesh.vertices.push_back(p);
    mesh.normals.push_back(n);
    mesh.uvs.push_back(uv);
    return static_cast<uint32_t>(mesh.vertices.size() - 1);
  }
  // Adds triangle a b c, flipped if needed so that it winds clockwise seen from the side the
  // vertex normals point to.
  void Triangle(uint32_t a, uint32_t b, uint32_t c) {
    const Vector3& pa = mesh.vertices[a];
    const Vector3 cross = Vector3::Cross(mesh.vertices[b] - pa, mesh.vertices[c] - pa);
    const Vector3 n = mesh.normals[a] + mesh.normals[b] + mesh.normals[c];
    // Swapping two corners reverses the cross product. With upward normals, (0,0,0), (1,0,0),
    // (0,0,1) gives a cross of (0,-1,0), so b and c change places.
    if (Vector3::Dot(cross, n) < 0) std::swap(b, c);
    mesh.indices.insert(mesh.indices.end(), {a, b, c});
  }
  // The corners must follow each other around the edge, in either direction; the quad is split
  // along a-c.
  void Quad(uint32_t a, uint32_t b, uint32_t c, uint32_t d) {
    Triangle(a, b, c);
    Triangle(a, c, d);
  }
};

// Angle 0 points to +z and a quarter turn to +x.
Vector3 Around(float angle, float radius, float y) {
  return {Sin(angle) * radius, y, Cos(angle) * radius};
}

// A flat disc at height y facing `ny` (+1 up, -1 down).
void Cap(Builder& b, int segments, float radius, float y, float ny) {
  const Vector3 n{0, ny, 0};
  const uint32_t centre = b.Vertex({0, y, 0}, n, {0.5f, 0.5f});
  std::vector<uint32_t> rim;
  // Runs to `segments` inclusive, so the last rim vertex repeats the first one's place and rim[i +
  // 1] exists for every segment.
  for (int i = 0; i <= segments; ++i) {
    const float a = 2 * kPi * static_cast<float>(i) / static_cast<float>(segments);
    rim.push_back(b.Vertex(Around(a, radius, y), n, {0.5f + Sin(a) * 0.5f, 0.5f + Cos(a) * 0.5f}));
  }
  // The same fan serves both facings; for one of them Triangle flips the order.
  for (int i = 0; i < segments; ++i) b.Triangle(centre, rim[i], rim[i + 1]);
}

// Rings of a surface of revolution: profile points (radius, y) with their normals' (r, y) parts.
void Revolve(Builder& b, int segments, const std::vector<Vector2>& profile,
             const std::vector<Vector2>& normals) {
  std::vector<std::vector<uint32_t>> rings;
  for (size_t k = 0; k < profile.size(); ++k) {
    std::vector<uint32_t> ring;
    // The extra vertex closes the ring at the seam, where the texture needs u = 0 and u = 1 at the
    // same place: 24 segments make 25 vertices.
    for (int i = 0; i <= segments; ++i) {
      const float a = 2 * kPi * static_cast<float>(i) / static_cast<float>(segments);
      const Vector3 n =
          Vector3{Sin(a) * normals[k].x, normals[k].y, Cos(a) * normals[k].x}.Normalized();
      // v follows the index of the profile point, not its height. The profile needs at least two
      // points, or this would divide by zero.
      const Vector2 uv{static_cast<float>(i) / static_cast<float>(segments),
                       static_cast<float>(k) / static_cast<float>(profile.size() - 1)};
      ring.push_back(b.Vertex(Around(a, profile[k].x, profile[k].y), n, uv));
    }
    rings.push_back(std::move(ring));
  }
  for (size_t k = 0; k + 1 < rings.size(); ++k)
    for (int i = 0; i < segments; ++i) {
      // a and c are opposite corners of the patch between two neighbouring rings.
      const uint32_t a = rings[k][i], c = rings[k + 1][i + 1];
      // On a ring of radius 0 all points coincide, so a quad there would contain a triangle
      // without area; one triangle is enough. The threshold allows for a sine that is not exactly
      // 0 at the pole.
      const bool lowPole = profile[k].x < 1e-6f, highPole = profile[k + 1].x < 1e-6f;
      if (lowPole)
        b.Triangle(a, rings[k + 1][i], c);
      else if (highPole)
        b.Triangle(a, rings[k][i + 1], rings[k + 1][i]);
      else
        b.Quad(a, rings[k][i + 1], c, rings[k + 1][i]);
    }
}

}  // namespace

// Each face has its own four vertices, 24 in all, so that the normals stay flat across it and the
// edges look sharp.
Mesh MakeBoxMesh() {
  Builder b;
  const Vector3 normals[6] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
  for (const Vector3& n : normals) {
    // Two axes across the face.
    const Vector3 u = std::fabs(n.y) > 0.5f ? Vector3{1, 0, 0} : Vector3{0, 1, 0};
    // u must not be parallel to n, or this product would be zero; hence the different choice for
    // the top and bottom faces. For n = (1,0,0) and u = (0,1,0), v is (0,0,1).
    const Vector3 v = Vector3::Cross(n, u);
    const Vector3 c = n * 0.5f;
    const uint32_t i0 = b.Vertex(c - u * 0.5f - v * 0.5f, n, {0, 0});
    const uint32_t i1 = b.Vertex(c + u * 0.5f - v * 0.5f, n, {1, 0});
    const uint32_t i2 = b.Vertex(c + u * 0.5f + v * 0.5f, n, {1, 1});
    const uint32_t i3 = b.Vertex(c - u * 0.5f + v * 0.5f, n, {0, 1});
    b.Quad(i0, i1, i2, i3);
  }
  // A member is not moved out by a plain return, so without std::move the vectors would be copied.
  return std::move(b.mesh);
}

Mesh MakeSphereMesh(int segments, int rings) {
  segments = std::max(3, segments);
  // Two is the least that leaves a ring between the poles; with one the surface would collapse to
  // a line.
  rings = std::max(2, rings);
  std::vector<Vector2> profile, normals;
  for (int k = 0; k <= rings; ++k) {
    const float phi = kPi * static_cast<float>(k) / static_cast<float>(rings);  // 0 at the bottom
    // On a sphere the outward normal is the direction from the centre, so d serves as both. The
    // defaults give 17 rings and 720 triangles.
    const Vector2 d{Sin(phi), -Cos(phi)};
    profile.push_back(d * 0.5f);
    normals.push_back(d);
  }
  Builder b;
  Revolve(b, segments, profile, normals);
  return std::move(b.mesh);
}

Mesh MakeCylinderMesh(int segments) {
  segments = std::max(3, segments);
  Builder b;
  // Side and caps have separate rim vertices, because their normals differ by a right angle.
  Revolve(b, segments, {{0.5f, -1}, {0.5f, 1}}, {{1, 0}, {1, 0}});
  Cap(b, segments, 0.5f, 1, 1);
  Cap(b, segments, 0.5f, -1, -1);
  return std::move(b.mesh);
}

Mesh MakeCapsuleMesh(int segments, int capRings) {
  segments = std::max(3, segments);
  capRings = std::max(2, capRings);
  // Both halves go into one profile. The first ends at (0.5, -0.5) and the second starts at (0.5,
  // 0.5), so the band Revolve puts between them is the straight wall.
  std::vector<Vector2> profile, normals;
  for (int k = 0; k <= capRings; ++k) {  // bottom half sphere centred at y = -0.5
    const float phi = 0.5f * kPi * static_cast<float>(k) / static_cast<float>(capRings);
    const Vector2 d{Sin(phi), -Cos(phi)};
    profile.push_back({d.x * 0.5f, -0.5f + d.y * 0.5f});
    normals.push_back(d);
  }
  for (int k = 0; k <= capRings; ++k) {  // top half sphere centred at y = 0.5
    // Continues from a quarter turn to a half turn, ending at the top pole, y = 1.
    const float phi =
        0.5f * kPi + 0.5f * kPi * static_cast<float>(k) / static_cast<float>(capRings);
    const Vector2 d{Sin(phi), -Cos(phi)};
    profile.push_back({d.x * 0.5f, 0.5f + d.y * 0.5f});
    normals.push_back(d);
  }
  Builder b;
  Revolve(b, segments, profile, normals);
  return std::move(b.mesh);
}

Mesh MakeConeMesh(int segments) {
  segments = std::max(3, segments);
  // The side's normal leans up by the slope: radius 0.5 over height 1.
  const Vector2 n = Vector2{1, 0.5f}.Normalized();
  Builder b;
  // The tip is a ring of radius 0 whose vertices share a place but keep their own normals, so
  // shading follows the side all the way up.
  Revolve(b, segments, {{0.5f, -0.5f}, {0, 0.5f}}, {n, n});
  Cap(b, segments, 0.5f, -0.5f, -1);
  return std::move(b.mesh);
}

Mesh MakePlaneMesh(int cells) {
  cells = std::max(1, cells);
  Builder b;
  const Vector3 up{0, 1, 0};
  // One more vertex than cells in each direction: 10 cells need 11 x 11 = 121 vertices.
  const int n = cells + 1;
  for (int z = 0; z < n; ++z)
    for (int x = 0; x < n; ++x) {
      const float u = static_cast<float>(x) / static_cast<float>(cells);
      const float v = static_cast<float>(z) / static_cast<float>(cells);
      b.Vertex({-5 + 10 * u, 0, -5 + 10 * v}, up, {u, v});
    }
  for (int z = 0; z < cells; ++z)
    for (int x = 0; x < cells; ++x) {
      // Must match the order of the loops above, x running fastest: with n = 11, x = 2, z = 3 is
      // vertex 35.
      const auto at = [n](int xx, int zz) { return static_cast<uint32_t>(zz * n + xx); };
      b.Quad(at(x, z), at(x + 1, z), at(x + 1, z + 1), at(x, z + 1));
    }
  return std::move(b.mesh);
}

void RegisterProceduralMeshes() {
  // The lambdas supply the makers' default arguments, which a plain function pointer cannot carry.
  const std::pair<const char*, Mesh (*)()> shapes[] = {{"box", [] { return MakeBoxMesh(); }},
                                                       {"sphere", [] { return MakeSphereMesh(); }},
                                                       {"cylinder", [] { return MakeCylinderMesh(); }},
                                                       {"capsule", [] { return MakeCapsuleMesh(); }},
                                                       {"cone", [] { return MakeConeMesh(); }},
                                                       {"plane", [] { return MakePlaneMesh(); }}};
  for (const auto& [name, make] : shapes) {
    auto mesh = std::make_unique<Mesh>(make());
    // The name is set while the mesh is still held here; Add then takes ownership.
    mesh->name = name;
    Assets<Mesh>::Add(std::move(mesh));
  }
}

}  // namespace platform
