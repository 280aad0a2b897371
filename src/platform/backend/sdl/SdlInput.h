// SDL's window events in the game's terms: the mouse is pointer 0, each finger on a touch
// screen a pointer of its own (1, 2 ... handed out at its down and freed at its up), positions
// in drawable pixels with the origin at the bottom-left; keys by their SDL names; the window's
// keyboard focus as the app's focus. Mouse events SDL makes up from touches are dropped, so a
// tap is one pointer, not two.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <map>
#include <vector>

#include "platform/core/World.h"

namespace platform {

class SdlInput {
 public:
  // Window size in screen coordinates (mouse events) and drawable size in pixels.
  void SetSizes(int windowWidth, int windowHeight, int drawableWidth, int drawableHeight);

  // The game's events for one SDL event (none for events the game does not take).
  std::vector<InputEvent> Translate(const SDL_Event& e);

  // Pointers that are down now (the mouse button and fingers on the glass).
  size_t PointersDown() const { return fingers_.size() + (mouseDown_ ? 1 : 0); }

 private:
  InputEvent Pointer(InputEvent::Kind kind, float x, float y, int id) const;
  int FingerId(SDL_FingerID finger, bool allocate);

  float scaleX_ = 1, scaleY_ = 1;
  int drawableWidth_ = 1, drawableHeight_ = 1;
  bool mouseDown_ = false;
  std::map<SDL_FingerID, int> fingers_;
};

}  // namespace platform
