// Turns the world into a RenderFrame: the CPU half of the renderer.
//
// Per frame: find the main camera, walk the active objects once, cull mesh renderers against the
// view, group what is left by mesh and surface so that each group is one instanced draw, gather
// the sun and the point lights nearest the view, fit the sun's shadow map around the view and
// gather its casters, build the particle quads, and hand the screen canvases to the CanvasBuilder.
// Objects under a canvas are screen elements and are drawn only by the canvas pass.
#pragma once

#include <cstdint>
#include <unordered_map>
#include <vector>

#include "platform/render/Quality.h"
#include "platform/render/gl/CanvasBuilder.h"
#include "platform/render/gl/RenderFrame.h"
#include "platform/render/gl/Textures.h"

namespace platform {
class World;
class GameObject;
struct Material;
class ParticleSystem;
class ParticleSystemRenderer;
class Light;
}  // namespace platform

namespace platform::gl {

class FrameBuilder {
 public:
  FrameBuilder();

  // Builds the frame for a `width` x `height` pixel screen into `out` (reset first).
  void Build(const World& world, int width, int height, RenderFrame& out);

  // The shadow map's size (none at 0) and the share of particles drawn from now on.
  void SetQuality(const QualitySettings& quality);

  TextureTable& Textures() { return textures_; }
  CanvasBuilder& Canvas() { return canvas_; }

 private:
  struct MeshInfo {
    uint32_t id = 0;
    Vector3 center;
    float radius = 0;
    uint32_t triangles = 0;
  };
  struct Item {
    uint64_t key = 0;
    float depth = 0;
    uint32_t instance = 0;
    const Mesh* mesh = nullptr;
    Surface surface;
    Vector3 center;  // of the bounding sphere, in the world
    float radius = 0;
  };
  struct ShadowSettings {
    bool on = true;
    float distance = 40;
    float strength = 0.85f;
  };
  struct Emitter {
    const ParticleSystem* system = nullptr;
    const ParticleSystemRenderer* look = nullptr;
    Surface surface;
    Color tint;
    float depth = 0;
  };
  struct LightItem {
    const Light* light = nullptr;
    Vector3 position, forward;
  };

  void SetUpCamera(const World& world, RenderFrame& out);
  void SetUpEnvironment(const World& world, RenderFrame& out);
  void Walk(const World& world, RenderFrame& out);
  void AddMesh(const GameObject& o, const Mat4& world, const Mesh& mesh, const Material* material,
               RenderFrame& out);
  void AddEmitter(const ParticleSystem& ps, RenderFrame& out);
  void BuildMeshBatches(RenderFrame& out);
  void BuildLights(RenderFrame& out);
  void BuildShadow(RenderFrame& out);
  // Fits the light's box around the view; false when the view gives no room for one.
  bool FitShadowBox(RenderFrame& out, Vector3& boxCenter, float& radius, float& behind) const;
  void BuildParticles(RenderFrame& out);
  const MeshInfo& InfoOf(const Mesh& mesh);
  // The index of an emitter's first particle drawn, of `count`: the share drawn is the youngest.
  uint32_t FirstDrawn(size_t count) const;
  bool Visible(const Vector3& center, float radius) const;

  TextureTable textures_;
  CanvasBuilder canvas_;
  int shadowSize_ = 2048;
  float particleShare_ = 1;
  std::unordered_map<const Mesh*, MeshInfo> meshes_;
  std::vector<Item> items_;
  std::vector<Item> unseenCasters_;  // opaque meshes outside the view that may cast into it
  struct Caster {
    uint64_t key = 0;  // mesh id and winding: what one call of the shadow map draws
    uint32_t instance = 0;
    const Mesh* mesh = nullptr;
  };
  std::vector<Caster> casters_;
  const Light* sun_ = nullptr;
  Vector3 sunForward_;
  ShadowSettings shadowSettings_;
  std::vector<InstanceData> unsorted_;
  std::vector<Emitter> emitters_;
  std::vector<LightItem> lights_;
  std::vector<uint32_t> order_;
  float planes_[6][4] = {};
};

}  // namespace platform::gl
