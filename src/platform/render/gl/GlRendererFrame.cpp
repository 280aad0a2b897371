// GlRenderer's frame: the surface state and uniforms, then its passes: shadow map, sky, meshes
// and particles.
#include "platform/render/gl/GlRenderer.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/core/Log.h"
#include "platform/render/Mesh.h"
#include "platform/render/gl/GlRendererHelpers.h"
#include "platform/text/GlyphAtlas.h"

namespace platform::gl {

// --- the frame ---

void GlRenderer::SetSurfaceState(const Surface& s) {
  // Mirroring reverses a triangle's winding, so the front face is swapped with it; otherwise
  // back-face culling would remove the wrong side.
  gl.FrontFace(s.mirrored ? GL_CCW : GL_CW);
  switch (s.blend) {
    case Blend::Opaque:
      gl.Disable(GL_BLEND);
      gl.DepthMask(GL_TRUE);
      break;
    // Blended surfaces still test depth but don't write it, so one drawn later behind another
    // isn't cut away.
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
  // Uniforms are set on the program in use, so this comes before the uploads below. Those a
  // program lacks have a negative location and are skipped, which lets one method serve the mesh,
  // sky and particle programs.
  gl.UseProgram(p.id);
  const FrameLighting& L = f.lighting;
  auto v3 = [&](const char* name, const Vector3& v) {
    if (p.U(name) >= 0) gl.Uniform3fv(p.U(name), 1, &v.x);
  };
  if (p.U("uViewProjection") >= 0)
    gl.UniformMatrix4fv(p.U("uViewProjection"), 1, GL_FALSE, f.camera.viewProjection.m.data());
  v3("uCameraPosition", f.camera.position);
  v3("uSunDirection", L.sunDirection);
  v3("uSunColor", L.sunColor);
  v3("uAmbientSky", L.ambientSky);
  v3("uAmbientEquator", L.ambientEquator);
  v3("uAmbientGround", L.ambientGround);
  if (p.U("uPointCount") >= 0) {
    // Each light fills one vec4 per array: position with range, colour with a zero, spot direction
    // with cosine. Light 2 starts at float 8. The count may not exceed kMaxPointLights, the room
    // these arrays have.
    float pos[kMaxPointLights * 4] = {}, color[kMaxPointLights * 4] = {},
                                spot[kMaxPointLights * 4] = {};
    for (int i = 0; i < L.pointCount; ++i) {
      const PointLightData& pl = L.points[i];
      const float a[4] = {pl.position.x, pl.position.y, pl.position.z, pl.range};
      const float c[4] = {pl.color.x, pl.color.y, pl.color.z, 0};
      const float s[4] = {pl.spotDirection.x, pl.spotDirection.y, pl.spotDirection.z,
                          pl.spotCosine};
      std::memcpy(pos + i * 4, a, sizeof a);
      std::memcpy(color + i * 4, c, sizeof c);
      std::memcpy(spot + i * 4, s, sizeof s);
    }
    gl.Uniform1i(p.U("uPointCount"), L.pointCount);
    // The full arrays go up whatever the count is; slots past it hold the zeros set above, not an
    // earlier frame's lights.
    gl.Uniform4fv(p.U("uPointPositionRange"), kMaxPointLights, pos);
    gl.Uniform4fv(p.U("uPointColor"), kMaxPointLights, color);
    gl.Uniform4fv(p.U("uPointSpot"), kMaxPointLights, spot);
  }
  if (p.U("uFogMode") >= 0) gl.Uniform1i(p.U("uFogMode"), f.fog.mode);
  v3("uFogColor", f.fog.color);
  const Vector3 fogParams{f.fog.start, f.fog.end, f.fog.density};
  v3("uFogParams", fogParams);
  // Surfaces read the screen at gl_FragCoord: the size of the picture drawn into.
  if (p.U("uScreenSize") >= 0)
    gl.Uniform2f(p.U("uScreenSize"), static_cast<float>(drawWidth_),
                 static_cast<float>(drawHeight_));
  if (p.U("uTime") >= 0) gl.Uniform1f(p.U("uTime"), f.time);
  if (p.U("uShadowMatrix") >= 0) {
    // With a texel of 0.05 world units and a depth range of 100, the bias is 0.5 * 0.05 / 100 =
    // 0.00025. The two max calls keep a zero range or size from dividing by zero.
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
  // Values outside the range are pulled in, 0.1 to 0.25 and 2 to 1, so the picture is never larger
  // than the window.
  renderScale_ = std::clamp(q.renderScale, 0.25f, 1.0f);
}

void GlRenderer::Draw(const RenderFrame& frame, const TextureTable& textures, UiAtlas& pictures,
                      GlyphAtlas* glyphs) {
  stats_ = FrameStats{};
  // A 1280 x 720 window at scale 0.75 is drawn at 960 x 540. At least one pixel is kept per side,
  // so a window of zero size still gives a valid drawing size.
  drawWidth_ = std::max(1, static_cast<int>(std::lround(frame.width * renderScale_)));
  drawHeight_ = std::max(1, static_cast<int>(std::lround(frame.height * renderScale_)));
  const bool scaled = drawWidth_ != frame.width || drawHeight_ != frame.height;
  // The map is only made when a camera and an enabled shadow need it. DrawMeshes reads the flag
  // later, so a failed map just means unshadowed meshes.
  shadowActive_ = frame.hasCamera && frame.shadow.enabled && EnsureShadowMap(frame.shadow.size);
  if (shadowActive_) DrawShadowMap(frame);
  const bool offscreen = EnsureTarget(drawWidth_, drawHeight_, scaled);
  // Without a target the picture goes straight to the window, so the drawn size returns to the
  // window's; the viewport, uScreenSize and the screen copy all follow these two fields.
  if (!offscreen) drawWidth_ = frame.width, drawHeight_ = frame.height;
  gl.BindFramebuffer(GL_FRAMEBUFFER, offscreen ? target_.fbo : 0);
  gl.Viewport(0, 0, drawWidth_, drawHeight_);
  // Clearing obeys the scissor and the write masks, so all three are opened first.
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
    // Less-or-equal lets the sky pass where depth still holds the cleared far value; a strict less
    // would reject it.
    gl.DepthFunc(GL_LEQUAL);
    gl.Enable(GL_CULL_FACE);
    gl.CullFace(GL_BACK);
    // The sky after the opaque meshes, at the far plane: it shades only the pixels they left.
    const size_t opaque = OpaqueBatches(frame);
    // A range that starts at 0 uploads the instances of all batches, so the second call can reuse
    // them. With no opaque meshes this call returns at once, and the second, then starting at 0,
    // does the upload.
    DrawMeshes(frame, textures, 0, opaque);
    if (frame.drawSky) DrawSky(frame);
    DrawMeshes(frame, textures, opaque, frame.meshBatches.size());
    DrawParticles(frame, textures, false);
    // Distorting particles read the screen, which can't be sampled while it is drawn into. The
    // copy is taken after the other particles, so those show through the distortion.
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
    // A multisampled resolve needs equal rectangles, so ResolveInto keeps the size and the scaling
    // is left to this blit. At equal sizes nearest copies pixel for pixel.
    gl.BlitFramebuffer(0, 0, drawWidth_, drawHeight_, 0, 0, frame.width, frame.height,
                       GL_COLOR_BUFFER_BIT, scaled ? GL_LINEAR : GL_NEAREST);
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
    Stream(shadowInstanceBuffer_, GL_ARRAY_BUFFER, sh.instances.data(),
           sh.instances.size() * sizeof(InstanceData), shadowInstanceCapacity_);
    Ensure(shadow_);
    gl.UseProgram(shadow_.id);
    gl.UniformMatrix4fv(shadow_.U("uViewProjection"), 1, GL_FALSE, sh.viewProjection.m.data());
    for (const MeshBatch& b : sh.batches) {
      gl.FrontFace(b.surface.mirrored ? GL_CCW : GL_CW);
      const GpuMesh& m = MeshFor(*b.mesh);
      gl.BindVertexArray(m.vao);
      // MeshFor may have left another array buffer bound, and attribute pointers take the buffer
      // bound when they are set. The vertex array is shared with DrawMeshes, so each pass points
      // the instance attributes at its own buffer for each batch.
      gl.BindBuffer(GL_ARRAY_BUFFER, shadowInstanceBuffer_);
      // Attributes 3 to 9 are four floats each: attribute 5 (i = 2) reads from 32 bytes past the
      // batch's first instance, and a divisor of 1 steps it once per instance.
      const size_t base = b.firstInstance * sizeof(InstanceData);
      for (int i = 0; i < kInstanceAttributes; ++i)
        SetFloatAttribute(gl, kInstanceFirstAttribute + static_cast<GLuint>(i), 4,
                          sizeof(InstanceData), base + static_cast<size_t>(i) * 4 * sizeof(float),
                          1);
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
  // Other methods bind textures without choosing a unit, relying on unit 0 being active.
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

// Counts the opaque batches at the head of the list, so the order opaque, opaque, alpha, opaque
// gives 2. The list must hold its opaque batches first for the sky to come after all of them.
size_t GlRenderer::OpaqueBatches(const RenderFrame& f) {
  size_t n = 0;
  while (n < f.meshBatches.size() && f.meshBatches[n].surface.blend == Blend::Opaque) ++n;
  return n;
}

GlRenderer::Program& GlRenderer::LitProgram() {
  if (highlights_) return meshLit_;
  return Ensure(meshLitPlain_) ? meshLitPlain_ : meshLit_;
}

void GlRenderer::DrawMeshes(const RenderFrame& f, const TextureTable& textures, size_t first,
                            size_t end) {
  if (first >= end) return;
  if (first == 0)
    Stream(instanceBuffer_, GL_ARRAY_BUFFER, f.instances.data(),
           f.instances.size() * sizeof(InstanceData), instanceCapacity_);
  else
    gl.BindBuffer(GL_ARRAY_BUFFER, instanceBuffer_);
  Program* current = nullptr;
  Program& lit = LitProgram();
  gl.ActiveTexture(GL_TEXTURE0);
  for (size_t k = first; k < end; ++k) {
    const MeshBatch& b = f.meshBatches[k];
    Program* p = b.surface.shading == Shading::Lit    ? &lit
                 : b.surface.blend == Blend::Additive ? &meshAdditive_
                                                      : &meshUnlit_;
    if (p != current) {
      SetFrameUniforms(*p, f);
      current = p;
    }
    // Sent per batch since it depends on the blend, which can change while the program stays the
    // same. Blended surfaces are drawn with shadows off.
    if (p == &lit)
      gl.Uniform1i(p->U("uShadowOn"), shadowActive_ && b.surface.blend == Blend::Opaque ? 1 : 0);
    SetSurfaceState(b.surface);
    gl.BindTexture(GL_TEXTURE_2D, TextureFor(b.surface.texture, textures));
    const GpuMesh& m = MeshFor(*b.mesh);
    gl.BindVertexArray(m.vao);
    // ES 3.0 has no base instance: the instance attributes point at the batch's first instance.
    gl.BindBuffer(GL_ARRAY_BUFFER, instanceBuffer_);
    const size_t base = b.firstInstance * sizeof(InstanceData);
    for (int i = 0; i < kInstanceAttributes; ++i)
      SetFloatAttribute(gl, kInstanceFirstAttribute + static_cast<GLuint>(i), 4,
                        sizeof(InstanceData), base + static_cast<size_t>(i) * 4 * sizeof(float), 1);
    gl.DrawElementsInstanced(GL_TRIANGLES, m.indexCount, GL_UNSIGNED_INT, nullptr,
                             static_cast<GLsizei>(b.instanceCount));
    ++stats_.drawCalls;
    stats_.triangles += static_cast<int64_t>(m.indexCount / 3) * b.instanceCount;
    stats_.instances += static_cast<int>(b.instanceCount);
  }
  gl.DepthMask(GL_TRUE);
  gl.FrontFace(GL_CW);
}

void GlRenderer::DrawParticles(const RenderFrame& f, const TextureTable& textures,
                               bool distortion) {
  if (f.particleBatches.empty()) return;
  // The plain pass uploads vertices and indices for both passes, so it must run first even if all
  // batches distort.
  if (!distortion) {
    const size_t quads = f.particleVertices.size() / 4;
    Stream(particleBuffer_, GL_ARRAY_BUFFER, f.particleVertices.data(),
           f.particleVertices.size() * sizeof(ParticleVertex), particleCapacity_);
    // Indices depend only on a quad's number, so the buffer only grows and a smaller frame uses
    // its front part. Quad 2 has vertices 8 to 11 and indices 8, 9, 10, 8, 10, 11.
    if (quads * 6 * sizeof(uint32_t) > quadIndexCapacity_) {
      std::vector<uint32_t> idx(quads * 6);
      for (uint32_t q = 0; q < quads; ++q) {
        const uint32_t v = q * 4;
        const uint32_t six[6] = {v, v + 1, v + 2, v, v + 2, v + 3};
        std::memcpy(&idx[q * 6], six, sizeof six);
      }
      // The element buffer binding is stored in the vertex array, so particleVao_ must be bound
      // first or another vertex array's indices would be replaced.
      gl.BindVertexArray(particleVao_);
      quadIndexCapacity_ = idx.size() * sizeof(uint32_t);
      gl.BindBuffer(GL_ELEMENT_ARRAY_BUFFER, quadIndices_);
      gl.BufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(quadIndexCapacity_),
                    idx.data(), GL_STATIC_DRAW);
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
    // Indices are already absolute, so only the byte offset moves: firstQuad 3 starts at 3 * 6 * 4
    // = 72.
    gl.DrawElements(
        GL_TRIANGLES, static_cast<GLsizei>(b.quadCount * 6), GL_UNSIGNED_INT,
        reinterpret_cast<const void*>(static_cast<size_t>(b.firstQuad) * 6 * sizeof(uint32_t)));
    ++stats_.drawCalls;
    stats_.triangles += 2 * static_cast<int64_t>(b.quadCount);
    stats_.particles += static_cast<int>(b.quadCount);
  }
  gl.Enable(GL_CULL_FACE);
  gl.DepthMask(GL_TRUE);
  gl.FrontFace(GL_CW);
}

}  // namespace platform::gl
