// GlRenderer's screen passes: the copy of the screen that distortion reads, the canvas, and the
// blurred image behind a dialog.
#include "platform/render/gl/GlRenderer.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/core/Log.h"
#include "platform/render/Mesh.h"
#include "platform/render/gl/GlRendererHelpers.h"
#include "platform/text/GlyphAtlas.h"

namespace platform::gl {

// --- the screen ---

void GlRenderer::ResolveInto(int width, int height) {
  // Storage is remade only when the size changes, and the resolve framebuffer is attached to it at
  // the same time.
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
  // With a target the picture is resolved by a blit at equal size and drawing goes back to the
  // target; without one the window's framebuffer is copied straight into the texture.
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
  // The blit path doesn't leave the copy bound, so it is bound here on unit 1 for the distortion
  // pass.
  gl.BindTexture(GL_TEXTURE_2D, screenCopy_);
  gl.ActiveTexture(GL_TEXTURE0);
}

void GlRenderer::DrawCanvas(const RenderFrame& f) {
  if (f.uiBatches.empty()) return;
  Stream(canvasBuffer_, GL_ARRAY_BUFFER, f.uiVertices.data(),
         f.uiVertices.size() * sizeof(UiVertex), canvasCapacity_);
  // Tells whether the plain canvas program and its bindings are in place. A blurred image replaces
  // them, so the next plain batch sets them again.
  bool canvasState = false;
  for (const UiBatch& b : f.uiBatches) {
    // Zero counts as a blurred image too, drawn sharp; only a negative blur marks a plain batch.
    if (b.blur >= 0) {
      DrawBlurredImage(f, b);
      canvasState = false;
      continue;
    }
    if (!canvasState) {
      gl.UseProgram(canvas_.id);
      // Canvas vertices are in window pixels, whatever the drawn size; the viewport does the
      // scaling.
      gl.Uniform2f(canvas_.U("uScreenSize"), static_cast<float>(f.width),
                   static_cast<float>(f.height));
      gl.Enable(GL_BLEND);
      gl.BlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
      gl.BindVertexArray(canvasVao_);
      gl.ActiveTexture(GL_TEXTURE0);
      gl.BindTexture(GL_TEXTURE_2D, pictures_);
      canvasState = true;
    }
    gl.ActiveTexture(GL_TEXTURE1);
    // Batches without a page, or whose page isn't uploaded, bind white so that unit 1 doesn't keep
    // the previous batch's glyphs.
    const bool hasPage = b.glyphPage >= 0 && static_cast<size_t>(b.glyphPage) < glyphPages_.size();
    gl.BindTexture(GL_TEXTURE_2D, hasPage ? glyphPages_[static_cast<size_t>(b.glyphPage)] : white_);
    gl.DrawArrays(GL_TRIANGLES, static_cast<GLint>(b.firstVertex),
                  static_cast<GLsizei>(b.vertexCount));
    ++stats_.drawCalls;
    stats_.triangles += b.vertexCount / 3;
    stats_.uiTriangles += static_cast<int>(b.vertexCount / 3);
  }
  gl.ActiveTexture(GL_TEXTURE0);
}

bool GlRenderer::EnsureBlurTarget(int width, int height) {
  // Once failed, blurring stays off and DrawBlurredImage uses its sharp fallback.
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
  // Drawing goes back to the picture; target_.fbo is 0 when that is the window itself.
  gl.BindFramebuffer(GL_FRAMEBUFFER, target_.fbo);
  if (!complete || gl.GetError() != GL_NO_ERROR) {
    LogOnce("renderer",
            "no framebuffer for blurring; blurred images show what is behind them sharp");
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
  // A 1920 wide window drawn 960 wide gives 0.5, so a blur of 20 becomes 10 pixels of the picture.
  const float scale = w / static_cast<float>(f.width);
  ResolveInto(drawWidth_, drawHeight_);  // the picture so far, in screenCopy_
  // These are the values for a zero blur or a missing blur target: the last pass then draws the
  // copy sharp.
  GLuint source = screenCopy_;
  float radius = 0;
  const float blur = b.blur * scale;
  if (b.blur > 0) {
    // The across pass covers the image's columns and the rows the down pass reads around it.
    const float reach = std::ceil(std::min(blur, 64.0f)) + 1;
    auto clampTo = [](float v, float hi) { return static_cast<int>(std::clamp(v, 0.0f, hi)); };
    const int x0 = clampTo(std::floor(b.bounds[0] * scale), w),
              x1 = clampTo(std::ceil(b.bounds[2] * scale), w);
    // Bounds from 100 to 200 at scale 0.5 with a blur of 10 drawn pixels have a reach of 11, so
    // rows 39 to 111 are covered. The reach never exceeds 65, and clamping keeps the rows within
    // the picture.
    const int y0 = clampTo(std::floor(b.bounds[1] * scale) - reach, h),
              y1 = clampTo(std::ceil(b.bounds[3] * scale) + reach, h);
    if (EnsureBlurTarget(drawWidth_, drawHeight_)) {
      gl.BindFramebuffer(GL_FRAMEBUFFER, blurFbo_);
      gl.Enable(GL_SCISSOR_TEST);
      // A negative size is an error in GL, so an area that clamps to nothing becomes 0.
      gl.Scissor(x0, y0, std::max(0, x1 - x0), std::max(0, y1 - y0));
      gl.Disable(GL_BLEND);
      Ensure(blurPass_);
      gl.UseProgram(blurPass_.id);
      gl.Uniform2f(blurPass_.U("uScreenSize"), w, h);
      gl.Uniform2f(blurPass_.U("uTargetSize"), w, h);
      // Blurring in two passes, across then down, takes far fewer samples than one pass over the
      // whole square; this one steps one texel sideways.
      gl.Uniform2f(blurPass_.U("uBlurStep"), 1.0f / w, 0);
      gl.Uniform1f(blurPass_.U("uBlurRadius"), blur);
      gl.ActiveTexture(GL_TEXTURE1);
      gl.BindTexture(GL_TEXTURE_2D, screenCopy_);
      gl.BindVertexArray(emptyVao_);
      gl.DrawArrays(GL_TRIANGLES, 0, 3);
      ++stats_.drawCalls;
      ++stats_.triangles;
      // Scissoring would cut the rest of the canvas, so it ends with this pass.
      gl.Disable(GL_SCISSOR_TEST);
      gl.BindFramebuffer(GL_FRAMEBUFFER, target_.fbo);
      // The down pass now reads the half-finished blur in place of the sharp copy.
      source = blurTexture_;
      radius = blur;
    }
  }
  Ensure(canvasBlur_);
  gl.UseProgram(canvasBlur_.id);
  // The canvas vertices need the window's size, while the target size and blur step are the drawn
  // picture's.
  gl.Uniform2f(canvasBlur_.U("uScreenSize"), static_cast<float>(f.width),
               static_cast<float>(f.height));
  gl.Uniform2f(canvasBlur_.U("uTargetSize"), w, h);
  gl.Uniform2f(canvasBlur_.U("uBlurStep"), 0, 1.0f / h);
  gl.Uniform1f(canvasBlur_.U("uBlurRadius"), radius);
  // The across pass turned blending off, and the image is blended over the picture.
  gl.Enable(GL_BLEND);
  gl.BlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  gl.BindVertexArray(canvasVao_);
  gl.ActiveTexture(GL_TEXTURE0);
  gl.BindTexture(GL_TEXTURE_2D, pictures_);
  gl.ActiveTexture(GL_TEXTURE1);
  gl.BindTexture(GL_TEXTURE_2D, source);
  gl.DrawArrays(GL_TRIANGLES, static_cast<GLint>(b.firstVertex),
                static_cast<GLsizei>(b.vertexCount));
  ++stats_.drawCalls;
  stats_.triangles += b.vertexCount / 3;
  stats_.uiTriangles += static_cast<int>(b.vertexCount / 3);
  gl.ActiveTexture(GL_TEXTURE0);
}

}  // namespace platform::gl
