// Translating SDL events into the game's input events.
#include "platform/backend/sdl/SdlInput.h"

#include <algorithm>

namespace platform {

// Turns SDL events into the game's input events: Translate picks the case, FingerId finds a
// touch's pointer id and Pointer builds the event. The sizes set here scale the positions, so they
// must be current before Translate runs. mouseDown_ and fingers_ hold what is pressed, which lets
// unmatched events be dropped and a focus loss release those pointers.
void SdlInput::SetSizes(int windowWidth, int windowHeight, int drawableWidth, int drawableHeight) {
  drawableWidth_ = std::max(1, drawableWidth);
  drawableHeight_ = std::max(1, drawableHeight);
  // A window 800 wide with a drawable of 1600 gives 2, so a mouse x of 100 becomes 200. A width of
  // 0 counts as 1, which avoids dividing by zero.
  scaleX_ = static_cast<float>(drawableWidth_) / static_cast<float>(std::max(1, windowWidth));
  scaleY_ = static_cast<float>(drawableHeight_) / static_cast<float>(std::max(1, windowHeight));
}

// Takes y measured down from the top: at a height of 720, y 20 becomes 700.
InputEvent SdlInput::Pointer(InputEvent::Kind kind, float x, float y, int id) const {
  InputEvent e;
  e.kind = kind;
  e.x = x;
  e.y = static_cast<float>(drawableHeight_) - y;
  e.pointerId = id;
  return e;
}

int SdlInput::FingerId(SDL_FingerID finger, bool allocate) {
  const auto it = fingers_.find(finger);
  if (it != fingers_.end()) return it->second;
  if (!allocate) return -1;
  // The smallest id from 1 up that no finger holds.
  int id = 1;
  // With 1 and 3 held this stops at 2; the break comes before ++id, which would step past the free
  // id.
  for (bool taken = true; taken; ++id) {
    taken = std::any_of(fingers_.begin(), fingers_.end(),
                        [id](const auto& f) { return f.second == id; });
    if (!taken) break;
  }
  fingers_[finger] = id;
  return id;
}

std::vector<InputEvent> SdlInput::Translate(const SDL_Event& e) {
  using Kind = InputEvent::Kind;
  switch (e.type) {
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
      if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT) return {};
      const bool down = e.type == SDL_MOUSEBUTTONDOWN;
      // Drops the release of a button that a focus loss has already lifted.
      if (down == mouseDown_) return {};
      mouseDown_ = down;
      return {Pointer(down ? Kind::PointerDown : Kind::PointerUp,
                      static_cast<float>(e.button.x) * scaleX_,
                      static_cast<float>(e.button.y) * scaleY_, 0)};
    }
    case SDL_MOUSEMOTION:
      if (e.motion.which == SDL_TOUCH_MOUSEID || !mouseDown_) return {};
      return {Pointer(Kind::PointerMove, static_cast<float>(e.motion.x) * scaleX_,
                      static_cast<float>(e.motion.y) * scaleY_, 0)};
    case SDL_FINGERDOWN:
    case SDL_FINGERMOTION:
    case SDL_FINGERUP: {
      // Only a down hands out an id, so a finger forgotten at a focus loss is ignored until it
      // touches again.
      const int id = FingerId(e.tfinger.fingerId, e.type == SDL_FINGERDOWN);
      if (id < 0) return {};
      const Kind kind = e.type == SDL_FINGERDOWN ? Kind::PointerDown
                        : e.type == SDL_FINGERUP ? Kind::PointerUp
                                                 : Kind::PointerMove;
      if (kind == Kind::PointerUp) fingers_.erase(e.tfinger.fingerId);
      // SDL gives finger positions as fractions of the window, so they take the drawable size, not
      // scaleX_ and scaleY_.
      return {Pointer(kind, e.tfinger.x * static_cast<float>(drawableWidth_),
                      e.tfinger.y * static_cast<float>(drawableHeight_), id)};
    }
    case SDL_KEYDOWN:
    case SDL_KEYUP: {
      if (e.key.repeat) return {};
      const char* name = SDL_GetKeyName(e.key.keysym.sym);
      if (!name || !*name) return {};
      InputEvent k;
      k.kind = e.type == SDL_KEYDOWN ? Kind::KeyDown : Kind::KeyUp;
      k.key = name;
      return {k};
    }
    case SDL_WINDOWEVENT: {
      if (e.window.event != SDL_WINDOWEVENT_FOCUS_GAINED &&
          e.window.event != SDL_WINDOWEVENT_FOCUS_LOST)
        return {};
      InputEvent f;
      f.kind = Kind::Focus;
      f.focused = e.window.event == SDL_WINDOWEVENT_FOCUS_GAINED;
      std::vector<InputEvent> out;
      // Out of focus nothing arrives: every pointer that is down is lifted where it is.
      if (!f.focused) {
        // Pointer flips y, so height + 1 becomes -1 and these lifts land at (-1, -1), outside the
        // picture.
        if (mouseDown_)
          out.push_back(Pointer(Kind::PointerUp, -1, static_cast<float>(drawableHeight_) + 1, 0));
        for (const auto& [finger, id] : fingers_)
          out.push_back(Pointer(Kind::PointerUp, -1, static_cast<float>(drawableHeight_) + 1, id));
        mouseDown_ = false;
        fingers_.clear();
      }
      out.push_back(f);
      return out;
    }
    default:
      return {};
  }
}

}  // namespace platform
