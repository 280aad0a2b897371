// Small GL helpers the parts of GlRenderer share (GlRenderer.cpp, GlRendererResources.cpp,
// GlRendererFrame.cpp, GlRendererScreen.cpp).
#pragma once

#include <cstddef>

#include "platform/render/gl/GlApi.h"

namespace platform::gl {

inline constexpr GLuint kInstanceFirstAttribute = 3;
inline constexpr int kInstanceAttributes = 7;

// Smooth sampling, clamped at the edges, for the bound 2D texture.
inline void SmoothClamped(Functions& gl) {
  gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
}

inline void SetFloatAttribute(Functions& gl, GLuint index, int size, size_t stride, size_t offset,
                              GLuint divisor) {
  gl.EnableVertexAttribArray(index);
  gl.VertexAttribPointer(index, size, GL_FLOAT, GL_FALSE, static_cast<GLsizei>(stride),
                         reinterpret_cast<const void*>(offset));
  gl.VertexAttribDivisor(index, divisor);
}

}  // namespace platform::gl
