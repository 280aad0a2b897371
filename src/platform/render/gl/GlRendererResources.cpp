// GlRenderer's resources: meshes, pictures, glyph pages and the shadow map on the GPU, and the
// streamed buffers.
#include "platform/render/gl/GlRenderer.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/core/Log.h"
#include "platform/render/Mesh.h"
#include "platform/render/gl/GlRendererHelpers.h"
#include "platform/text/GlyphAtlas.h"

namespace platform::gl {

// --- resources ---

GlRenderer::GpuMesh& GlRenderer::MeshFor(const Mesh& mesh) {
  // Meshes are cached by address, and a change in the vertex or index count uploads the mesh again
  // into the same GL objects. The entry's counts are stored last, for this check on the next call.
  GpuMesh& m = meshes_[&mesh];
  if (m.vao && m.vertexCount == mesh.vertices.size() &&
      static_cast<size_t>(m.indexCount) == mesh.indices.size())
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
    // Normals and uvs may be shorter than the vertices; the missing ones keep the zeros data was
    // filled with.
    if (i < mesh.normals.size())
      v[3] = mesh.normals[i].x, v[4] = mesh.normals[i].y, v[5] = mesh.normals[i].z;
    if (i < mesh.uvs.size()) v[6] = mesh.uvs[i].x, v[7] = mesh.uvs[i].y;
  }
  gl.BindVertexArray(m.vao);
  gl.BindBuffer(GL_ARRAY_BUFFER, m.vertices);
  gl.BufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(data.size() * sizeof(float)), data.data(),
                GL_STATIC_DRAW);
  // Eight floats make a stride of 32 bytes, with the normal at byte 12 and the uv at byte 24.
  // Attributes from 3 on are left to the draw passes, which point them at the instances.
  SetFloatAttribute(gl, 0, 3, 8 * sizeof(float), 0, 0);
  SetFloatAttribute(gl, 1, 3, 8 * sizeof(float), 3 * sizeof(float), 0);
  SetFloatAttribute(gl, 2, 2, 8 * sizeof(float), 6 * sizeof(float), 0);
  // The vertex array remembers this binding, so it must happen while m.vao is bound, and m.vao is
  // unbound afterwards to keep later element buffer bindings out of it.
  gl.BindBuffer(GL_ELEMENT_ARRAY_BUFFER, m.indices);
  gl.BufferData(GL_ELEMENT_ARRAY_BUFFER,
                static_cast<GLsizeiptr>(mesh.indices.size() * sizeof(uint32_t)),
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
  // A missing picture isn't cached as white, so the table is asked again on the next draw.
  if (!p) return white_;
  GLuint t = 0;
  gl.GenTextures(1, &t);
  gl.BindTexture(GL_TEXTURE_2D, t);
  gl.PixelStorei(GL_UNPACK_ALIGNMENT, 1);
  gl.TexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, p->width, p->height, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                p->rgba.data());
  // The mipmapped filter needs the full chain; without it the texture would be incomplete and
  // sample as black.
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
  // TakeDirty stands first so that it is called on the first upload too; the other way round, a
  // fresh texture would skip it.
  if (!pictures.TakeDirty() && !fresh) return;
  gl.BindTexture(GL_TEXTURE_2D, pictures_);
  gl.PixelStorei(GL_UNPACK_ALIGNMENT, 1);
  gl.TexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, UiAtlas::kSize, UiAtlas::kSize, 0, GL_RGBA,
                GL_UNSIGNED_BYTE, pictures.Pixels().data());
}

void GlRenderer::UploadGlyphs(GlyphAtlas& glyphs) {
  const int size = glyphs.PageSize();
  // Glyph pages hold one byte per pixel, so their rows need not be multiples of the default
  // alignment of 4.
  gl.PixelStorei(GL_UNPACK_ALIGNMENT, 1);
  for (int page = 0; page < glyphs.PageCount(); ++page) {
    const bool fresh = static_cast<size_t>(page) >= glyphPages_.size();
    if (fresh) {
      GLuint t = 0;
      gl.GenTextures(1, &t);
      gl.BindTexture(GL_TEXTURE_2D, t);
      SmoothClamped(gl);
      gl.TexImage2D(GL_TEXTURE_2D, 0, GL_R8, size, size, 0, GL_RED, GL_UNSIGNED_BYTE,
                    glyphs.Page(page).pixels.data());
      glyphPages_.push_back(t);
      // The whole page has just been sent, so its dirty area is taken and dropped.
      glyphs.TakeDirty(page);
      continue;
    }
    const AtlasRect dirty = glyphs.TakeDirty(page);
    if (dirty.Empty()) continue;
    // Whole rows of the dirty band: rows are contiguous in the page's memory.
    gl.BindTexture(GL_TEXTURE_2D, glyphPages_[static_cast<size_t>(page)]);
    // With pages 1024 wide and a band from y0 = 10 to y1 = 14, reading starts at byte 10240 and
    // four rows are sent.
    const uint8_t* rows =
        glyphs.Page(page).pixels.data() + static_cast<size_t>(dirty.y0) * static_cast<size_t>(size);
    gl.TexSubImage2D(GL_TEXTURE_2D, 0, 0, dirty.y0, size, dirty.y1 - dirty.y0, GL_RED,
                     GL_UNSIGNED_BYTE, rows);
  }
}

bool GlRenderer::EnsureShadowMap(int size) {
  // A failure is final: later frames go without shadows and don't try again.
  if (shadowFailed_) return false;
  if (shadowMap_ && shadowSize_ == size) return true;
  if (!shadowMap_) gl.GenTextures(1, &shadowMap_);
  if (!shadowFbo_) gl.GenFramebuffers(1, &shadowFbo_);
  gl.ActiveTexture(GL_TEXTURE2);
  gl.BindTexture(GL_TEXTURE_2D, shadowMap_);
  gl.TexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, size, size, 0, GL_DEPTH_COMPONENT,
                GL_UNSIGNED_INT, nullptr);
  // Linear filtering of a compared depth texture blends four comparisons: the soft edge's base.
  SmoothClamped(gl);
  // Sampling returns the result of comparing the reference with the stored depth, passing where
  // the reference is no farther.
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

void GlRenderer::Stream(GLuint buffer, GLenum target, const void* data, size_t bytes,
                        size_t& capacity) {
  gl.BindBuffer(target, buffer);
  if (bytes > capacity) {
    // Growth at least doubles: from 1000 bytes a need of 1200 allocates 2000, a need of 5000
    // allocates 5000. Each buffer needs its own capacity variable, and the buffer stays bound on
    // return, even with nothing to send.
    capacity = std::max(bytes, capacity * 2);
    gl.BufferData(target, static_cast<GLsizeiptr>(capacity), nullptr, GL_STREAM_DRAW);
  }
  if (bytes) gl.BufferSubData(target, 0, static_cast<GLsizeiptr>(bytes), data);
}

}  // namespace platform::gl
