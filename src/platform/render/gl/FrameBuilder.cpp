// The CPU half of the renderer: camera, culling, instanced batches, lights and particle quads.
//
// Sections: surfaces by shader name; camera and environment; the walk over the scene; mesh
// batches; lights; the sun's shadow; particles.
#include "platform/render/gl/FrameBuilder.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/core/FloatMath.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/World.h"
#include "platform/render/Camera.h"
#include "platform/render/Light.h"
#include "platform/render/Material.h"
#include "platform/render/Mesh.h"
#include "platform/render/ParticleSystem.h"
#include "platform/render/ParticleSystemRenderer.h"
#include "platform/render/RenderSettings.h"
#include "platform/render/Renderer.h"
#include "platform/ui/Canvas.h"

namespace platform::gl {

// --- surfaces ---

bool SurfaceForShader(const std::string& shader, bool particles, Surface& out) {
  // Starts from a default surface, so a name that is not recognised returns false with `out`
  // holding the plain "standard" look, not whatever the caller had put there.
  out = Surface{};
  if (shader == "standard") return true;
  if (shader == "transparent") {
    out.blend = Blend::Alpha;
  } else if (shader == "unlit") {
    out.shading = Shading::Unlit;
  } else if (shader == "unlit/transparent" || shader == "particles/alpha" || shader == "ui/blur") {
    out.shading = Shading::Unlit;
    out.blend = Blend::Alpha;
  } else if (shader == "additive" || shader == "particles/additive") {
    out.shading = Shading::Unlit;
    out.blend = Blend::Additive;
  } else if (shader == "distortion" && particles) {
    // Distortion is accepted for particles only; a mesh material asking for it falls through to
    // the false return.
    out.shading = Shading::Distortion;
    out.blend = Blend::Alpha;
  } else {
    return false;
  }
  return true;
}

// Clears the lists, lighting, fog and counters, but leaves the camera, sky colours and shadow
// matrix from the frame before. Those must not be read unless `hasCamera` or `shadow.enabled` has
// been set again.
void RenderFrame::Reset() {
  hasCamera = false;
  instances.clear();
  meshBatches.clear();
  particleVertices.clear();
  particleBatches.clear();
  uiVertices.clear();
  uiBatches.clear();
  lighting = FrameLighting{};
  fog = FrameFog{};
  shadow.enabled = false;
  shadow.instances.clear();
  shadow.batches.clear();
  stats = FrameStats{};
}

// Build adds this count to both the draw calls and the triangles, one of each for every blurred
// canvas batch.
int RenderFrame::BlurPasses() const {
  return static_cast<int>(std::count_if(uiBatches.begin(), uiBatches.end(),
                                        [](const UiBatch& b) { return b.blur > 0; }));
}

bool RenderFrame::NeedsScreenCopy() const {
  return std::any_of(particleBatches.begin(), particleBatches.end(), [](const ParticleBatch& b) {
    return b.surface.shading == Shading::Distortion;
  });
}

namespace {

// Drops alpha and does not clamp, so a colour times an intensity above 1 stays above 1.
Vector3 Rgb(const Color& c, float scale = 1) {
  return {c.r * scale, c.g * scale, c.b * scale};
}

Surface SurfaceOf(const Material* m, bool particles, TextureTable& textures) {
  Surface s;
  // This additive preset lasts only when there is no material: SurfaceForShader resets `s` before
  // it fills it in.
  if (particles) {
    s.shading = Shading::Unlit;
    s.blend = Blend::Additive;
  }
  if (!m) {
    if (particles) s.texture = textures.Id("disc_soft");
    return s;
  }
  if (!SurfaceForShader(m->shader, particles, s)) {
    LogOnce("renderer", "material '" + m->name + "' asks for shader '" + m->shader +
                            "', which the renderer does not have; drawn as " +
                            (particles ? "particles/additive" : "standard"));
    // Both fallback names are ones SurfaceForShader knows, so its result needs no check here.
    SurfaceForShader(particles ? "particles/additive" : "standard", particles, s);
  }
  s.texture = textures.Id(m->texture.empty() && particles ? std::string("disc_soft") : m->texture);
  return s;
}

float FloatOr(const Material& m, const char* name, float fallback) {
  const auto it = m.floats.find(name);
  return it == m.floats.end() ? fallback : it->second;
}

}  // namespace

FrameBuilder::FrameBuilder() = default;

// The order of the steps matters. The camera comes first because culling and depths use it, and
// the environment precedes BuildLights, which may scale the sky colours. BuildShadow needs the sun
// chosen by BuildLights and the items gathered by Walk. Without a camera the scene is skipped, yet
// the canvases are still built.
void FrameBuilder::Build(const World& world, int width, int height, RenderFrame& out) {
  out.Reset();
  // At least one pixel each way, so the aspect ratio in SetUpCamera does not divide by zero in a
  // window of no height.
  out.width = std::max(1, width);
  out.height = std::max(1, height);
  out.time = static_cast<float>(world.GameTime());
  items_.clear();
  unsorted_.clear();
  emitters_.clear();
  lights_.clear();
  unseenCasters_.clear();
  // Points at a Light of the world for this frame only; cleared here so that a frame without a
  // camera or a sun does not keep the last one.
  sun_ = nullptr;

  SetUpCamera(world, out);
  SetUpEnvironment(world, out);
  if (out.hasCamera) {
    Walk(world, out);
    BuildMeshBatches(out);
    BuildLights(out);
    BuildShadow(out);
    BuildParticles(out);
  }
  canvas_.Build(world, out);

  FrameStats& s = out.stats;
  s.shadowDrawCalls = static_cast<int>(out.shadow.batches.size());
  s.drawCalls = (out.drawSky && out.hasCamera ? 1 : 0) + static_cast<int>(out.meshBatches.size()) +
                static_cast<int>(out.particleBatches.size()) +
                static_cast<int>(out.uiBatches.size()) + s.shadowDrawCalls + out.BlurPasses();
  // The sky counts as one triangle, as does each blur pass, and every particle quad as two: 10
  // particles add 20.
  s.triangles = (out.drawSky && out.hasCamera ? 1 : 0) + 2 * static_cast<int64_t>(s.particles) +
                s.uiTriangles + out.BlurPasses();
  // Triangles count once per instance: a mesh of 200 triangles drawn 5 times adds 1000. The shadow
  // batches are added the same way, so a mesh both seen and casting counts twice.
  for (const MeshBatch& b : out.meshBatches)
    s.triangles += static_cast<int64_t>(InfoOf(*b.mesh).triangles) * b.instanceCount;
  for (const MeshBatch& b : out.shadow.batches)
    s.triangles += static_cast<int64_t>(InfoOf(*b.mesh).triangles) * b.instanceCount;
  s.instances = static_cast<int>(out.instances.size());
  s.shadowInstances = static_cast<int>(out.shadow.instances.size());
}

// --- camera and environment ---

void FrameBuilder::SetUpCamera(const World& world, RenderFrame& out) {
  // With no main camera `hasCamera` stays false, which makes Build leave out everything but the
  // canvases.
  const Camera* cam = Camera::MainIn(world);
  if (!cam) return;
  const GameObject& o = *cam->gameObject();
  FrameCamera& c = out.camera;
  c.position = o.Position();
  const Quaternion rot = o.Rotation();
  c.forward = rot * Vector3::Forward();
  c.right = rot * Vector3::Right();
  c.up = rot * Vector3::Up();
  c.aspect = static_cast<float>(out.width) / static_cast<float>(out.height);
  // The near plane stays above zero and the far plane at least twice as far, so the projection has
  // a depth range to divide by. A near of 0 and a far of 0 become 0.001 and 0.002.
  c.nearPlane = std::max(cam->nearClipPlane, 0.001f);
  c.farPlane = std::max(cam->farClipPlane, c.nearPlane * 2);
  // At 0 or 180 degrees the half-angle's tangent would be zero or unbounded. A field of 60 degrees
  // gives a `tanHalfFov` of about 0.577, which FitShadowBox uses as well.
  const float fov = std::clamp(cam->fieldOfView, 1.0f, 179.0f);
  c.tanHalfFov = Tan(fov * kDeg2Rad * 0.5f);
  c.view = Mat4::View(c.position, rot);
  c.projection = Mat4::Perspective(fov, c.aspect, c.nearPlane, c.farPlane);
  c.viewProjection = c.projection * c.view;
  out.hasCamera = true;
  out.drawSky = cam->clearFlags == CameraClearFlags::Skybox;
  out.clearColor = cam->backgroundColor;

  // Frustum planes (a, b, c, d) with the inside positive, from the rows of view-projection.
  const Mat4& m = c.viewProjection;
  // A point is inside when -w <= x <= w, and likewise for y and z. Each axis therefore gives two
  // planes, row 3 plus row i and row 3 minus row i, stored side by side at i * 2 and i * 2 + 1.
  for (int i = 0; i < 3; ++i)
    for (int sign = 0; sign < 2; ++sign) {
      float* p = planes_[i * 2 + sign];
      const float s = sign ? -1.0f : 1.0f;
      for (int k = 0; k < 4; ++k) p[k] = m.At(3, k) + s * m.At(i, k);
      // Dividing by the normal's length turns the plane's value into a distance in world units,
      // which Visible compares with a radius.
      const float n = std::sqrt(p[0] * p[0] + p[1] * p[1] + p[2] * p[2]);
      for (int k = 0; k < 4; ++k) p[k] /= n;
    }
}

void FrameBuilder::SetUpEnvironment(const World& world, RenderFrame& out) {
  // Stands in when the world has no RenderSettings, so the rest of the method needs no null
  // checks.
  static const RenderSettings kDefaults;
  const RenderSettings* found = RenderSettings::Find(world);
  const RenderSettings& rs = found ? *found : kDefaults;
  out.skyColor = Rgb(rs.skyColor);
  out.horizonColor = Rgb(rs.horizonColor);
  out.groundColor = Rgb(rs.groundColor);
  out.lighting.ambientSky = Rgb(rs.ambientSkyColor, rs.ambientIntensity);
  out.lighting.ambientEquator = Rgb(rs.ambientEquatorColor, rs.ambientIntensity);
  out.lighting.ambientGround = Rgb(rs.ambientGroundColor, rs.ambientIntensity);
  // With fog off, the default FrameFog set by Reset stands.
  if (rs.fog) {
    out.fog.mode = rs.fogMode == FogMode::Linear ? 1 : 2;
    out.fog.color = Rgb(rs.fogColor);
    out.fog.start = rs.fogStartDistance;
    // Keeps the end 0.01 past the start, so that a linear ramp between them has a width even if
    // the settings give them equal or swapped.
    out.fog.end = std::max(rs.fogEndDistance, rs.fogStartDistance + 0.01f);
    out.fog.density = rs.fogDensity;
  }
  shadowSettings_ = {rs.shadows, rs.shadowDistance, std::clamp(rs.shadowStrength, 0.0f, 1.0f)};
}

// --- the walk ---

void FrameBuilder::Walk(const World& world, RenderFrame& out) {
  // World placements are the objects' own (position, rotation, scale along the object's axes),
  // the same that physics and the game's code see.
  std::vector<const GameObject*> stack(world.Roots().rbegin(), world.Roots().rend());
  // Depth first with an explicit stack; children are pushed in reverse so that they come off in
  // their own order, parents before children.
  while (!stack.empty()) {
    const GameObject& o = *stack.back();
    stack.pop_back();
    // Children are pushed only at the end of the loop, so skipping an object here skips its whole
    // subtree. Canvas subtrees are left to `canvas_`.
    if (!o.ActiveInHierarchy() || o.GetComponent<platform::Canvas>()) continue;
    bool placed = false;
    Mat4 placement;
    for (const auto& c : o.Components()) {
      if (!c->Enabled()) continue;
      if (auto* mr = c->As<MeshRenderer>()) {
        if (const Mesh* mesh = mr->DrawnMesh(); mesh && !mesh->indices.empty()) {
          // Worked out on the first mesh of the object and reused for its others; objects that
          // draw no mesh do not pay for it.
          if (!placed)
            placement = Mat4::Trs(o.Position(), o.Rotation(), o.LossyScale()), placed = true;
          // The renderer's own material instance wins over the shared one. Both may be null, and
          // AddMesh then uses defaults.
          const Material* m = mr->InstanceOf(0);
          AddMesh(o, placement, *mesh, m ? m : mr->sharedMaterial(), out);
        }
      } else if (auto* ps = c->As<ParticleSystem>()) {
        // Emitters are not tested against the view; any live particle is enough to take the system
        // in.
        if (!ps->Particles().empty()) AddEmitter(*ps, out);
      } else if (auto* light = c->As<Light>()) {
        if (light->intensity > 0) lights_.push_back({light, o.Position(), o.Forward()});
      }
    }
    for (auto it = o.Children().rbegin(); it != o.Children().rend(); ++it) stack.push_back(*it);
  }
}

// Turns one mesh into an Item, which is sorted, and an InstanceData, which stays put in
// `unsorted_`. The item goes to `items_` when in view and to `unseenCasters_` when it can only
// matter to the shadow.
void FrameBuilder::AddMesh(const GameObject&, const Mat4& world, const Mesh& mesh,
                           const Material* material, RenderFrame& out) {
  const MeshInfo& info = InfoOf(mesh);
  const Vector3 center = world.TransformPoint(info.center);
  // The longest column of the matrix is the largest scale along an axis, so the sphere still
  // encloses the mesh when scaled unevenly. Scale (1, 3, 2) turns a radius of 0.5 into 1.5.
  const float scale =
      std::sqrt(std::max({world.At(0, 0) * world.At(0, 0) + world.At(1, 0) * world.At(1, 0) +
                              world.At(2, 0) * world.At(2, 0),
                          world.At(0, 1) * world.At(0, 1) + world.At(1, 1) * world.At(1, 1) +
                              world.At(2, 1) * world.At(2, 1),
                          world.At(0, 2) * world.At(0, 2) + world.At(1, 2) * world.At(1, 2) +
                              world.At(2, 2) * world.At(2, 2)}));
  Item item;
  item.surface = SurfaceOf(material, false, textures_);
  // A negative determinant means an odd number of mirrored axes, which reverses the triangles'
  // winding. Scale (-1, 1, 1) is mirrored; (-1, -1, 1) is only a turn.
  item.surface.mirrored = world.Determinant3() < 0;
  const Color color = material ? material->color : Color::White();
  // A see-through colour makes an opaque shader blend. Such a mesh also stops casting a shadow,
  // since only opaque items are considered in BuildShadow.
  if (item.surface.blend == Blend::Opaque && color.a < 0.999f) item.surface.blend = Blend::Alpha;
  item.center = center;
  item.radius = info.radius * scale;
  const bool visible = Visible(center, item.radius);
  if (!visible) {
    ++out.stats.culled;
    // Out of view, an opaque mesh may still throw its shadow into it: kept for the shadow map.
    if (item.surface.blend != Blend::Opaque) return;
  }
  // Stores the top three rows of the matrix, row by row, so the translation lands at indices 3, 7
  // and 11. The fourth row of a placement is 0, 0, 0, 1 and is left out.
  InstanceData d{};
  for (int row = 0; row < 3; ++row)
    for (int col = 0; col < 4; ++col) d.model[row * 4 + col] = world.At(row, col);
  const Color emission = material ? material->GetColor("_EmissionColor") : Color::Clear();
  const float gloss = material ? FloatOr(*material, "_Glossiness", 0.25f) : 0.25f;
  const float c[4] = {color.r, color.g, color.b, color.a};
  // Gloss travels in the fourth component, where emission has no use for an alpha.
  const float em[4] = {emission.r, emission.g, emission.b, gloss};
  const float uv[4] = {material ? FloatOr(*material, "_TilingX", 1) : 1,
                       material ? FloatOr(*material, "_TilingY", 1) : 1,
                       material ? FloatOr(*material, "_OffsetX", 0) : 0,
                       material ? FloatOr(*material, "_OffsetY", 0) : 0};
  std::memcpy(d.color, c, sizeof c);
  std::memcpy(d.emission, em, sizeof em);
  std::memcpy(d.uvTransform, uv, sizeof uv);
  d.surface[0] = material ? std::clamp(FloatOr(*material, "_Metallic", 0), 0.0f, 1.0f) : 0.0f;
  item.mesh = &mesh;
  // Distance along the view direction, not from the camera's position; negative for a centre
  // behind the camera.
  item.depth = Vector3::Dot(center - out.camera.position, out.camera.forward);
  // Must be taken before the push_back below, as it is the index the new instance is about to get.
  // Sorting the items later does not disturb it.
  item.instance = static_cast<uint32_t>(unsorted_.size());
  // Surface in the high half, mesh in the low half, so sorting by key puts everything that can
  // share a draw call side by side. Surface key 2 with mesh 5 gives 0x0000000200000005.
  item.key = (static_cast<uint64_t>(item.surface.Key()) << 32) | info.id;
  unsorted_.push_back(d);
  (visible ? items_ : unseenCasters_).push_back(item);
}

// Measures a mesh the first time it is met and keeps the result under its address, so later frames
// cost one lookup.
const FrameBuilder::MeshInfo& FrameBuilder::InfoOf(const Mesh& mesh) {
  const auto it = meshes_.find(&mesh);
  if (it != meshes_.end()) return it->second;
  MeshInfo info;
  // The number of meshes already known becomes the id: 0 for the first, then 1. It must be read
  // before the entry is inserted below.
  info.id = static_cast<uint32_t>(meshes_.size());
  info.triangles = static_cast<uint32_t>(mesh.indices.size() / 3);
  if (!mesh.vertices.empty()) {
    // The sphere is centred on the bounding box and reaches to the farthest vertex, which can be
    // tighter than the box's half diagonal. A mesh without vertices keeps the defaults of
    // MeshInfo.
    Vector3 lo = mesh.vertices[0], hi = lo;
    for (const Vector3& v : mesh.vertices)
      for (int k = 0; k < 3; ++k) {
        lo[k] = std::min(lo[k], v[k]);
        hi[k] = std::max(hi[k], v[k]);
      }
    info.center = (lo + hi) * 0.5f;
    for (const Vector3& v : mesh.vertices)
      info.radius = std::max(info.radius, Vector3::Distance(v, info.center));
  }
  return meshes_[&mesh] = info;
}

// Rejects a sphere only when it lies wholly behind one plane. With the centre 2 units outside,
// radius 3 is kept and radius 1 dropped. A sphere near a corner of the view may pass though it is
// not seen, which costs a draw but loses nothing. BuildLights uses the same test for lights.
bool FrameBuilder::Visible(const Vector3& c, float radius) const {
  for (const auto& p : planes_)
    if (p[0] * c.x + p[1] * c.y + p[2] * c.z + p[3] < -radius) return false;
  return true;
}

// --- mesh batches ---

void FrameBuilder::BuildMeshBatches(RenderFrame& out) {
  // Opaque: groups of one surface and mesh, the group with the nearest member first and each
  // sorted near to far inside, so the depth test turns away the pixels of what lies behind before
  // they are shaded. Blended: groups drawn far to near, each sorted far to near inside
  // (instancing keeps a group in one call).
  std::sort(items_.begin(), items_.end(), [](const Item& a, const Item& b) {
    // The key decides first, because the grouping below relies on equal keys being neighbours;
    // depth only orders items within a key.
    if (a.key != b.key) return a.key < b.key;
    return a.surface.blend != Blend::Opaque ? a.depth > b.depth : a.depth < b.depth;
  });
  struct Group {
    size_t first, count;
    float lead;  // the depth of the member drawn first: the nearest opaque, the farthest blended
    Blend blend;
  };
  std::vector<Group> groups;
  // Cuts the sorted list into runs of equal keys: keys 5, 5, 9 give the groups (first 0, count 2)
  // and (first 2, count 1).
  for (size_t i = 0; i < items_.size();) {
    size_t j = i;
    while (j < items_.size() && items_[j].key == items_[i].key) ++j;
    groups.push_back({i, j - i, items_[i].depth, items_[i].surface.blend});
    i = j;
  }
  std::stable_sort(groups.begin(), groups.end(), [](const Group& a, const Group& b) {
    if (a.blend != b.blend) return a.blend < b.blend;
    if (a.blend == Blend::Opaque) return a.lead < b.lead;
    // Two additive groups compare as equal, since adding gives the same sum in either order; the
    // stable sort leaves them in key order.
    return a.blend == Blend::Alpha && a.lead > b.lead;
  });
  out.instances.reserve(items_.size());
  for (const Group& g : groups) {
    MeshBatch batch;
    batch.mesh = items_[g.first].mesh;
    batch.surface = items_[g.first].surface;
    batch.firstInstance = static_cast<uint32_t>(out.instances.size());
    batch.instanceCount = static_cast<uint32_t>(g.count);
    // A batch names its instances by first index and count, so they are copied here into one
    // unbroken run in drawing order.
    for (size_t k = g.first; k < g.first + g.count; ++k)
      out.instances.push_back(unsorted_[items_[k].instance]);
    out.meshBatches.push_back(batch);
  }
}

// --- lights ---

void FrameBuilder::BuildLights(RenderFrame& out) {
  FrameLighting& L = out.lighting;
  const Light* sun = nullptr;
  Vector3 sunForward;
  std::vector<std::pair<float, PointLightData>> points;
  for (const LightItem& item : lights_) {
    const Light& light = *item.light;
    if (light.type == "Directional") {
      // Only the brightest directional light becomes the sun; of two equally bright, the one
      // walked first stays.
      if (!sun || light.intensity > sun->intensity) {
        sun = &light;
        sunForward = item.forward;
      }
      continue;
    }
    // A light whose range does not reach into the view cannot light anything seen, so it does not
    // take up one of the limited places.
    if (!Visible(item.position, light.range)) continue;
    PointLightData p;
    p.position = item.position;
    p.range = std::max(light.range, 0.01f);
    p.color = Rgb(light.color, light.intensity);
    if (light.type == "Spot") {
      p.spotDirection = item.forward;
      // The angle is that of the full cone, so half of it is used: 60 degrees gives a cosine of
      // about 0.866. Other types keep the default `spotCosine`.
      p.spotCosine = Cos(std::clamp(light.spotAngle, 1.0f, 179.0f) * 0.5f * kDeg2Rad);
    }
    // Nearest to the view first; a light the camera stands in comes before any other.
    const float distance =
        std::max(0.0f, Vector3::Distance(item.position, out.camera.position) - p.range);
    // Brightness counts as nearness. A light 12 away with range 2 and intensity 5 scores 10 / 5 =
    // 2, ahead of one 6 away with range 2 and intensity 1, which scores 4.
    points.emplace_back(distance / std::max(light.intensity, 0.01f), p);
  }
  sun_ = sun;
  sunForward_ = sunForward;
  if (sun) {
    L.sunDirection = sunForward.Normalized();
    L.sunColor = Rgb(sun->color, sun->intensity);
    // A sun far brighter than daylight (the nuclear flash) floods the sky too.
    const float strength = std::max({L.sunColor.x, L.sunColor.y, L.sunColor.z});
    // `strength` already includes the intensity. A sun colour of (4, 2, 2) gives a boost of about
    // 2.64 and a tint of (1, 0.5, 0.5), so the sky's red grows 2.64 times and its green and blue
    // 1.32 times.
    if (strength > 1) {
      const Vector3 tint = L.sunColor / strength;
      const float boost = Pow(strength, 0.7f);
      for (Vector3* c : {&out.skyColor, &out.horizonColor, &out.groundColor})
        *c = Vector3{c->x * boost * tint.x, c->y * boost * tint.y, c->z * boost * tint.z};
    }
  }
  std::stable_sort(points.begin(), points.end(),
                   [](const auto& a, const auto& b) { return a.first < b.first; });
  // Beyond `kMaxPointLights` the lights with the highest scores, far or faint, are left out.
  L.pointCount = static_cast<int>(std::min<size_t>(points.size(), kMaxPointLights));
  for (int i = 0; i < L.pointCount; ++i) L.points[i] = points[static_cast<size_t>(i)].second;
}

// --- the sun's shadow ---

bool FrameBuilder::FitShadowBox(RenderFrame& out, Vector3& boxCenter, float& radius,
                                float& behind) const {
  // The smallest sphere around the slice of the view from the near plane to the shadow distance:
  // it does not change as the camera turns, so neither does the map's texel size.
  const FrameCamera& cam = out.camera;
  const float nearD = cam.nearPlane;
  const float farD = std::min(shadowSettings_.distance, cam.farPlane);
  // No shadow when the shadow distance ends at or before the near plane; written so that a NaN
  // distance fails too.
  if (!(farD > nearD)) return false;
  // Squared ratio of a view corner's distance from the axis to its depth: a corner at depth d lies
  // d * sqrt(k2) off the axis.
  const float k2 =
      cam.tanHalfFov * cam.tanHalfFov * (1 + cam.aspect * cam.aspect);  // corner spread
  // The point on the axis equally far from the near and far corners. With near 1, far 9 and k2
  // 0.25 it is 6.25, and the radius is about 5.27. In a wide view that point would fall past the
  // far end, so it is held at `farD`, where the far corners alone set the radius.
  const float along = std::min(farD, (farD + nearD) * (1 + k2) * 0.5f);
  radius = std::sqrt((farD - along) * (farD - along) + farD * farD * k2);
  boxCenter = cam.position + cam.forward * along;
  // Casters up to this far beyond the sphere on the sun's side still reach into it.
  behind = std::max(30.0f, radius);
  return true;
}

// Every early return leaves `enabled` false, as Reset set it. Runs after BuildMeshBatches has
// sorted `items_`, which does no harm because the items still index `unsorted_`.
void FrameBuilder::BuildShadow(RenderFrame& out) {
  FrameShadow& sh = out.shadow;
  if (!sun_ || !sun_->shadows || !shadowSettings_.on || shadowSettings_.strength <= 0 ||
      shadowSize_ <= 0)
    return;
  sh.size = shadowSize_;
  Vector3 center;
  float radius = 0, behind = 0;
  if (!FitShadowBox(out, center, radius, behind)) return;
  const Vector3 dir = out.lighting.sunDirection;
  // Looking straight along the up vector leaves the sideways axis undefined, so within about 8
  // degrees of vertical another up is used.
  const Vector3 up = std::abs(dir.y) > 0.99f ? Vector3::Forward() : Vector3::Up();
  const Quaternion rotation = Quaternion::LookRotation(dir, up);
  const Vector3 axisX = rotation * Vector3::Right(), axisY = rotation * Vector3::Up();
  // World width of one shadow texel: a radius of 50 over 2048 texels gives about 0.049.
  const float texel = 2 * radius / static_cast<float>(sh.size);
  // Whole texels across the light's view: a still scene keeps still shadow edges.
  auto snap = [texel](float v) { return std::floor(v / texel) * texel; };
  // Rounding down with floor keeps the steps even across zero: with a texel of 0.05, 1.23 becomes
  // 1.2 and -0.01 becomes -0.05. Depth is not snapped, as moving along the light does not shift
  // the texels.
  const float cx = snap(Vector3::Dot(center, axisX)), cy = snap(Vector3::Dot(center, axisY));
  const float cz = Vector3::Dot(center, dir);
  const float depth = 2 * radius + behind;
  // The eye sits `behind` before the sphere's near side. With radius and `behind` both 50, the
  // depth is 150 and the sphere fills 50 to 150; casters between the eye and the sphere fall in
  // the first 50.
  const Vector3 eye = axisX * cx + axisY * cy + dir * (cz - radius - behind);
  sh.viewProjection = Mat4::Orthographic(radius, radius, 0, depth) * Mat4::View(eye, rotation);
  sh.texelWorld = texel;
  sh.depthRange = depth;
  sh.strength = shadowSettings_.strength;

  // Casters: opaque meshes whose bounds touch the box, in view or not, grouped by mesh and winding.
  casters_.clear();
  auto consider = [&](const Item& item) {
    if (item.surface.blend != Blend::Opaque) return;
    const float x = Vector3::Dot(item.center, axisX) - cx;
    const float y = Vector3::Dot(item.center, axisY) - cy;
    const float z = Vector3::Dot(item.center - eye, dir);
    // The box is widened by the caster's own radius, so a mesh centred outside that still reaches
    // in is kept.
    const float reach = radius + item.radius;
    if (std::abs(x) > reach || std::abs(y) > reach || z < -item.radius || z > depth + item.radius)
      return;
    // Material plays no part, so meshes of different looks share a batch; only winding splits
    // them. Mesh 3 gets key 6, or 7 when mirrored.
    const uint64_t key =
        (static_cast<uint64_t>(InfoOf(*item.mesh).id) << 1) | (item.surface.mirrored ? 1u : 0u);
    casters_.push_back({key, item.instance, item.mesh});
  };
  for (const Item& item : items_) consider(item);
  for (const Item& item : unseenCasters_) consider(item);
  std::sort(casters_.begin(), casters_.end(), [](const Caster& a, const Caster& b) {
    // The instance index breaks ties, so the order within a batch is fully determined.
    return a.key != b.key ? a.key < b.key : a.instance < b.instance;
  });
  sh.instances.reserve(casters_.size());
  for (size_t i = 0; i < casters_.size();) {
    MeshBatch batch;
    batch.mesh = casters_[i].mesh;
    batch.surface.mirrored = (casters_[i].key & 1) != 0;
    batch.firstInstance = static_cast<uint32_t>(sh.instances.size());
    size_t j = i;
    for (; j < casters_.size() && casters_[j].key == casters_[i].key; ++j)
      sh.instances.push_back(unsorted_[casters_[j].instance]);
    batch.instanceCount = static_cast<uint32_t>(j - i);
    sh.batches.push_back(batch);
    i = j;
  }
  // Set last, once the matrix, instances and batches are all filled in.
  sh.enabled = true;
}

// --- particles ---

void FrameBuilder::AddEmitter(const ParticleSystem& ps, RenderFrame& out) {
  Emitter e;
  e.system = &ps;
  // May be null: the system is then drawn with default looks. A renderer that exists but is
  // disabled hides it instead.
  e.look = ps.gameObject()->GetComponent<ParticleSystemRenderer>();
  const Material* m = nullptr;
  if (e.look && !e.look->Enabled()) return;
  if (e.look) m = e.look->InstanceOf(0) ? e.look->InstanceOf(0) : e.look->sharedMaterial();
  e.surface = SurfaceOf(m, true, textures_);
  e.tint = m ? m->color : Color::White();
  // The whole system is sorted by its object's position; single particles are sorted later, within
  // their system only.
  e.depth = Vector3::Dot(ps.gameObject()->Position() - out.camera.position, out.camera.forward);
  emitters_.push_back(e);
}

// A shadow size of zero or less switches the sun's shadow off in BuildShadow, and a share of 0
// draws no particles.
void FrameBuilder::SetQuality(const QualitySettings& quality) {
  shadowSize_ = quality.shadowSize;
  particleShare_ = std::clamp(quality.particleShare, 0.0f, 1.0f);
}

uint32_t FrameBuilder::FirstDrawn(size_t count) const {
  // Particles are kept in the order they were born: the youngest share is drawn, so a particle is
  // seen from its birth on (for part of its life) and the same ones from frame to frame.
  const auto drawn = static_cast<size_t>(std::ceil(static_cast<float>(count) * particleShare_));
  // Returns the index of the first particle to draw. Of 10 particles at a share of 0.25, ceil(2.5)
  // = 3 are drawn, so this is 7. The min keeps float rounding on large counts from wrapping the
  // subtraction below zero.
  return static_cast<uint32_t>(count - std::min(count, drawn));
}

void FrameBuilder::BuildParticles(RenderFrame& out) {
  // Alpha first far to near, then additive, then distortion (which needs the finished picture).
  auto pass = [](const Surface& s) {
    // Distortion is tested first because its surface also has alpha blending and would otherwise
    // land in pass 0.
    return s.shading == Shading::Distortion ? 2 : (s.blend == Blend::Alpha ? 0 : 1);
  };
  std::stable_sort(emitters_.begin(), emitters_.end(), [&](const Emitter& a, const Emitter& b) {
    if (pass(a.surface) != pass(b.surface)) return pass(a.surface) < pass(b.surface);
    if (pass(a.surface) == 0 && a.depth != b.depth) return a.depth > b.depth;
    // Additive systems need no depth order, so sorting by surface brings equal ones together and
    // lets them share a batch.
    return a.surface.Key() < b.surface.Key();
  });
  const FrameCamera& cam = out.camera;
  for (const Emitter& e : emitters_) {
    const auto& particles = e.system->Particles();
    // Sorts indices rather than particles, because the skip below compares the original index,
    // which stands for birth order.
    order_.resize(particles.size());
    for (uint32_t i = 0; i < order_.size(); ++i) order_[i] = i;
    if (e.surface.blend == Blend::Alpha)
      std::sort(order_.begin(), order_.end(), [&](uint32_t a, uint32_t b) {
        return Vector3::Dot(particles[a].position - cam.position, cam.forward) >
               Vector3::Dot(particles[b].position - cam.position, cam.forward);
      });
    // A system with the same surface as the one before extends its batch. Four vertices make a
    // quad, so the vertex count over 4 is the next quad's number.
    if (out.particleBatches.empty() || !(out.particleBatches.back().surface == e.surface)) {
      ParticleBatch b;
      b.surface = e.surface;
      b.firstQuad = static_cast<uint32_t>(out.particleVertices.size() / 4);
      out.particleBatches.push_back(b);
    }
    const bool stretch = e.look && e.look->renderMode == ParticleRenderMode::Stretch;
    const float endSize = e.look ? e.look->endSize : 1.0f;
    // Without a renderer, particles keep their size and fade to nothing over their life.
    const Color endColor = e.look ? e.look->endColor : Color{1, 1, 1, 0};
    const uint32_t firstDrawn = FirstDrawn(particles.size());
    for (const uint32_t index : order_) {
      if (index < firstDrawn) continue;
      const Particle& p = particles[index];
      // A particle without a lifetime counts as at its end, which also avoids a division by zero.
      const float t = p.lifetime > 0 ? std::clamp(p.age / p.lifetime, 0.0f, 1.0f) : 1.0f;
      // Runs from the birth size to `endSize` times it: size 2 with `endSize` 0.5 is 1.5 at half
      // its life.
      const float size = p.size * (1 + (endSize - 1) * t);
      if (size <= 0) continue;
      const Color over = Color::Lerp(Color::White(), endColor, t);
      const float color[4] = {p.color.r * e.tint.r * over.r, p.color.g * e.tint.g * over.g,
                              p.color.b * e.tint.b * over.b, p.color.a * e.tint.a * over.a};
      if (color[3] <= 0.002f) continue;
      Vector3 axisA = cam.right * (size * 0.5f), axisB = cam.up * (size * 0.5f),
              center = p.position;
      if (stretch) {
        const Vector3 along = Vector3::ProjectOnPlane(p.velocity, cam.forward);
        // A particle at rest, or flying straight along the view, has no direction on the screen to
        // stretch in and stays an ordinary quad facing the camera.
        if (along.SqrMagnitude() > 1e-8f) {
          const Vector3 dir = along.Normalized();
          // Uses the full speed, not the part seen across the screen. Size 0.2, length scale 2,
          // speed 5 and velocity scale 0.1 give 0.4 + 0.5 = 0.9.
          const float length =
              size * e.look->lengthScale + p.velocity.Magnitude() * e.look->velocityScale;
          axisA = dir * (length * 0.5f);
          axisB = Vector3::Cross(cam.forward, dir).Normalized() * (size * 0.5f);
          center = p.position - dir * (length * 0.5f);  // the streak trails behind the particle
        }
      }
      // The corners go round the quad in the same order as `kUv`, so the picture's v = 0 edge lies
      // on the side of +axisB, the top for an unstretched particle.
      const Vector3 corners[4] = {center - axisA - axisB, center + axisA - axisB,
                                  center + axisA + axisB, center - axisA + axisB};
      static constexpr float kUv[4][2] = {{0, 1}, {1, 1}, {1, 0}, {0, 0}};
      for (int k = 0; k < 4; ++k) {
        ParticleVertex v{};
        v.position[0] = corners[k].x;
        v.position[1] = corners[k].y;
        v.position[2] = corners[k].z;
        v.uv[0] = kUv[k][0];
        v.uv[1] = kUv[k][1];
        std::memcpy(v.color, color, sizeof color);
        out.particleVertices.push_back(v);
      }
      ++out.particleBatches.back().quadCount;
      ++out.stats.particles;
    }
    // Drops a batch that this system opened but put nothing into. A batch shared with an earlier
    // system already has quads, since an empty one would have been removed then.
    if (out.particleBatches.back().quadCount == 0) out.particleBatches.pop_back();
  }
}

}  // namespace platform::gl
