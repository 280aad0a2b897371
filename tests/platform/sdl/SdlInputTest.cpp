// The window's events as the game sees them: the mouse as pointer 0, fingers as pointers of their
// own, pixels from the bottom-left of the drawable, keys by the names scripts use, focus.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/automation/Script.h"
#include "platform/backend/sdl/SdlInput.h"

namespace platform {
namespace {

// Hand-made SDL events go through SdlInput::Translate, and the results are compared as short
// strings. The helpers fill in just the event fields these cases need, Describe turns each
// translated event into text, and Play feeds a list of steps to a single translator. Since that
// translator remembers pressed buttons and fingers, the order of the steps is part of each case.
SDL_Event MouseButton(bool down, int x, int y, Uint8 button = SDL_BUTTON_LEFT, Uint32 which = 0) {
  SDL_Event e{};
  e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
  e.button.button = button;
  e.button.which = which;
  e.button.x = x;
  e.button.y = y;
  return e;
}

SDL_Event MouseMove(int x, int y, Uint32 which = 0) {
  SDL_Event e{};
  e.type = SDL_MOUSEMOTION;
  e.motion.which = which;
  e.motion.x = x;
  e.motion.y = y;
  return e;
}

// SDL gives finger positions as fractions of the window, 0 to 1 from the top left, unlike the
// mouse's window coordinates.
SDL_Event Finger(Uint32 type, SDL_FingerID id, float x, float y) {
  SDL_Event e{};
  e.type = type;
  e.tfinger.fingerId = id;
  e.tfinger.x = x;
  e.tfinger.y = y;
  return e;
}

SDL_Event Key(bool down, SDL_Keycode key, bool repeat = false) {
  SDL_Event e{};
  e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
  e.key.keysym.sym = key;
  e.key.repeat = repeat ? 1 : 0;
  return e;
}

SDL_Event Window(Uint8 event) {
  SDL_Event e{};
  e.type = SDL_WINDOWEVENT;
  e.window.event = event;
  return e;
}

// Pointer events read as kind#id@x,y, with the coordinates cut to whole numbers, for example
// "down#0@20,60".
std::string Describe(const InputEvent& e) {
  using K = InputEvent::Kind;
  switch (e.kind) {
    case K::PointerDown:
      return "down#" + std::to_string(e.pointerId) + "@" + std::to_string(int(e.x)) + "," +
             std::to_string(int(e.y));
    case K::PointerMove:
      return "move#" + std::to_string(e.pointerId) + "@" + std::to_string(int(e.x)) + "," +
             std::to_string(int(e.y));
    case K::PointerUp:
      return "up#" + std::to_string(e.pointerId) + "@" + std::to_string(int(e.x)) + "," +
             std::to_string(int(e.y));
    case K::KeyDown:
      return "key down " + e.key;
    case K::KeyUp:
      return "key up " + e.key;
    case K::Focus:
      return std::string("focus ") + (e.focused ? "true" : "false");
    default:
      return "other";
  }
}

// An empty list is a check too: the event must produce nothing.
struct Step {
  SDL_Event event;
  std::vector<std::string> expected;
};

// Plays the steps into one translator (a 100x50 window with a 200x100 drawable: a display at
// twice the density) and compares every step's output.
void Play(const std::vector<Step>& steps) {
  SdlInput input;
  input.SetSizes(100, 50, 200, 100);
  for (size_t i = 0; i < steps.size(); ++i) {
    std::vector<std::string> got;
    for (const InputEvent& e : input.Translate(steps[i].event)) got.push_back(Describe(e));
    EXPECT_EQ(got, steps[i].expected) << "step " << i;
  }
}

// Both axes double and y flips: a press at (10, 20) becomes x = 10 * 2 = 20 and y = 100 - 20 * 2 =
// 60. Moves count only between a left press and its release.
TEST(SdlInput, TheMouseIsPointerZeroInDrawablePixelsFromTheBottomLeft) {
  Play({
      {MouseMove(10, 10), {}},  // hovering is no drag
      {MouseButton(true, 10, 20), {"down#0@20,60"}},
      {MouseMove(30, 40), {"move#0@60,20"}},
      {MouseButton(true, 30, 40, SDL_BUTTON_RIGHT), {}},
      {MouseButton(false, 50, 0), {"up#0@100,100"}},
      {MouseMove(5, 5), {}},
      {MouseButton(false, 50, 0), {}},  // an up without a down
  });
}

// Finger ids start at 1, as 0 belongs to the mouse, and the lowest free one is handed out: once
// finger 77 lifts, finger 5 gets id 1 while finger 12 still holds 2. Fractions scale to the
// drawable, so (0.25, 0.5) lands on 50,50. SDL also reports touches as mouse events marked
// SDL_TOUCH_MOUSEID; passing those on would press twice.
TEST(SdlInput, EachFingerIsAPointerOfItsOwnAndTouchMadeMouseEventsAreDropped) {
  Play({
      {Finger(SDL_FINGERDOWN, 77, 0.25f, 0.5f), {"down#1@50,50"}},
      {MouseButton(true, 25, 25, SDL_BUTTON_LEFT, SDL_TOUCH_MOUSEID), {}},
      {Finger(SDL_FINGERDOWN, 12, 1.0f, 0.0f), {"down#2@200,100"}},
      {Finger(SDL_FINGERMOTION, 77, 0.5f, 0.75f), {"move#1@100,25"}},
      {MouseMove(50, 37, SDL_TOUCH_MOUSEID), {}},
      {Finger(SDL_FINGERUP, 77, 0.5f, 0.75f), {"up#1@100,25"}},
      {Finger(SDL_FINGERMOTION, 77, 0.5f, 0.5f), {}},           // lifted already
      {Finger(SDL_FINGERDOWN, 5, 0.0f, 1.0f), {"down#1@0,0"}},  // the free id again
      {MouseButton(true, 0, 0), {"down#0@0,100"}},              // the mouse alongside
  });
}

TEST(SdlInput, KeysArriveByTheNamesScriptsUseAndRepeatsAreNoNewPresses) {
  const SDL_Keycode keys[] = {SDLK_w,  SDLK_a,    SDLK_s,     SDLK_d,      SDLK_LEFT,   SDLK_RIGHT,
                              SDLK_UP, SDLK_DOWN, SDLK_SPACE, SDLK_RETURN, SDLK_ESCAPE, SDLK_1,
                              SDLK_2,  SDLK_3,    SDLK_f,     SDLK_F1};
  SdlInput input;
  for (SDL_Keycode k : keys) {
    const std::vector<InputEvent> down = input.Translate(Key(true, k));
    ASSERT_EQ(down.size(), 1u);
    // A key name must already be in its canonical form, so that live input and scripts agree on
    // one spelling.
    const auto canonical = CanonicalKeyName(down[0].key);
    ASSERT_TRUE(canonical) << down[0].key;
    EXPECT_EQ(*canonical, down[0].key) << "a script's `key` line names it the same way";
    EXPECT_TRUE(input.Translate(Key(true, k, true)).empty());
    EXPECT_EQ(Describe(input.Translate(Key(false, k))[0]), "key up " + down[0].key);
  }
}

// The releases come before the focus event and at -1,-1, outside the drawable, so they cannot land
// on anything on screen. The pointers are then forgotten: the real button release that follows
// yields nothing.
TEST(SdlInput, LosingFocusLiftsEveryPointerAwayFromTheScreen) {
  Play({
      {MouseButton(true, 10, 10), {"down#0@20,80"}},
      {Finger(SDL_FINGERDOWN, 3, 0.5f, 0.5f), {"down#1@100,50"}},
      {Window(SDL_WINDOWEVENT_FOCUS_LOST), {"up#0@-1,-1", "up#1@-1,-1", "focus false"}},
      {MouseButton(false, 10, 10), {}},
      {Window(SDL_WINDOWEVENT_FOCUS_GAINED), {"focus true"}},
      {Window(SDL_WINDOWEVENT_MOVED), {}},
  });
}

}  // namespace
}  // namespace platform
