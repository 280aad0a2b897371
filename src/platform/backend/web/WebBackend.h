// The browser page's window: the canvas with a WebGL 2 context (the ES 3.0 shaders as they are),
// fingers, mouse, keys and gamepads as the game's input, the page's visibility as the app's
// focus, and Web Audio pulling the world's mixer.
//
// A page must hand control back to the browser after every frame, so Start sets up the
// browser's frame callback and returns at once; the run ends in a later frame (the --until
// time, a script's quit or failure) and then calls `finished`, whose exit status the page is
// told (barrage.exited). The canvas is drawn at its CSS size times the device pixel ratio,
// capped at kMaxPixelRatio; the world's screen is that size in pixels.
//
// Fingers are pointers 1, 2 ... (the smallest free id), the mouse's left button pointer 0, in
// canvas pixels with the origin at the bottom-left. Keys reach the keyboard layer under the
// names the desktop gives them (W, Space, Left, Return, Escape, 1, F1 ...). A gamepad's left
// stick walks (it holds the joystick's touch area), the right stick turns (it drags the aiming
// panel), the right trigger fires, A jumps. Handled events are consumed, so the browser neither
// scrolls nor makes up mouse events from touches.
#pragma once

#include <functional>
#include <string>

#include "platform/backend/Backend.h"

namespace platform {

class WebBackend final : public WindowBackend {
 public:
  static constexpr double kMaxPixelRatio = 2.0;

  RunResult Run(World& world, const RunSettings& settings) override;
  void Start(World& world, const RunSettings& settings,
             std::function<int(RunResult)> finished) override;
  // The `screenshot FILE` verb: a PNG of the frame this is asked in, written to the page's files.
  bool RequestScreenshot(World& world, const std::string& file, std::string& error) override;
};

}  // namespace platform
