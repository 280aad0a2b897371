// Drawing a RenderFrame with GL: set-up (programs, buffers, the draw target) and read-back. The
// resources (meshes, pictures, glyph pages, the shadow map) are in GlRendererResources.cpp, the
// frame's passes (shadow map, sky, meshes, particles) in GlRendererFrame.cpp, the screen's
// (distortion's copy, canvas, blur) in GlRendererScreen.cpp.
#include "platform/render/gl/GlRenderer.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/core/Log.h"
#include "platform/render/Mesh.h"
#include "platform/render/gl/GlRendererHelpers.h"
#include "platform/text/GlyphAtlas.h"

namespace platform::gl {
namespace {

// Brings a renderer from a bare context to one that can draw, and takes it down again. Create runs
// Init, which loads the function table, records how each program is to be built, compiles only the
// canvas program and makes the shared buffers, vertex arrays and white texture. The other programs
// pass through Ensure, which hands them to Compile on first use and remembers the outcome.
// EnsureTarget and ReleaseTarget keep the off-screen framebuffer in step with the wanted size and
// sample count. ReadPixels returns the picture with its rows flipped. An id of 0 means throughout
// that the object does not exist.
bool CompileStage(Functions& gl, GLenum type, const std::string& text, GLuint& out,
                  std::string& error) {
  out = gl.CreateShader(type);
  const char* src = text.c_str();
  // The null length array makes GL read the text up to its terminating zero. GL copies the source,
  // so the string need not outlive this call.
  gl.ShaderSource(out, 1, &src, nullptr);
  gl.CompileShader(out);
  GLint ok = 0;
  gl.GetShaderiv(out, GL_COMPILE_STATUS, &ok);
  if (ok) return true;
  // Zero-filled, so the text is terminated even if the driver writes nothing; a longer log is cut
  // to 2047 characters.
  char log[2048] = {};
  gl.GetShaderInfoLog(out, sizeof log, nullptr, log);
  error = std::string(type == GL_VERTEX_SHADER ? "vertex" : "fragment") + " shader: " + log;
  gl.DeleteShader(out);
  return false;
}

}  // namespace

// --- set-up ---

bool GlRenderer::Ensure(Program& p) {
  if (!p.tried && p.source) {
    // Set before compiling, so a program that fails is tried once and not again on every frame;
    // later calls just see id 0 and return false.
    p.tried = true;
    std::string error;
    if (!Compile(p.source(), p.defines, p, error)) {
      LogOnce("renderer", "a shader does not compile; what it draws is left out: " + error);
      // A link failure leaves the program object in p.id, whereas a stage failure leaves it at 0.
      // Clearing the id is what makes this and later calls return false.
      if (p.id) gl.DeleteProgram(p.id);
      p.id = 0;
    }
  }
  return p.id != 0;
}

// Gives -1 for a name that is not in the map, and GL ignores a uniform set at location -1. A
// uniform missing from kNames in Compile therefore goes unset without any error.
GLint GlRenderer::Program::U(const char* name) {
  const auto it = uniforms.find(name);
  return it == uniforms.end() ? -1 : it->second;
}

std::unique_ptr<GlRenderer> GlRenderer::Create(ProcLoader loader, Flavor flavor, std::string& error,
                                               int samples) {
  // The constructor is private, which rules out std::make_unique. If Init fails, the destructor
  // runs on the half-built renderer and frees what was already made.
  std::unique_ptr<GlRenderer> r(new GlRenderer());
  r->wantedSamples_ = samples;
  if (!r->Init(loader, flavor, error)) return nullptr;
  return r;
}

// Compiles both stages and links them, then resolves the uniforms and sets the texture units. On a
// link failure out.id keeps the failed program, which the caller has to delete: Ensure does so at
// once, and for the canvas program the destructor does.
bool GlRenderer::Compile(const ShaderProgramSource& src, const std::string& defines, Program& out,
                         std::string& error) {
  GLuint vs = 0, fs = 0;
  if (!CompileStage(gl, GL_VERTEX_SHADER,
                    ComposeShader(flavor_, ShaderStage::Vertex, defines, src.vertex), vs, error))
    return false;
  if (!CompileStage(gl, GL_FRAGMENT_SHADER,
                    ComposeShader(flavor_, ShaderStage::Fragment, defines, src.fragment), fs,
                    error)) {
    // The vertex stage has already compiled here and no program owns it yet, so it would leak.
    gl.DeleteShader(vs);
    return false;
  }
  out.id = gl.CreateProgram();
  gl.AttachShader(out.id, vs);
  gl.AttachShader(out.id, fs);
  gl.LinkProgram(out.id);
  // A shader deleted while attached is only marked; GL frees it when the program goes, so nothing
  // has to remember the two ids.
  gl.DeleteShader(vs);
  gl.DeleteShader(fs);
  GLint ok = 0;
  gl.GetProgramiv(out.id, GL_LINK_STATUS, &ok);
  if (!ok) {
    char log[2048] = {};
    gl.GetProgramInfoLog(out.id, sizeof log, nullptr, log);
    error = std::string("shader link (") + defines + "): " + log;
    return false;
  }
  // Every uniform the sources use, looked up once.
  static const char* const kNames[] = {"uViewProjection", "uTexture",
                                       "uCameraPosition", "uSunDirection",
                                       "uSunColor",       "uAmbientSky",
                                       "uAmbientEquator", "uAmbientGround",
                                       "uPointCount",     "uPointPositionRange",
                                       "uPointColor",     "uPointSpot",
                                       "uFogMode",        "uFogColor",
                                       "uFogParams",      "uForward",
                                       "uRight",          "uUp",
                                       "uTanHalf",        "uSkyColor",
                                       "uHorizonColor",   "uGroundColor",
                                       "uScreen",         "uScreenSize",
                                       "uTime",           "uPictures",
                                       "uGlyphs",         "uShadowOn",
                                       "uShadowMap",      "uShadowMatrix",
                                       "uShadowParams",   "uBlurStep",
                                       "uBlurRadius",     "uTargetSize"};
  // A uniform the program lacks, or that the GLSL compiler dropped as unused, is stored as -1,
  // which is why the settings below test for 0 or more.
  for (const char* name : kNames) out.uniforms[name] = gl.GetUniformLocation(out.id, name);
  // Uniform1i writes to the program in use, so this must come before the sampler settings. The
  // program stays in use on return.
  gl.UseProgram(out.id);
  // Fixed texture units: 0 the surface's picture (or the canvas pictures), 1 glyphs or the screen.
  if (out.U("uTexture") >= 0) gl.Uniform1i(out.U("uTexture"), 0);
  if (out.U("uPictures") >= 0) gl.Uniform1i(out.U("uPictures"), 0);
  if (out.U("uGlyphs") >= 0) gl.Uniform1i(out.U("uGlyphs"), 1);
  if (out.U("uScreen") >= 0) gl.Uniform1i(out.U("uScreen"), 1);
  if (out.U("uShadowMap") >= 0) gl.Uniform1i(out.U("uShadowMap"), 2);
  if (out.U("uShadowOn") >= 0) gl.Uniform1i(out.U("uShadowOn"), 0);
  return true;
}

bool GlRenderer::Init(ProcLoader loader, Flavor flavor, std::string& error) {
  flavor_ = flavor;
  // Has to come first, since every GL call below goes through the table it fills.
  if (!gl.Load(loader, error)) return false;
  const auto* renderer = reinterpret_cast<const char*>(gl.GetString(GL_RENDERER));
  const auto* version = reinterpret_cast<const char*>(gl.GetString(GL_VERSION));
  description_ = std::string(renderer ? renderer : "?") + ", " + (version ? version : "?");
  // Programs are compiled the first time a frame needs them (a start screen needs only the
  // canvas's), which on a software rasteriser is most of the start-up; the canvas's is compiled
  // here, so a context that cannot run the shaders at all is found at once.
  const auto later = [](Program& p, ShaderProgramSource (*source)(), const char* defines) {
    // Only notes the recipe. The defines pointer is kept rather than copied, so it must outlive
    // the program, as the string literals below do.
    p.source = source;
    p.defines = defines;
  };
  later(meshLit_, MeshShader, "LIT");
  later(meshLitPlain_, MeshShader, "LIT PLAIN VERTEX_LIGHT");
  later(meshUnlit_, MeshShader, "");
  later(meshAdditive_, MeshShader, "ADDITIVE");
  later(shadow_, ShadowShader, "");
  later(sky_, SkyShader, "");
  later(particles_, ParticleShader, "");
  later(distortion_, ParticleShader, "DISTORTION");
  later(canvas_, CanvasShader, "");
  later(blurPass_, CanvasShader, "BLUR_PASS");
  later(canvasBlur_, CanvasShader, "BLUR");
  // Compile is called directly here, not through Ensure. Without this mark, the first Ensure would
  // build the program a second time and overwrite the id, leaking the first one.
  canvas_.tried = true;
  if (!Compile(CanvasShader(), "", canvas_, error)) return false;

  // A core profile context refuses to draw without a bound vertex array, even when the shader
  // reads no attributes.
  gl.GenVertexArrays(1, &emptyVao_);
  gl.GenBuffers(1, &instanceBuffer_);
  gl.GenBuffers(1, &shadowInstanceBuffer_);

  gl.GenVertexArrays(1, &particleVao_);
  gl.GenBuffers(1, &particleBuffer_);
  gl.GenBuffers(1, &quadIndices_);
  // Bound first because a vertex array records the index buffer binding and the attribute pointers
  // made while it is bound. The array buffer binding itself is not recorded; each pointer captures
  // the buffer bound at that moment.
  gl.BindVertexArray(particleVao_);
  gl.BindBuffer(GL_ARRAY_BUFFER, particleBuffer_);
  gl.BindBuffer(GL_ELEMENT_ARRAY_BUFFER, quadIndices_);
  SetFloatAttribute(gl, 0, 3, sizeof(ParticleVertex), offsetof(ParticleVertex, position), 0);
  SetFloatAttribute(gl, 1, 2, sizeof(ParticleVertex), offsetof(ParticleVertex, uv), 0);
  SetFloatAttribute(gl, 2, 4, sizeof(ParticleVertex), offsetof(ParticleVertex, color), 0);

  gl.GenVertexArrays(1, &canvasVao_);
  gl.GenBuffers(1, &canvasBuffer_);
  gl.BindVertexArray(canvasVao_);
  gl.BindBuffer(GL_ARRAY_BUFFER, canvasBuffer_);
  SetFloatAttribute(gl, 0, 2, sizeof(UiVertex), offsetof(UiVertex, position), 0);
  SetFloatAttribute(gl, 1, 2, sizeof(UiVertex), offsetof(UiVertex, uv), 0);
  SetFloatAttribute(gl, 2, 4, sizeof(UiVertex), offsetof(UiVertex, color), 0);
  SetFloatAttribute(gl, 3, 1, sizeof(UiVertex), offsetof(UiVertex, glyph), 0);
  gl.BindVertexArray(0);

  // One opaque white texel: a colour multiplied by it comes out unchanged.
  const uint8_t white[4] = {255, 255, 255, 255};
  gl.GenTextures(1, &white_);
  gl.BindTexture(GL_TEXTURE_2D, white_);
  gl.TexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, white);
  gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
  // GL calls do not report failure themselves but leave an error flag, so one check here covers
  // the object creation above.
  const GLenum err = gl.GetError();
  if (err != GL_NO_ERROR) {
    error = "GL error " + std::to_string(err) + " while setting up the renderer";
    return false;
  }
  return true;
}

GlRenderer::~GlRenderer() {
  // Null when loading failed before reaching this entry, in which case no GL object was made. If
  // loading failed further down the list, the ids are all 0 and the maps empty, so nothing below
  // calls a missing function.
  if (!gl.DeleteBuffers) return;
  ReleaseTarget();
  for (auto& [mesh, m] : meshes_) {
    gl.DeleteVertexArrays(1, &m.vao);
    gl.DeleteBuffers(1, &m.vertices);
    gl.DeleteBuffers(1, &m.indices);
  }
  for (auto& [id, t] : textures_) gl.DeleteTextures(1, &t);
  for (const GLuint t : glyphPages_) gl.DeleteTextures(1, &t);
  for (const GLuint t : {white_, pictures_, screenCopy_, shadowMap_, blurTexture_})
    if (t) gl.DeleteTextures(1, &t);
  for (const GLuint f : {shadowFbo_, blurFbo_})
    if (f) gl.DeleteFramebuffers(1, &f);
  for (const GLuint b :
       {instanceBuffer_, particleBuffer_, quadIndices_, canvasBuffer_, shadowInstanceBuffer_})
    if (b) gl.DeleteBuffers(1, &b);
  for (const GLuint v : {emptyVao_, particleVao_, canvasVao_})
    if (v) gl.DeleteVertexArrays(1, &v);
  for (Program* p : {&meshLit_, &meshLitPlain_, &meshUnlit_, &meshAdditive_, &shadow_, &sky_,
                     &particles_, &distortion_, &canvas_, &blurPass_, &canvasBlur_})
    if (p->id) gl.DeleteProgram(p->id);
}

void GlRenderer::ReleaseTarget() {
  if (target_.fbo) gl.DeleteFramebuffers(1, &target_.fbo);
  if (target_.resolveFbo) gl.DeleteFramebuffers(1, &target_.resolveFbo);
  if (target_.color) gl.DeleteRenderbuffers(1, &target_.color);
  if (target_.depth) gl.DeleteRenderbuffers(1, &target_.depth);
  // Zeroes the ids, size and sample count together, so a second release does nothing, Samples()
  // reports 0 and EnsureTarget sees that it must build anew.
  target_ = Target{};
  screenCopyWidth_ = screenCopyHeight_ = 0;  // its resolve framebuffer went with the target
}

// Returns true when target_ matches the request, rebuilding it only if the size or sample count
// changed. It returns false when the scene is to go straight to the window.
bool GlRenderer::EnsureTarget(int width, int height, bool scaled) {
  if (targetFailed_ || (wantedSamples_ <= 1 && !scaled)) {
    if (target_.fbo) ReleaseTarget();
    return false;
  }
  GLint maxSamples = 0;
  gl.GetIntegerv(GL_MAX_SAMPLES, &maxSamples);
  // Wanting 8 where the context allows 4 gives 4. Wanting 1 gives 0, which is still useful for a
  // scaled picture that needs its own framebuffer.
  const int samples =
      wantedSamples_ > 1 ? std::min(wantedSamples_, static_cast<int>(maxSamples)) : 0;
  if (target_.fbo && target_.width == width && target_.height == height &&
      target_.samples == samples)
    return true;
  ReleaseTarget();
  if (samples <= 1 && !scaled) {
    targetFailed_ = true;
    return false;
  }
  gl.GenFramebuffers(1, &target_.fbo);
  gl.GenRenderbuffers(1, &target_.color);
  gl.GenRenderbuffers(1, &target_.depth);
  gl.BindRenderbuffer(GL_RENDERBUFFER, target_.color);
  // A count of 0 makes ordinary single-sampled storage. Colour and depth must use the same count,
  // or the framebuffer is incomplete.
  gl.RenderbufferStorageMultisample(GL_RENDERBUFFER, samples, GL_RGBA8, width, height);
  gl.BindRenderbuffer(GL_RENDERBUFFER, target_.depth);
  gl.RenderbufferStorageMultisample(GL_RENDERBUFFER, samples, GL_DEPTH_COMPONENT24, width, height);
  gl.BindFramebuffer(GL_FRAMEBUFFER, target_.fbo);
  gl.FramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, target_.color);
  gl.FramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, target_.depth);
  const bool complete = gl.CheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
  gl.BindFramebuffer(GL_FRAMEBUFFER, 0);
  if (!complete || gl.GetError() != GL_NO_ERROR) {
    LogOnce("renderer", "no multisampled framebuffer; edges are drawn without smoothing");
    // Deletes the partly built objects; the flag set next sends later calls out at the first test,
    // so the attempt and its message are not repeated each frame.
    ReleaseTarget();
    targetFailed_ = true;
    return false;
  }
  target_.width = width;
  target_.height = height;
  target_.samples = samples;
  return true;
}

// --- read-back ---

std::vector<uint8_t> GlRenderer::ReadPixels(int width, int height) {
  // Widened before multiplying, since a large picture's byte count can exceed an int. A 1920 x
  // 1080 screen takes 8,294,400 bytes.
  std::vector<uint8_t> bottomUp(static_cast<size_t>(width) * static_cast<size_t>(height) * 4);
  gl.PixelStorei(GL_PACK_ALIGNMENT, 1);
  gl.ReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, bottomUp.data());
  std::vector<uint8_t> topDown(bottomUp.size());
  const size_t row = static_cast<size_t>(width) * 4;
  // GL's row 0 is the bottom of the picture. With a height of 3, output rows 0, 1 and 2 come from
  // rows 2, 1 and 0.
  for (int y = 0; y < height; ++y)
    std::memcpy(&topDown[static_cast<size_t>(y) * row],
                &bottomUp[static_cast<size_t>(height - 1 - y) * row], row);
  return topDown;
}

}  // namespace platform::gl
