// The desktop window: SDL2 with an OpenGL 3.3 core context (OpenGL ES 3.0 where that is all
// there is), the game drawn by the GL renderer, mouse, touch and keys as the game's input, the
// window's focus as the app's focus, and an audio device fed by the world's mixer (silence when
// there is no device).
//
// A run ends when the window is closed, when the script says quit or fails, after the frame at
// --until, or, with --screenshot-at and no --until, once the picture is written. Nobody can
// close a window on SDL's offscreen driver, so there a run without --until also ends as a
// headless one does: after the script's last event, or after 10 s without a script.
//
// Clock: see FrameClock.h. Offscreen runs, --screenshot-at runs and RunSettings::fixedClock use
// the fixed 1/60 s clock.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/backend/Backend.h"

namespace platform {

struct SdlSession;

class SdlBackend final : public WindowBackend {
 public:
  SdlBackend();
  ~SdlBackend() override;
  RunResult Run(World& world, const RunSettings& settings) override;
  bool CanOpenAhead() const override { return true; }
  void OpenAhead(int width, int height) override;
  // The `screenshot FILE` verb: the picture of the frame this is asked in, written after it is
  // drawn. Fails at once when the file's folder does not exist.
  bool RequestScreenshot(World& world, const std::string& file, std::string& error) override;

 private:
  std::vector<std::string> pendingShots_;
  std::unique_ptr<SdlSession> ahead_;  // the window OpenAhead opened, until Run takes it
};

}  // namespace platform
