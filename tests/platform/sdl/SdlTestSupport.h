// What the window tests share: SDL's offscreen driver forced for this process and the game
// binary it starts (a test never opens a window on a display), an offscreen GL context, PNG
// pictures to look at, and running the game binary.
#pragma once

#include <SDL.h>
#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "platform/backend/sdl/PngFile.h"
#include "platform/render/gl/GlRenderer.h"
#include "support/GameBinary.h"

namespace platform::sdltest {

// Set before anything in this program starts SDL.
inline const bool kOffscreenForced = [] {
  setenv("SDL_VIDEODRIVER", "offscreen", 1);
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  return true;
}();

// An SDL window on the offscreen driver with a current GL context and a renderer on it.
class OffscreenContext {
 public:
  OffscreenContext(int width, int height, gl::Flavor flavor, int samples = 4) {
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
      error_ = SDL_GetError();
      return;
    }
    const bool es = flavor == gl::Flavor::Es30;
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK,
                        es ? SDL_GL_CONTEXT_PROFILE_ES : SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, es ? 0 : 3);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    window_ = SDL_CreateWindow("test", 0, 0, width, height, SDL_WINDOW_OPENGL);
    if (window_) context_ = SDL_GL_CreateContext(window_);
    if (!context_) {
      error_ = SDL_GetError();
      return;
    }
    renderer_ = gl::GlRenderer::Create([](const char* n) { return SDL_GL_GetProcAddress(n); },
                                       flavor, error_, samples);
  }
  ~OffscreenContext() {
    renderer_.reset();
    if (context_) SDL_GL_DeleteContext(context_);
    if (window_) SDL_DestroyWindow(window_);
    SDL_Quit();
  }
  gl::GlRenderer* Renderer() const { return renderer_.get(); }
  const std::string& Error() const { return error_; }

 private:
  SDL_Window* window_ = nullptr;
  SDL_GLContext context_ = nullptr;
  std::unique_ptr<gl::GlRenderer> renderer_;
  std::string error_;
};

// An RGBA picture, rows from the top, read with pixel coordinates from the bottom-left as the
// game's screen has them.
struct Picture {
  int width = 0, height = 0;
  std::vector<uint8_t> rgba;

  std::array<int, 3> At(int x, int y) const {
    const size_t i = (static_cast<size_t>(height - 1 - y) * static_cast<size_t>(width) +
                      static_cast<size_t>(x)) *
                     4;
    return {rgba[i], rgba[i + 1], rgba[i + 2]};
  }
  static Picture Load(const std::string& path) {
    Picture p;
    std::string error;
    EXPECT_TRUE(ReadPng(path, p.width, p.height, p.rgba, error)) << error;
    return p;
  }
};

// Whether two colours are within `tolerance` in every channel (0..255).
inline bool Near(std::array<int, 3> a, std::array<int, 3> b, int tolerance) {
  for (int k = 0; k < 3; ++k)
    if (std::abs(a[k] - b[k]) > tolerance) return false;
  return true;
}

inline std::string Show(std::array<int, 3> c) {
  return "(" + std::to_string(c[0]) + ", " + std::to_string(c[1]) + ", " + std::to_string(c[2]) +
         ")";
}

using testsupport::Outcome;

// Runs the game binary with `args` on SDL's offscreen driver and collects its exit status and
// standard error.
inline Outcome RunGame(const std::vector<std::string>& args) {
  return testsupport::RunGame(args,
                              {{"SDL_VIDEODRIVER", "offscreen"}, {"SDL_AUDIODRIVER", "dummy"}});
}

}  // namespace platform::sdltest
