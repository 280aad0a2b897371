// The renderer's shaders: one GLSL source per program that compiles as GLSL 3.30 core (desktop)
// and GLSL ES 3.00 (the web build). Only the first lines differ: the version, the precision
// statements ES needs, and the program's defines.
//
// Programs: "mesh" (instanced objects; LIT for lit surfaces, ADDITIVE for glows), "shadow" (the
// sun's depth map from the same instanced meshes), "sky" (the gradient behind everything),
// "particles" (DISTORTION for the heat haze that bends the copy of the screen), "canvas"
// (pictures and glyphs in screen pixels; BLUR_PASS and BLUR for images that blur what is behind).
#pragma once

#include <string>

#include "platform/render/gl/GlApi.h"

namespace platform::gl {

enum class ShaderStage { Vertex, Fragment };

struct ShaderProgramSource {
  const char* vertex;
  const char* fragment;
};

ShaderProgramSource MeshShader();
ShaderProgramSource ShadowShader();
ShaderProgramSource SkyShader();
ShaderProgramSource ParticleShader();
ShaderProgramSource CanvasShader();

// The text handed to the compiler: version line, precision (ES), "#define NAME 1" for each of
// `defines` (separated by blanks), then `body`.
std::string ComposeShader(Flavor flavor, ShaderStage stage, const std::string& defines,
                          const char* body);

}  // namespace platform::gl
