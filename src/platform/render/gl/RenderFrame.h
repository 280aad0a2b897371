// One frame as the GPU will draw it: camera, lights, fog, the instanced mesh batches, the
// particle quads and the screen canvas, built on the CPU (FrameBuilder) and drawn by GlRenderer.
//
// Nothing here touches GL, so the frame can be built, counted and checked without a context.
// Draw order: the sun's shadow map (when the sun casts shadows), sky, opaque batches, transparent
// batches (far to near), additive batches, particles, distortion (after a copy of the screen),
// then the canvas quads in canvas order (a blurred image copying the screen drawn so far).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/core/Math.h"
#include "platform/render/gl/Matrix4.h"

namespace platform {
struct Mesh;
}

namespace platform::gl {

// How a surface is shaded and blended. Materials name these by their "shader":
//   "standard"            lit                      "transparent"        lit, alpha blended
//   "unlit"               colour only              "unlit/transparent"  colour only, blended
//   "additive"            colour added to the screen, no depth write (glows, beams, flames)
//   "particles/additive"  the particle form of additive (the default for particle effects)
//   "particles/alpha"     alpha blended particles (dust, smoke)
//   "distortion"          bends the picture behind it (heat haze)
//   "ui/blur"             on a screen image: the picture behind it blurred (see UiBatch);
//                         on anything else drawn as "unlit/transparent"
// "standard" and "unlit" surfaces whose colour has an alpha below 1 are blended as well, so a
// material instance fades out by lowering its alpha.
enum class Shading : uint8_t { Lit, Unlit, Distortion };
enum class Blend : uint8_t { Opaque, Alpha, Additive };

struct Surface {
  Shading shading = Shading::Lit;
  Blend blend = Blend::Opaque;
  uint16_t texture = 0;   // TextureTable id; 0 draws plain white
  bool mirrored = false;  // the placement flips the triangles' winding

  // Packs into one sortable number (blend first: passes draw in blend order).
  uint32_t Key() const {
    return (static_cast<uint32_t>(blend) << 24) | (static_cast<uint32_t>(shading) << 20) |
           (static_cast<uint32_t>(mirrored) << 16) | texture;
  }
  bool operator==(const Surface&) const = default;
};

// Which surface a material's shader name asks for; false for a name the renderer does not know.
bool SurfaceForShader(const std::string& shader, bool particles, Surface& out);

// Per-object values of one instance, as the vertex shader reads them. From the material: its
// colour, "_EmissionColor", "_Glossiness" (0.25), "_Metallic" (0), "_TilingX" / "_TilingY" (1)
// and "_OffsetX" / "_OffsetY" (0) for its picture.
struct InstanceData {
  float model[12];       // rows 0..2 of the object's world matrix
  float color[4];        // main colour
  float emission[4];     // emission rgb, glossiness
  float uvTransform[4];  // tiling x, y, offset x, y
  float surface[4];      // metallic, unused
};
static_assert(sizeof(InstanceData) == 28 * sizeof(float));

struct MeshBatch {
  const Mesh* mesh = nullptr;
  Surface surface;
  uint32_t firstInstance = 0;
  uint32_t instanceCount = 0;
};

struct ParticleVertex {
  float position[3];
  float uv[2];
  float color[4];
};

// A run of particle quads (four vertices each) with one surface.
struct ParticleBatch {
  Surface surface;
  uint32_t firstQuad = 0;
  uint32_t quadCount = 0;
};

struct UiVertex {
  float position[2];  // screen pixels, origin bottom-left
  float uv[2];
  float color[4];
  float glyph;  // 0 samples the picture atlas, 1 the glyph page of the batch
};

// A run of canvas triangles (three vertices each) that share a glyph page.
//
// An image whose material has the shader "ui/blur" is a batch of its own with `blur` >= 0: it
// shows the picture drawn before it, blurred by a Gaussian `blur` pixels wide (its "_Size"; 0
// leaves it sharp), tinted by the image's colour and picture. The renderer copies the screen
// (resolved when multisampled), blurs it across in one extra full-screen pass held to the rows
// and columns the batch needs, and blurs it down while drawing the triangles: a blurred batch
// costs two draw calls and one more triangle, a sharp one one call.
struct UiBatch {
  uint32_t firstVertex = 0;
  uint32_t vertexCount = 0;
  int glyphPage = 0;
  float blur = -1;                                   // < 0: an ordinary batch
  float bounds[4] = {1e30f, 1e30f, -1e30f, -1e30f};  // x0, y0, x1, y1 of its triangles, pixels
};

constexpr int kMaxPointLights = 8;

struct PointLightData {
  Vector3 position;
  float range = 10;
  Vector3 color;          // colour x intensity
  Vector3 spotDirection;  // spots only
  float spotCosine = -2;  // cosine of half the spot angle; < -1 for a point light
};

struct FrameLighting {
  Vector3 sunDirection{0.3f, -0.8f, 0.5f};  // where the light travels
  Vector3 sunColor;                         // colour x intensity; zero without a sun
  Vector3 ambientSky, ambientEquator, ambientGround;
  PointLightData points[kMaxPointLights];
  int pointCount = 0;
};

struct FrameFog {
  int mode = 0;  // 0 none, 1 linear, 2 exponential
  Vector3 color;
  float start = 0, end = 1, density = 0;
};

struct FrameCamera {
  Mat4 view, projection, viewProjection;
  Vector3 position, forward, right, up;
  float tanHalfFov = 0.577f;
  float aspect = 1;
  float nearPlane = 0.3f, farPlane = 1000;
};

struct FrameStats {
  int drawCalls = 0;        // every pass, the shadow map's included
  int shadowDrawCalls = 0;  // of those, the shadow map's
  int64_t triangles = 0;
  int instances = 0;        // placements drawn in the view
  int shadowInstances = 0;  // placements drawn into the shadow map
  int culled = 0;
  int particles = 0;
  int uiTriangles = 0;
};

// The sun's shadow for one frame. The light looks along the sun's direction through an
// orthographic box that holds the camera's view out to the shadow distance (so the map follows the
// player), its position snapped to whole texels so that edges do not crawl as the view turns.
// Casters are the opaque meshes in or near that box, the ones outside the view included; their
// placements are copied into `instances` grouped by mesh alone, so the map costs one call per
// distinct mesh. Opaque lit surfaces receive the shadow; blended and additive ones neither cast
// nor receive it.
struct FrameShadow {
  bool enabled = false;
  int size = 2048;           // texels per side of the depth map
  Mat4 viewProjection;       // world to the light's clip space
  float texelWorld = 0.05f;  // world size of one texel
  float depthRange = 100;    // world depth the map spans
  float strength = 1;        // 1: only ambient light in shadow; 0: no darkening
  std::vector<InstanceData> instances;
  std::vector<MeshBatch> batches;
};

struct RenderFrame {
  int width = 1, height = 1;  // pixels
  float time = 0;             // game time, for surfaces that move by themselves
  bool hasCamera = false;
  FrameCamera camera;
  bool drawSky = true;
  Color clearColor{0.19f, 0.30f, 0.47f, 1};
  Vector3 skyColor, horizonColor, groundColor;
  FrameLighting lighting;
  FrameFog fog;
  FrameShadow shadow;

  std::vector<InstanceData> instances;
  std::vector<MeshBatch> meshBatches;  // in draw order
  std::vector<ParticleVertex> particleVertices;
  std::vector<ParticleBatch> particleBatches;  // in draw order; distortion ones last
  std::vector<UiVertex> uiVertices;
  std::vector<UiBatch> uiBatches;

  // Filled by the builder with what the frame will cost: the renderer draws exactly this.
  FrameStats stats;

  // Empties the lists and keeps their memory for the next frame.
  void Reset();
  bool NeedsScreenCopy() const;
  // The extra passes the canvas's blurred images cost (one each).
  int BlurPasses() const;
};

}  // namespace platform::gl
