// Drawing a RenderFrame with GL.
//
// Sections: set-up (programs, buffers); resources (meshes, pictures, glyph pages, the shadow
// map); the frame (shadow map, sky, meshes, particles, distortion, canvas); read-back.
#include "platform/render/gl/GlRenderer.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/core/Log.h"
#include "platform/render/Mesh.h"
#include "platform/text/GlyphAtlas.h"

namespace platform::gl {
namespace {

constexpr GLuint kInstanceFirstAttribute = 3;
constexpr int kInstanceAttributes = 7;

bool CompileStage(Functions& gl, GLenum type, const std::string& text, GLuint& out, std::string& error) {
  out = gl.CreateShader(type);
  const char* src = text.c_str();
  gl.ShaderSource(out, 1, &src, nullptr);
  gl.CompileShader(out);
  GLint ok = 0;
  gl.GetShaderiv(out, GL_COMPILE_STATUS, &ok);
  if (ok) return true;
  char log[2048] = {};
  gl.GetShaderInfoLog(out, sizeof log, nullptr, log);
  error = std::string(type == GL_VERTEX_SHADER ? "vertex" : "fragment") + " shader: " + log;
  gl.DeleteShader(out);
  return false;
}

// Smooth sampling, clamped at the edges, for the bound 2D texture.
void SmoothClamped(Functions& gl) {
  gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
}

void SetFloatAttribute(Functions& gl, GLuint index, int size, size_t stride, size_t offset, GLuint divisor) {
  gl.EnableVertexAttribArray(index);
  gl.VertexAttribPointer(index, size, GL_FLOAT, GL_FALSE, static_cast<GLsizei>(stride),
                         reinterpret_cast<const void*>(offset));
  gl.VertexAttribDivisor(index, divisor);
}

}  // namespace

// --- set-up ---

bool GlRenderer::Ensure(Program& p) {
  if (!p.tried && p.source) {
    p.tried = true;
    std::string error;
    if (!Compile(p.source(), p.defines, p, error)) {
      LogOnce("renderer", "a shader does not compile; what it draws is left out: " + error);
      if (p.id) gl.DeleteProgram(p.id);
      p.id = 0;
    }
  }
  return p.id != 0;
}

GLint GlRenderer::Program::U(const char* name) {
  const auto it = uniforms.find(name);
  return it == uniforms.end() ? -1 : it->second;
}

std::unique_ptr<GlRenderer> GlRenderer::Create(ProcLoader loader, Flavor flavor, std::string& error, int samples) {
  std::unique_ptr<GlRenderer> r(new GlRenderer());
  r->wantedSamples_ = samples;
  if (!r->Init(loader, flavor, error)) return nullptr;
  return r;
}

bool GlRenderer::Compile(const ShaderProgramSource& src, const std::string& defines, Program& out,
                         std::string& error) {
  GLuint vs = 0, fs = 0;
  if (!CompileStage(gl, GL_VERTEX_SHADER, ComposeShader(flavor_, ShaderStage::Vertex, defines, src.vertex), vs, error))
    return false;
  if (!CompileStage(gl, GL_FRAGMENT_SHADER, ComposeShader(flavor_, ShaderStage::Fragment, defines, src.fragment), fs,
                    error)) {
    gl.DeleteShader(vs);
    return false;
  }
  out.id = gl.CreateProgram();
  gl.AttachShader(out.id, vs);
  gl.AttachShader(out.id, fs);
  gl.LinkProgram(out.id);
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
  static const char* const kNames[] = {
      "uViewProjection", "uTexture",       "uCameraPosition", "uSunDirection",       "uSunColor",
      "uAmbientSky",     "uAmbientEquator", "uAmbientGround", "uPointCount",         "uPointPositionRange",
      "uPointColor",     "uPointSpot",     "uFogMode",        "uFogColor",           "uFogParams",
      "uForward",        "uRight",         "uUp",             "uTanHalf",            "uSkyColor",
      "uHorizonColor",   "uGroundColor",   "uScreen",         "uScreenSize",         "uTime",
      "uPictures",       "uGlyphs",        "uShadowOn",       "uShadowMap",          "uShadowMatrix",
      "uShadowParams", "uBlurStep",      "uBlurRadius",     "uTargetSize"};
  for (const char* name : kNames) out.uniforms[name] = gl.GetUniformLocation(out.id, name);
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
  if (!gl.Load(loader, error)) return false;
  const auto* renderer = reinterpret_cast<const char*>(gl.GetString(GL_RENDERER));
  const auto* version = reinterpret_cast<const char*>(gl.GetString(GL_VERSION));
  description_ = std::string(renderer ? renderer : "?") + ", " + (version ? version : "?");
  // Programs are compiled the first time a frame needs them (a start screen needs only the
  // canvas's), which on a software rasteriser is most of the start-up; the canvas's is compiled
  // here, so a context that cannot run the shaders at all is found at once.
  const auto later = [](Program& p, ShaderProgramSource (*source)(), const char* defines) {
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
  canvas_.tried = true;
  if (!Compile(CanvasShader(), "", canvas_, error)) return false;

  gl.GenVertexArrays(1, &emptyVao_);
  gl.GenBuffers(1, &instanceBuffer_);
  gl.GenBuffers(1, &shadowInstanceBuffer_);

  gl.GenVertexArrays(1, &particleVao_);
  gl.GenBuffers(1, &particleBuffer_);
  gl.GenBuffers(1, &quadIndices_);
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

  const uint8_t white[4] = {255, 255, 255, 255};
  gl.GenTextures(1, &white_);
  gl.BindTexture(GL_TEXTURE_2D, white_);
  gl.TexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, white);
  gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
  const GLenum err = gl.GetError();
  if (err != GL_NO_ERROR) {
    error = "GL error " + std::to_string(err) + " while setting up the renderer";
    return false;
  }
  return true;
}

GlRenderer::~GlRenderer() {
  if (!gl.DeleteBuffers) return;
  ReleaseTarget();
  for (auto& [mesh, m] : meshes_) {
    gl.DeleteVertexArrays(1, &m.vao);
    gl.DeleteBuffers(1, &m.vertices);
    gl.DeleteBuffers(1, &m.indices);
  }
  for (auto& [id, t] : textures_) gl.DeleteTextures(1, &t);
  for (GLuint t : glyphPages_) gl.DeleteTextures(1, &t);
  for (GLuint t : {white_, pictures_, screenCopy_, shadowMap_, blurTexture_})
    if (t) gl.DeleteTextures(1, &t);
  for (GLuint f : {shadowFbo_, blurFbo_})
    if (f) gl.DeleteFramebuffers(1, &f);
  for (GLuint b : {instanceBuffer_, particleBuffer_, quadIndices_, canvasBuffer_, shadowInstanceBuffer_})
    if (b) gl.DeleteBuffers(1, &b);
  for (GLuint v : {emptyVao_, particleVao_, canvasVao_})
    if (v) gl.DeleteVertexArrays(1, &v);
  for (Program* p : {&meshLit_, &meshLitPlain_, &meshUnlit_, &meshAdditive_, &shadow_, &sky_, &particles_,
                     &distortion_, &canvas_, &blurPass_, &canvasBlur_})
    if (p->id) gl.DeleteProgram(p->id);
}

void GlRenderer::ReleaseTarget() {
  if (target_.fbo) gl.DeleteFramebuffers(1, &target_.fbo);
  if (target_.resolveFbo) gl.DeleteFramebuffers(1, &target_.resolveFbo);
  if (target_.color) gl.DeleteRenderbuffers(1, &target_.color);
  if (target_.depth) gl.DeleteRenderbuffers(1, &target_.depth);
  target_ = Target{};
  screenCopyWidth_ = screenCopyHeight_ = 0;  // its resolve framebuffer went with the target
}

bool GlRenderer::EnsureTarget(int width, int height, bool scaled) {
  if (targetFailed_ || (wantedSamples_ <= 1 && !scaled)) {
    if (target_.fbo) ReleaseTarget();
    return false;
  }
  GLint maxSamples = 0;
  gl.GetIntegerv(GL_MAX_SAMPLES, &maxSamples);
  const int samples = wantedSamples_ > 1 ? std::min(wantedSamples_, static_cast<int>(maxSamples)) : 0;
  if (target_.fbo && target_.width == width && target_.height == height && target_.samples == samples) return true;
  ReleaseTarget();
  if (samples <= 1 && !scaled) {
    targetFailed_ = true;
    return false;
  }
  gl.GenFramebuffers(1, &target_.fbo);
  gl.GenRenderbuffers(1, &target_.color);
  gl.GenRenderbuffers(1, &target_.depth);
  gl.BindRenderbuffer(GL_RENDERBUFFER, target_.color);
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
    ReleaseTarget();
    targetFailed_ = true;
    return false;
  }
  target_.width = width;
  target_.height = height;
  target_.samples = samples;
  return true;
}

// --- resources ---

GlRenderer::GpuMesh& GlRenderer::MeshFor(const Mesh& mesh) {
  GpuMesh& m = meshes_[&mesh];
  if (m.vao && m.vertexCount == mesh.vertices.size() && static_cast<size_t>(m.indexCount) == mesh.indices.size())
    return m;
  if (!m.vao) {
    gl.GenVertexArrays(1, &m.vao);
    gl.GenBuffers(1, &m.vertices);
    gl.GenBuffers(1, &m.indices);
  }
  // Interleaved position, normal, uv.
  std::vector<float> data(mesh.vertices.size() * 8, 0.0f);
  for (size_t i = 0; i < mesh.vertices.size(); ++i) {
    float* v = &data[i * 8];
    v[0] = mesh.vertices[i].x, v[1] = mesh.vertices[i].y, v[2] = mesh.vertices[i].z;
    if (i < mesh.normals.size()) v[3] = mesh.normals[i].x, v[4] = mesh.normals[i].y, v[5] = mesh.normals[i].z;
    if (i < mesh.uvs.size()) v[6] = mesh.uvs[i].x, v[7] = mesh.uvs[i].y;
  }
  gl.BindVertexArray(m.vao);
  gl.BindBuffer(GL_ARRAY_BUFFER, m.vertices);
  gl.BufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(data.size() * sizeof(float)), data.data(), GL_STATIC_DRAW);
  SetFloatAttribute(gl, 0, 3, 8 * sizeof(float), 0, 0);
  SetFloatAttribute(gl, 1, 3, 8 * sizeof(float), 3 * sizeof(float), 0);
  SetFloatAttribute(gl, 2, 2, 8 * sizeof(float), 6 * sizeof(float), 0);
  gl.BindBuffer(GL_ELEMENT_ARRAY_BUFFER, m.indices);
  gl.BufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(mesh.indices.size() * sizeof(uint32_t)),
                mesh.indices.data(), GL_STATIC_DRAW);
  gl.BindVertexArray(0);
  m.indexCount = static_cast<GLsizei>(mesh.indices.size());
  m.vertexCount = mesh.vertices.size();
  return m;
}

GLuint GlRenderer::TextureFor(uint16_t id, const TextureTable& table) {
  if (id == 0) return white_;
  const auto it = textures_.find(id);
  if (it != textures_.end()) return it->second;
  const Picture* p = table.PictureOf(id);
  if (!p) return white_;
  GLuint t = 0;
  gl.GenTextures(1, &t);
  gl.BindTexture(GL_TEXTURE_2D, t);
  gl.PixelStorei(GL_UNPACK_ALIGNMENT, 1);
  gl.TexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, p->width, p->height, 0, GL_RGBA, GL_UNSIGNED_BYTE, p->rgba.data());
  gl.GenerateMipmap(GL_TEXTURE_2D);
  gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
  gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  const GLint wrap = p->tiles ? GL_REPEAT : GL_CLAMP_TO_EDGE;
  gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrap);
  gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrap);
  return textures_[id] = t;
}

void GlRenderer::UploadPictures(UiAtlas& pictures) {
  const bool fresh = !pictures_;
  if (fresh) {
    gl.GenTextures(1, &pictures_);
    gl.BindTexture(GL_TEXTURE_2D, pictures_);
    SmoothClamped(gl);
  }
  if (!pictures.TakeDirty() && !fresh) return;
  gl.BindTexture(GL_TEXTURE_2D, pictures_);
  gl.PixelStorei(GL_UNPACK_ALIGNMENT, 1);
  gl.TexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, UiAtlas::kSize, UiAtlas::kSize, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                pictures.Pixels().data());
}

void GlRenderer::UploadGlyphs(GlyphAtlas& glyphs) {
  const int size = glyphs.PageSize();
  gl.PixelStorei(GL_UNPACK_ALIGNMENT, 1);
  for (int page = 0; page < glyphs.PageCount(); ++page) {
    const bool fresh = static_cast<size_t>(page) >= glyphPages_.size();
    if (fresh) {
      GLuint t = 0;
      gl.GenTextures(1, &t);
      gl.BindTexture(GL_TEXTURE_2D, t);
      SmoothClamped(gl);
      gl.TexImage2D(GL_TEXTURE_2D, 0, GL_R8, size, size, 0, GL_RED, GL_UNSIGNED_BYTE, glyphs.Page(page).pixels.data());
      glyphPages_.push_back(t);
      glyphs.TakeDirty(page);
      continue;
    }
    const AtlasRect dirty = glyphs.TakeDirty(page);
    if (dirty.Empty()) continue;
    // Whole rows of the dirty band: rows are contiguous in the page's memory.
    gl.BindTexture(GL_TEXTURE_2D, glyphPages_[static_cast<size_t>(page)]);
    const uint8_t* rows = glyphs.Page(page).pixels.data() + static_cast<size_t>(dirty.y0) * static_cast<size_t>(size);
    gl.TexSubImage2D(GL_TEXTURE_2D, 0, 0, dirty.y0, size, dirty.y1 - dirty.y0, GL_RED, GL_UNSIGNED_BYTE, rows);
  }
}

bool GlRenderer::EnsureShadowMap(int size) {
  if (shadowFailed_) return false;
  if (shadowMap_ && shadowSize_ == size) return true;
  if (!shadowMap_) gl.GenTextures(1, &shadowMap_);
  if (!shadowFbo_) gl.GenFramebuffers(1, &shadowFbo_);
  gl.ActiveTexture(GL_TEXTURE2);
  gl.BindTexture(GL_TEXTURE_2D, shadowMap_);
  gl.TexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, size, size, 0, GL_DEPTH_COMPONENT, GL_UNSIGNED_INT, nullptr);
  // Linear filtering of a compared depth texture blends four comparisons: the soft edge's base.
  SmoothClamped(gl);
  gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
  gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
  gl.ActiveTexture(GL_TEXTURE0);
  gl.BindFramebuffer(GL_FRAMEBUFFER, shadowFbo_);
  gl.FramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, shadowMap_, 0);
  const GLenum none = GL_NONE;
  gl.DrawBuffers(1, &none);
  gl.ReadBuffer(GL_NONE);
  const bool complete = gl.CheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
  gl.BindFramebuffer(GL_FRAMEBUFFER, 0);
  if (!complete || gl.GetError() != GL_NO_ERROR) {
    LogOnce("renderer", "no depth texture for the sun's shadow; drawn without shadows");
    shadowFailed_ = true;
    return false;
  }
  shadowSize_ = size;
  return true;
}

void GlRenderer::Stream(GLuint buffer, GLenum target, const void* data, size_t bytes, size_t& capacity) {
  gl.BindBuffer(target, buffer);
  if (bytes > capacity) {
    capacity = std::max(bytes, capacity * 2);
    gl.BufferData(target, static_cast<GLsizeiptr>(capacity), nullptr, GL_STREAM_DRAW);
  }
  if (bytes) gl.BufferSubData(target, 0, static_cast<GLsizeiptr>(bytes), data);
}

// --- the frame ---

void GlRenderer::SetSurfaceState(const Surface& s) {
  gl.FrontFace(s.mirrored ? GL_CCW : GL_CW);
  switch (s.blend) {
    case Blend::Opaque:
      gl.Disable(GL_BLEND);
      gl.DepthMask(GL_TRUE);
      break;
    case Blend::Alpha:
      gl.Enable(GL_BLEND);
      gl.BlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
      gl.DepthMask(GL_FALSE);
      break;
    case Blend::Additive:
      gl.Enable(GL_BLEND);
      gl.BlendFunc(GL_SRC_ALPHA, GL_ONE);
      gl.DepthMask(GL_FALSE);
      break;
  }
}

void GlRenderer::SetFrameUniforms(Program& p, const RenderFrame& f) {
  Ensure(p);
  gl.UseProgram(p.id);
  const FrameLighting& L = f.lighting;
  auto v3 = [&](const char* name, const Vector3& v) {
    if (p.U(name) >= 0) gl.Uniform3fv(p.U(name), 1, &v.x);
  };
  if (p.U("uViewProjection") >= 0) gl.UniformMatrix4fv(p.U("uViewProjection"), 1, GL_FALSE, f.camera.viewProjection.m.data());
  v3("uCameraPosition", f.camera.position);
  v3("uSunDirection", L.sunDirection);
  v3("uSunColor", L.sunColor);
  v3("uAmbientSky", L.ambientSky);
  v3("uAmbientEquator", L.ambientEquator);
  v3("uAmbientGround", L.ambientGround);
  if (p.U("uPointCount") >= 0) {
    float pos[kMaxPointLights * 4] = {}, color[kMaxPointLights * 4] = {}, spot[kMaxPointLights * 4] = {};
    for (int i = 0; i < L.pointCount; ++i) {
      const PointLightData& pl = L.points[i];
      const float a[4] = {pl.position.x, pl.position.y, pl.position.z, pl.range};
      const float c[4] = {pl.color.x, pl.color.y, pl.color.z, 0};
      const float s[4] = {pl.spotDirection.x, pl.spotDirection.y, pl.spotDirection.z, pl.spotCosine};
      std::memcpy(pos + i * 4, a, sizeof a);
      std::memcpy(color + i * 4, c, sizeof c);
      std::memcpy(spot + i * 4, s, sizeof s);
    }
    gl.Uniform1i(p.U("uPointCount"), L.pointCount);
    gl.Uniform4fv(p.U("uPointPositionRange"), kMaxPointLights, pos);
    gl.Uniform4fv(p.U("uPointColor"), kMaxPointLights, color);
    gl.Uniform4fv(p.U("uPointSpot"), kMaxPointLights, spot);
  }
  if (p.U("uFogMode") >= 0) gl.Uniform1i(p.U("uFogMode"), f.fog.mode);
  v3("uFogColor", f.fog.color);
  const Vector3 fogParams{f.fog.start, f.fog.end, f.fog.density};
  v3("uFogParams", fogParams);
  // Surfaces read the screen at gl_FragCoord: the size of the picture drawn into.
  if (p.U("uScreenSize") >= 0) gl.Uniform2f(p.U("uScreenSize"), static_cast<float>(drawWidth_), static_cast<float>(drawHeight_));
  if (p.U("uTime") >= 0) gl.Uniform1f(p.U("uTime"), f.time);
  if (p.U("uShadowMatrix") >= 0) {
    gl.UniformMatrix4fv(p.U("uShadowMatrix"), 1, GL_FALSE, f.shadow.viewProjection.m.data());
    // Normal offset of one texel; a depth bias of half a texel's worth of depth.
    const float params[4] = {f.shadow.texelWorld, f.shadow.strength,
                             0.5f * f.shadow.texelWorld / std::max(f.shadow.depthRange, 1e-3f),
                             1.0f / static_cast<float>(std::max(f.shadow.size, 1))};
    gl.Uniform4fv(p.U("uShadowParams"), 1, params);
  }
}

void GlRenderer::SetQuality(const QualitySettings& q) {
  wantedSamples_ = q.samples;
  highlights_ = q.highlights;
  renderScale_ = std::clamp(q.renderScale, 0.25f, 1.0f);
}

void GlRenderer::Draw(const RenderFrame& frame, const TextureTable& textures, UiAtlas& pictures, GlyphAtlas* glyphs) {
  stats_ = FrameStats{};
  drawWidth_ = std::max(1, static_cast<int>(std::lround(frame.width * renderScale_)));
  drawHeight_ = std::max(1, static_cast<int>(std::lround(frame.height * renderScale_)));
  const bool scaled = drawWidth_ != frame.width || drawHeight_ != frame.height;
  shadowActive_ = frame.hasCamera && frame.shadow.enabled && EnsureShadowMap(frame.shadow.size);
  if (shadowActive_) DrawShadowMap(frame);
  const bool offscreen = EnsureTarget(drawWidth_, drawHeight_, scaled);
  if (!offscreen) drawWidth_ = frame.width, drawHeight_ = frame.height;
  gl.BindFramebuffer(GL_FRAMEBUFFER, offscreen ? target_.fbo : 0);
  gl.Viewport(0, 0, drawWidth_, drawHeight_);
  gl.Disable(GL_SCISSOR_TEST);
  gl.DepthMask(GL_TRUE);
  gl.ColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
  const Color& c = frame.clearColor;
  gl.ClearColor(c.r, c.g, c.b, 1);
  gl.Clear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  // The cleared alpha stays opaque: a compositor may show the window's alpha.
  gl.ColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_FALSE);
  if (frame.hasCamera) {
    gl.Enable(GL_DEPTH_TEST);
    gl.DepthFunc(GL_LEQUAL);
    gl.Enable(GL_CULL_FACE);
    gl.CullFace(GL_BACK);
    // The sky after the opaque meshes, at the far plane: it shades only the pixels they left.
    const size_t opaque = OpaqueBatches(frame);
    DrawMeshes(frame, textures, 0, opaque);
    if (frame.drawSky) DrawSky(frame);
    DrawMeshes(frame, textures, opaque, frame.meshBatches.size());
    DrawParticles(frame, textures, false);
    if (frame.NeedsScreenCopy()) {
      CopyScreen(frame);
      DrawParticles(frame, textures, true);
    }
  }
  gl.Disable(GL_DEPTH_TEST);
  gl.Disable(GL_CULL_FACE);
  gl.DepthMask(GL_TRUE);
  UploadPictures(pictures);
  if (glyphs) UploadGlyphs(*glyphs);
  DrawCanvas(frame);
  gl.BindVertexArray(0);
  gl.Disable(GL_BLEND);
  gl.ColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
  if (offscreen) {
    // Resolve into a texture of the same format first: ES resolves only between equal formats,
    // and the window's framebuffer may have no alpha. Then copy that to the window, scaled up
    // smoothly when the picture was drawn smaller.
    ResolveInto(drawWidth_, drawHeight_);
    gl.BindFramebuffer(GL_READ_FRAMEBUFFER, target_.resolveFbo);
    gl.BindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    gl.BlitFramebuffer(0, 0, drawWidth_, drawHeight_, 0, 0, frame.width, frame.height, GL_COLOR_BUFFER_BIT,
                       scaled ? GL_LINEAR : GL_NEAREST);
    gl.BindFramebuffer(GL_FRAMEBUFFER, 0);
  }
}

void GlRenderer::DrawShadowMap(const RenderFrame& f) {
  const FrameShadow& sh = f.shadow;
  gl.BindFramebuffer(GL_FRAMEBUFFER, shadowFbo_);
  gl.Viewport(0, 0, sh.size, sh.size);
  gl.Disable(GL_SCISSOR_TEST);
  gl.Disable(GL_BLEND);
  gl.ColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
  gl.DepthMask(GL_TRUE);
  gl.Clear(GL_DEPTH_BUFFER_BIT);
  gl.Enable(GL_DEPTH_TEST);
  gl.DepthFunc(GL_LEQUAL);
  gl.Enable(GL_CULL_FACE);
  gl.CullFace(GL_BACK);
  // Casters are pushed back a little in depth, so a lit surface never reads itself as shadowed.
  gl.Enable(GL_POLYGON_OFFSET_FILL);
  gl.PolygonOffset(1.5f, 2.0f);
  if (!sh.batches.empty()) {
    Stream(shadowInstanceBuffer_, GL_ARRAY_BUFFER, sh.instances.data(), sh.instances.size() * sizeof(InstanceData),
           shadowInstanceCapacity_);
    Ensure(shadow_);
    gl.UseProgram(shadow_.id);
    gl.UniformMatrix4fv(shadow_.U("uViewProjection"), 1, GL_FALSE, sh.viewProjection.m.data());
    for (const MeshBatch& b : sh.batches) {
      gl.FrontFace(b.surface.mirrored ? GL_CCW : GL_CW);
      GpuMesh& m = MeshFor(*b.mesh);
      gl.BindVertexArray(m.vao);
      gl.BindBuffer(GL_ARRAY_BUFFER, shadowInstanceBuffer_);
      const size_t base = b.firstInstance * sizeof(InstanceData);
      for (int i = 0; i < kInstanceAttributes; ++i)
        SetFloatAttribute(gl, kInstanceFirstAttribute + static_cast<GLuint>(i), 4, sizeof(InstanceData),
                          base + static_cast<size_t>(i) * 4 * sizeof(float), 1);
      gl.DrawElementsInstanced(GL_TRIANGLES, m.indexCount, GL_UNSIGNED_INT, nullptr,
                               static_cast<GLsizei>(b.instanceCount));
      ++stats_.drawCalls;
      ++stats_.shadowDrawCalls;
      stats_.triangles += static_cast<int64_t>(m.indexCount / 3) * b.instanceCount;
      stats_.shadowInstances += static_cast<int>(b.instanceCount);
    }
  }
  gl.Disable(GL_POLYGON_OFFSET_FILL);
  gl.FrontFace(GL_CW);
  gl.ColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
  gl.ActiveTexture(GL_TEXTURE2);
  gl.BindTexture(GL_TEXTURE_2D, shadowMap_);
  gl.ActiveTexture(GL_TEXTURE0);
}

void GlRenderer::DrawSky(const RenderFrame& f) {
  Program& p = sky_;
  SetFrameUniforms(p, f);
  auto v3 = [&](const char* name, const Vector3& v) { gl.Uniform3fv(p.U(name), 1, &v.x); };
  v3("uForward", f.camera.forward);
  v3("uRight", f.camera.right);
  v3("uUp", f.camera.up);
  v3("uSkyColor", f.skyColor);
  v3("uHorizonColor", f.horizonColor);
  v3("uGroundColor", f.groundColor);
  gl.Uniform2f(p.U("uTanHalf"), f.camera.tanHalfFov * f.camera.aspect, f.camera.tanHalfFov);
  gl.Disable(GL_BLEND);
  gl.DepthMask(GL_FALSE);
  gl.Disable(GL_CULL_FACE);
  gl.BindVertexArray(emptyVao_);
  gl.DrawArrays(GL_TRIANGLES, 0, 3);
  gl.Enable(GL_CULL_FACE);
  ++stats_.drawCalls;
  ++stats_.triangles;
}

size_t GlRenderer::OpaqueBatches(const RenderFrame& f) {
  size_t n = 0;
  while (n < f.meshBatches.size() && f.meshBatches[n].surface.blend == Blend::Opaque) ++n;
  return n;
}

GlRenderer::Program& GlRenderer::LitProgram() {
  if (highlights_) return meshLit_;
  return Ensure(meshLitPlain_) ? meshLitPlain_ : meshLit_;
}

void GlRenderer::DrawMeshes(const RenderFrame& f, const TextureTable& textures, size_t first, size_t end) {
  if (first >= end) return;
  if (first == 0)
    Stream(instanceBuffer_, GL_ARRAY_BUFFER, f.instances.data(), f.instances.size() * sizeof(InstanceData),
           instanceCapacity_);
  else
    gl.BindBuffer(GL_ARRAY_BUFFER, instanceBuffer_);
  Program* current = nullptr;
  Program& lit = LitProgram();
  gl.ActiveTexture(GL_TEXTURE0);
  for (size_t k = first; k < end; ++k) {
    const MeshBatch& b = f.meshBatches[k];
    Program* p = b.surface.shading == Shading::Lit ? &lit
                 : b.surface.blend == Blend::Additive ? &meshAdditive_
                                                      : &meshUnlit_;
    if (p != current) {
      SetFrameUniforms(*p, f);
      current = p;
    }
    if (p == &lit) gl.Uniform1i(p->U("uShadowOn"), shadowActive_ && b.surface.blend == Blend::Opaque ? 1 : 0);
    SetSurfaceState(b.surface);
    gl.BindTexture(GL_TEXTURE_2D, TextureFor(b.surface.texture, textures));
    GpuMesh& m = MeshFor(*b.mesh);
    gl.BindVertexArray(m.vao);
    // ES 3.0 has no base instance: the instance attributes point at the batch's first instance.
    gl.BindBuffer(GL_ARRAY_BUFFER, instanceBuffer_);
    const size_t base = b.firstInstance * sizeof(InstanceData);
    for (int i = 0; i < kInstanceAttributes; ++i)
      SetFloatAttribute(gl, kInstanceFirstAttribute + static_cast<GLuint>(i), 4, sizeof(InstanceData),
                        base + static_cast<size_t>(i) * 4 * sizeof(float), 1);
    gl.DrawElementsInstanced(GL_TRIANGLES, m.indexCount, GL_UNSIGNED_INT, nullptr, static_cast<GLsizei>(b.instanceCount));
    ++stats_.drawCalls;
    stats_.triangles += static_cast<int64_t>(m.indexCount / 3) * b.instanceCount;
    stats_.instances += static_cast<int>(b.instanceCount);
  }
  gl.DepthMask(GL_TRUE);
  gl.FrontFace(GL_CW);
}

void GlRenderer::DrawParticles(const RenderFrame& f, const TextureTable& textures, bool distortion) {
  if (f.particleBatches.empty()) return;
  if (!distortion) {
    const size_t quads = f.particleVertices.size() / 4;
    Stream(particleBuffer_, GL_ARRAY_BUFFER, f.particleVertices.data(), f.particleVertices.size() * sizeof(ParticleVertex),
           particleCapacity_);
    if (quads * 6 * sizeof(uint32_t) > quadIndexCapacity_) {
      std::vector<uint32_t> idx(quads * 6);
      for (uint32_t q = 0; q < quads; ++q) {
        const uint32_t v = q * 4;
        const uint32_t six[6] = {v, v + 1, v + 2, v, v + 2, v + 3};
        std::memcpy(&idx[q * 6], six, sizeof six);
      }
      gl.BindVertexArray(particleVao_);
      quadIndexCapacity_ = idx.size() * sizeof(uint32_t);
      gl.BindBuffer(GL_ELEMENT_ARRAY_BUFFER, quadIndices_);
      gl.BufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(quadIndexCapacity_), idx.data(), GL_STATIC_DRAW);
    }
  }
  Program& p = distortion ? distortion_ : particles_;
  SetFrameUniforms(p, f);
  gl.BindVertexArray(particleVao_);
  gl.Disable(GL_CULL_FACE);
  for (const ParticleBatch& b : f.particleBatches) {
    if ((b.surface.shading == Shading::Distortion) != distortion) continue;
    SetSurfaceState(b.surface);
    gl.ActiveTexture(GL_TEXTURE0);
    gl.BindTexture(GL_TEXTURE_2D, TextureFor(b.surface.texture, textures));
    gl.DrawElements(GL_TRIANGLES, static_cast<GLsizei>(b.quadCount * 6), GL_UNSIGNED_INT,
                    reinterpret_cast<const void*>(static_cast<size_t>(b.firstQuad) * 6 * sizeof(uint32_t)));
    ++stats_.drawCalls;
    stats_.triangles += 2 * static_cast<int64_t>(b.quadCount);
    stats_.particles += static_cast<int>(b.quadCount);
  }
  gl.Enable(GL_CULL_FACE);
  gl.DepthMask(GL_TRUE);
  gl.FrontFace(GL_CW);
}

void GlRenderer::ResolveInto(int width, int height) {
  if (!screenCopy_ || screenCopyWidth_ != width || screenCopyHeight_ != height) {
    if (!screenCopy_) gl.GenTextures(1, &screenCopy_);
    gl.ActiveTexture(GL_TEXTURE1);
    gl.BindTexture(GL_TEXTURE_2D, screenCopy_);
    // RGBA to take a resolve blit, RGB to take a copy of a window framebuffer without alpha.
    const bool multisampled = target_.fbo != 0;
    gl.TexImage2D(GL_TEXTURE_2D, 0, multisampled ? GL_RGBA8 : GL_RGB8, width, height, 0,
                  multisampled ? GL_RGBA : GL_RGB, GL_UNSIGNED_BYTE, nullptr);
    SmoothClamped(gl);
    gl.ActiveTexture(GL_TEXTURE0);
    screenCopyWidth_ = width;
    screenCopyHeight_ = height;
    if (multisampled) {
      if (!target_.resolveFbo) gl.GenFramebuffers(1, &target_.resolveFbo);
      gl.BindFramebuffer(GL_FRAMEBUFFER, target_.resolveFbo);
      gl.FramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, screenCopy_, 0);
    }
  }
  if (target_.fbo) {
    gl.BindFramebuffer(GL_READ_FRAMEBUFFER, target_.fbo);
    gl.BindFramebuffer(GL_DRAW_FRAMEBUFFER, target_.resolveFbo);
    gl.BlitFramebuffer(0, 0, width, height, 0, 0, width, height, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    gl.BindFramebuffer(GL_FRAMEBUFFER, target_.fbo);
  } else {
    gl.ActiveTexture(GL_TEXTURE1);
    gl.BindTexture(GL_TEXTURE_2D, screenCopy_);
    gl.CopyTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, 0, 0, width, height);
    gl.ActiveTexture(GL_TEXTURE0);
  }
}

void GlRenderer::CopyScreen(const RenderFrame& f) {
  ResolveInto(drawWidth_, drawHeight_);
  gl.ActiveTexture(GL_TEXTURE1);
  gl.BindTexture(GL_TEXTURE_2D, screenCopy_);
  gl.ActiveTexture(GL_TEXTURE0);
}

void GlRenderer::DrawCanvas(const RenderFrame& f) {
  if (f.uiBatches.empty()) return;
  Stream(canvasBuffer_, GL_ARRAY_BUFFER, f.uiVertices.data(), f.uiVertices.size() * sizeof(UiVertex), canvasCapacity_);
  bool canvasState = false;
  for (const UiBatch& b : f.uiBatches) {
    if (b.blur >= 0) {
      DrawBlurredImage(f, b);
      canvasState = false;
      continue;
    }
    if (!canvasState) {
      gl.UseProgram(canvas_.id);
      gl.Uniform2f(canvas_.U("uScreenSize"), static_cast<float>(f.width), static_cast<float>(f.height));
      gl.Enable(GL_BLEND);
      gl.BlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
      gl.BindVertexArray(canvasVao_);
      gl.ActiveTexture(GL_TEXTURE0);
      gl.BindTexture(GL_TEXTURE_2D, pictures_);
      canvasState = true;
    }
    gl.ActiveTexture(GL_TEXTURE1);
    const bool hasPage = b.glyphPage >= 0 && static_cast<size_t>(b.glyphPage) < glyphPages_.size();
    gl.BindTexture(GL_TEXTURE_2D, hasPage ? glyphPages_[static_cast<size_t>(b.glyphPage)] : white_);
    gl.DrawArrays(GL_TRIANGLES, static_cast<GLint>(b.firstVertex), static_cast<GLsizei>(b.vertexCount));
    ++stats_.drawCalls;
    stats_.triangles += b.vertexCount / 3;
    stats_.uiTriangles += static_cast<int>(b.vertexCount / 3);
  }
  gl.ActiveTexture(GL_TEXTURE0);
}

bool GlRenderer::EnsureBlurTarget(int width, int height) {
  if (blurFailed_) return false;
  if (blurFbo_ && blurWidth_ == width && blurHeight_ == height) return true;
  if (!blurTexture_) gl.GenTextures(1, &blurTexture_);
  if (!blurFbo_) gl.GenFramebuffers(1, &blurFbo_);
  gl.ActiveTexture(GL_TEXTURE1);
  gl.BindTexture(GL_TEXTURE_2D, blurTexture_);
  gl.TexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
  SmoothClamped(gl);
  gl.ActiveTexture(GL_TEXTURE0);
  gl.BindFramebuffer(GL_FRAMEBUFFER, blurFbo_);
  gl.FramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, blurTexture_, 0);
  const bool complete = gl.CheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
  gl.BindFramebuffer(GL_FRAMEBUFFER, target_.fbo);
  if (!complete || gl.GetError() != GL_NO_ERROR) {
    LogOnce("renderer", "no framebuffer for blurring; blurred images show what is behind them sharp");
    blurFailed_ = true;
    return false;
  }
  blurWidth_ = width;
  blurHeight_ = height;
  return true;
}

void GlRenderer::DrawBlurredImage(const RenderFrame& f, const UiBatch& b) {
  // The picture may be drawn smaller than the screen: pixels below are the drawn picture's.
  const float w = static_cast<float>(drawWidth_), h = static_cast<float>(drawHeight_);
  const float scale = w / static_cast<float>(f.width);
  ResolveInto(drawWidth_, drawHeight_);  // the picture so far, in screenCopy_
  GLuint source = screenCopy_;
  float radius = 0;
  const float blur = b.blur * scale;
  if (b.blur > 0) {
    // The across pass covers the image's columns and the rows the down pass reads around it.
    const float reach = std::ceil(std::min(blur, 64.0f)) + 1;
    auto clampTo = [](float v, float hi) { return static_cast<int>(std::clamp(v, 0.0f, hi)); };
    const int x0 = clampTo(std::floor(b.bounds[0] * scale), w), x1 = clampTo(std::ceil(b.bounds[2] * scale), w);
    const int y0 = clampTo(std::floor(b.bounds[1] * scale) - reach, h),
              y1 = clampTo(std::ceil(b.bounds[3] * scale) + reach, h);
    if (EnsureBlurTarget(drawWidth_, drawHeight_)) {
      gl.BindFramebuffer(GL_FRAMEBUFFER, blurFbo_);
      gl.Enable(GL_SCISSOR_TEST);
      gl.Scissor(x0, y0, std::max(0, x1 - x0), std::max(0, y1 - y0));
      gl.Disable(GL_BLEND);
      Ensure(blurPass_);
      gl.UseProgram(blurPass_.id);
      gl.Uniform2f(blurPass_.U("uScreenSize"), w, h);
      gl.Uniform2f(blurPass_.U("uTargetSize"), w, h);
      gl.Uniform2f(blurPass_.U("uBlurStep"), 1.0f / w, 0);
      gl.Uniform1f(blurPass_.U("uBlurRadius"), blur);
      gl.ActiveTexture(GL_TEXTURE1);
      gl.BindTexture(GL_TEXTURE_2D, screenCopy_);
      gl.BindVertexArray(emptyVao_);
      gl.DrawArrays(GL_TRIANGLES, 0, 3);
      ++stats_.drawCalls;
      ++stats_.triangles;
      gl.Disable(GL_SCISSOR_TEST);
      gl.BindFramebuffer(GL_FRAMEBUFFER, target_.fbo);
      source = blurTexture_;
      radius = blur;
    }
  }
  Ensure(canvasBlur_);
  gl.UseProgram(canvasBlur_.id);
  gl.Uniform2f(canvasBlur_.U("uScreenSize"), static_cast<float>(f.width), static_cast<float>(f.height));
  gl.Uniform2f(canvasBlur_.U("uTargetSize"), w, h);
  gl.Uniform2f(canvasBlur_.U("uBlurStep"), 0, 1.0f / h);
  gl.Uniform1f(canvasBlur_.U("uBlurRadius"), radius);
  gl.Enable(GL_BLEND);
  gl.BlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  gl.BindVertexArray(canvasVao_);
  gl.ActiveTexture(GL_TEXTURE0);
  gl.BindTexture(GL_TEXTURE_2D, pictures_);
  gl.ActiveTexture(GL_TEXTURE1);
  gl.BindTexture(GL_TEXTURE_2D, source);
  gl.DrawArrays(GL_TRIANGLES, static_cast<GLint>(b.firstVertex), static_cast<GLsizei>(b.vertexCount));
  ++stats_.drawCalls;
  stats_.triangles += b.vertexCount / 3;
  stats_.uiTriangles += static_cast<int>(b.vertexCount / 3);
  gl.ActiveTexture(GL_TEXTURE0);
}

// --- read-back ---

std::vector<uint8_t> GlRenderer::ReadPixels(int width, int height) {
  std::vector<uint8_t> bottomUp(static_cast<size_t>(width) * static_cast<size_t>(height) * 4);
  gl.PixelStorei(GL_PACK_ALIGNMENT, 1);
  gl.ReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, bottomUp.data());
  std::vector<uint8_t> topDown(bottomUp.size());
  const size_t row = static_cast<size_t>(width) * 4;
  for (int y = 0; y < height; ++y)
    std::memcpy(&topDown[static_cast<size_t>(y) * row], &bottomUp[static_cast<size_t>(height - 1 - y) * row], row);
  return topDown;
}

}  // namespace platform::gl
