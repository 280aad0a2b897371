// The GPU half of the renderer: draws a RenderFrame with OpenGL 3.3 core or OpenGL ES 3.0.
//
//   std::string error;
//   auto gl = GlRenderer::Create(SDL_GL_GetProcAddress, Flavor::Desktop33, error);
//   builder.Build(world, w, h, frame);
//   gl->Draw(frame, builder.Textures(), builder.Canvas().Atlas(), builder.Canvas().Glyphs());
//   std::vector<uint8_t> rgba = gl->ReadPixels(w, h);   // before the buffers are swapped
//
// The scene is drawn into a multisampled framebuffer of the renderer's own (4 samples where the
// context has them) and resolved into the window's framebuffer at the end of Draw, so edges are
// smooth in the window and in screenshots alike. Without multisampling it draws straight into the
// window's framebuffer.
//
// A canvas image with a blurring material copies what is drawn so far into a texture (resolving
// the multisampled picture first), blurs it across into a second texture and draws itself
// blurring that down.
//
// When the frame's sun casts shadows, its depth map is drawn first into a depth texture of the
// renderer's own (texture unit 2 while the scene is drawn); a context without depth textures
// draws without shadows and says so once.
//
// The context must be current on the calling thread for the renderer's whole life. Meshes are
// uploaded the first time a frame draws them and kept; pictures likewise; the per-frame lists
// (instances, particle quads, canvas triangles) stream through buffers reused every frame.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/render/Quality.h"
#include "platform/render/gl/GlApi.h"
#include "platform/render/gl/RenderFrame.h"
#include "platform/render/gl/Shaders.h"
#include "platform/render/gl/Textures.h"

namespace platform {
class GlyphAtlas;
}

namespace platform::gl {

class GlRenderer {
 public:
  // Loads the functions, compiles the programs and makes the buffers; nullptr with `error` when
  // the context lacks a function or a shader does not compile.
  // `samples` is the multisampling wanted (clamped to what the context has; 0 or 1: none).
  static std::unique_ptr<GlRenderer> Create(ProcLoader loader, Flavor flavor, std::string& error,
                                            int samples = 4);
  ~GlRenderer();
  GlRenderer(const GlRenderer&) = delete;
  GlRenderer& operator=(const GlRenderer&) = delete;

  void Draw(const RenderFrame& frame, const TextureTable& textures, UiAtlas& pictures,
            GlyphAtlas* glyphs);
  // Multisampling, highlights and render scale for the next frames (the shadow map's size and the
  // particles are the FrameBuilder's part of a tier).
  void SetQuality(const QualitySettings& quality);
  // The framebuffer's pixels, RGBA, rows from the top of the screen.
  std::vector<uint8_t> ReadPixels(int width, int height);

  // What the last Draw issued (draw calls and triangles counted at the GL calls).
  const FrameStats& LastStats() const { return stats_; }
  // GL_RENDERER and GL_VERSION of the context.
  const std::string& Description() const { return description_; }
  // Samples per pixel of the scene's framebuffer (0 when drawing straight to the window).
  int Samples() const { return target_.samples; }

 private:
  struct Program {
    GLuint id = 0;
    std::unordered_map<std::string, GLint> uniforms;
    ShaderProgramSource (*source)() = nullptr;  // compiled from this the first time it is needed
    const char* defines = "";
    bool tried = false;
    GLint U(const char* name);
  };
  struct GpuMesh {
    GLuint vao = 0, vertices = 0, indices = 0;
    GLsizei indexCount = 0;
    size_t vertexCount = 0;
  };

  // The multisampled framebuffer and the single-sampled one its picture is resolved into for the
  // distortion pass.
  struct Target {
    GLuint fbo = 0, color = 0, depth = 0, resolveFbo = 0;
    int width = 0, height = 0, samples = 0;
  };

  GlRenderer() = default;
  // The framebuffer the scene is drawn into: multisampled, or smaller than the window (`scaled`);
  // false to draw straight into the window.
  bool EnsureTarget(int width, int height, bool scaled);
  void ReleaseTarget();
  bool Init(ProcLoader loader, Flavor flavor, std::string& error);
  bool Compile(const ShaderProgramSource& src, const std::string& defines, Program& out,
               std::string& error);
  GpuMesh& MeshFor(const Mesh& mesh);
  GLuint TextureFor(uint16_t id, const TextureTable& textures);
  void UploadPictures(UiAtlas& pictures);
  void UploadGlyphs(GlyphAtlas& glyphs);
  void SetSurfaceState(const Surface& s);
  void SetFrameUniforms(Program& p, const RenderFrame& frame);
  // The depth texture and its framebuffer at `size` texels a side; false when the context lacks
  // them.
  bool EnsureShadowMap(int size);
  void DrawShadowMap(const RenderFrame& frame);
  void DrawSky(const RenderFrame& frame);
  // Mesh batches [first, end); the opaque ones come first in a frame.
  void DrawMeshes(const RenderFrame& frame, const TextureTable& textures, size_t first, size_t end);
  static size_t OpaqueBatches(const RenderFrame& frame);
  // The lit program of the current quality (compiled the first time it is wanted).
  Program& LitProgram();
  void DrawParticles(const RenderFrame& frame, const TextureTable& textures, bool distortion);
  void CopyScreen(const RenderFrame& frame);
  // The picture drawn so far, in the screen-copy texture (resolved when multisampled).
  void ResolveInto(int width, int height);
  void DrawCanvas(const RenderFrame& frame);
  // The texture and framebuffer the across pass of a blurred image draws into; false without.
  bool EnsureBlurTarget(int width, int height);
  // A batch of a blurred image: copy the screen, blur it across, draw the image blurring down.
  void DrawBlurredImage(const RenderFrame& frame, const UiBatch& batch);
  void Stream(GLuint buffer, GLenum target, const void* data, size_t bytes, size_t& capacity);

  Functions gl;
  Flavor flavor_ = Flavor::Desktop33;
  std::string description_;
  // Compiles the program the first time it is needed; false when it does not compile.
  bool Ensure(Program& p);

  Program meshLitPlain_;
  bool highlights_ = true;
  float renderScale_ = 1;
  int drawWidth_ = 1, drawHeight_ = 1;  // the picture drawn this frame, in pixels
  Program meshLit_, meshUnlit_, meshAdditive_, shadow_, sky_, particles_, distortion_, canvas_,
      blurPass_, canvasBlur_;
  std::unordered_map<const Mesh*, GpuMesh> meshes_;
  std::unordered_map<uint16_t, GLuint> textures_;
  GLuint white_ = 0, pictures_ = 0, screenCopy_ = 0;
  int screenCopyWidth_ = 0, screenCopyHeight_ = 0;
  GLuint blurTexture_ = 0, blurFbo_ = 0;
  int blurWidth_ = 0, blurHeight_ = 0;
  bool blurFailed_ = false;
  std::vector<GLuint> glyphPages_;
  GLuint emptyVao_ = 0;
  GLuint instanceBuffer_ = 0, particleVao_ = 0, particleBuffer_ = 0, quadIndices_ = 0,
         canvasVao_ = 0, canvasBuffer_ = 0;
  size_t instanceCapacity_ = 0, particleCapacity_ = 0, canvasCapacity_ = 0, quadIndexCapacity_ = 0;
  GLuint shadowMap_ = 0, shadowFbo_ = 0, shadowInstanceBuffer_ = 0;
  int shadowSize_ = 0;
  size_t shadowInstanceCapacity_ = 0;
  bool shadowFailed_ = false;
  bool shadowActive_ = false;  // this frame's surfaces look up the shadow map
  FrameStats stats_;
  int wantedSamples_ = 4;
  bool targetFailed_ = false;
  Target target_;
};

}  // namespace platform::gl
