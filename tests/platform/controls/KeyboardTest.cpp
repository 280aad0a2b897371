// The keyboard on the real game scene: walking and jumping through the keyboard layer, the
// number keys and the wheel choosing only the weapon rows that are shown, Enter on the result
// screen, and the window's shortcuts (full screen, the controls help).
#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "core/SavedProgress.h"
#include "platform/automation/Paths.h"
#include "platform/controls/ControlsScene.h"
#include "platform/input/ControlScheme.h"
#include "platform/ui/UiSystem.h"
#include "weapons/GatlinBarrel.h"

namespace platform::test {
namespace {

using barrage::Main_Camera;

// Owns the weapons of `owned` (by index) before the scene loads, with `inHand` stored in hand.
void Own(ControlsScene& s, const std::set<int>& owned, int inHand) {
  for (const int i : owned)
    s.game.Prefs().Set(barrage::saved::IsBuyKey(Main_Camera::KeyWeaponNames[i]), 1);
  s.game.Prefs().Set(barrage::saved::kWeaponsInx, inHand);
}

void Tap(ControlsScene& s, SDL_Keycode key, SDL_Scancode position = SDL_SCANCODE_UNKNOWN) {
  s.Push(Key(true, key, position));
  s.Push(Key(false, key, position));
}

TEST(KeyboardTest, KeysWalkThePlayerAlongItsOwnAxesAtFullDeflection) {
  struct Case {
    SDL_Keycode key;
    Vector3 local;  // the expected direction in the body's own axes
  };
  for (const Case& c :
       {Case{SDLK_w, {0, 0, 1}}, Case{SDLK_s, {0, 0, -1}}, Case{SDLK_a, {-1, 0, 0}},
        Case{SDLK_d, {1, 0, 0}}, Case{SDLK_UP, {0, 0, 1}}, Case{SDLK_LEFT, {-1, 0, 0}}}) {
    SCOPED_TRACE(SDL_GetKeyName(c.key));
    ControlsScene s;
    s.Start();
    s.CaptureMouse();  // walking and looking at once, the usual way to play
    const Vector3 start = s.Player()->Position();
    const Vector3 expected = s.Player()->Rotation() * c.local;
    EXPECT_FALSE(s.Push(Key(true, c.key))) << "walking keys go to the keyboard layer";
    s.Seconds(0.5);
    s.Push(Key(false, c.key));
    Vector3 moved = s.Player()->Position() - start;
    moved.y = 0;
    const float walked = 0.5f * s.Mover()->m_WalkSpeed;
    EXPECT_NEAR(moved.Magnitude(), walked, walked * 0.2f) << "the full walking speed";
    EXPECT_GT(Vector3::Dot(moved.Normalized(), expected), 0.99f);
    const Vector3 stopped = s.Player()->Position();
    s.Seconds(0.2);
    EXPECT_LT((s.Player()->Position() - stopped).Magnitude(), 0.1f) << "letting go stops";
  }
}

TEST(KeyboardTest, SpaceJumps) {
  ControlsScene s;
  s.Start();
  const float ground = s.Player()->Position().y;
  s.Push(Key(true, SDLK_SPACE));
  s.Seconds(0.15);
  s.Push(Key(false, SDLK_SPACE));
  EXPECT_GT(s.Player()->Position().y, ground + 1);
}

TEST(KeyboardTest, ANumberKeyChoosesItsWeaponRowOnlyWhenTheRowIsShown) {
  struct Case {
    std::set<int> owned;
    SDL_Keycode key;
    SDL_Scancode position;
    int inHand;  // after the key
  };
  const std::vector<Case> cases = {
      {{0, 1, 2}, SDLK_1, SDL_SCANCODE_1, 0},
      {{0, 1, 2}, SDLK_3, SDL_SCANCODE_3, 2},
      {{1, 2}, SDLK_1, SDL_SCANCODE_1, 1},        // the shotgun's row is hidden
      {{1}, SDLK_3, SDL_SCANCODE_3, 1},           // so is the laser's
      {{0, 1}, SDLK_KP_1, SDL_SCANCODE_KP_1, 0},  // the keypad too
      // The number row by position: on a layout where that key types '&', it is still 1.
      {{0, 1}, SDLK_AMPERSAND, SDL_SCANCODE_1, 0},
      {{0, 1, 2}, SDLK_4, SDL_SCANCODE_4, 1},  // no fourth row
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << SDL_GetKeyName(c.key) << " owned " << c.owned.size());
    ControlsScene s;
    Own(s, c.owned, 1);
    s.Start();
    ASSERT_EQ(s.Controller()->tmpWeaInx, 1);
    EXPECT_FALSE(s.Push(Key(true, c.key, c.position)));
    s.Push(Key(false, c.key, c.position));
    s.Seconds(0.3);
    EXPECT_EQ(s.Controller()->tmpWeaInx, c.inHand);
    EXPECT_NE(s.Controller()->usingWeaponG.Get(), nullptr) << "a weapon is in hand";
  }
}

// The automation's `key` verb reaches the same shortcuts as the window's keys, headless too.
TEST(KeyboardTest, ScriptKeysChooseRowsPressNextAndShowTheHelpAsTheWindowsKeysDo) {
  auto scriptKey = [](ControlsScene& s, const std::string& name) {
    for (const auto kind : {InputEvent::Kind::KeyDown, InputEvent::Kind::KeyUp}) {
      InputEvent e;
      e.kind = kind;
      e.key = name;
      s.game.World().QueueInput(e);
    }
    s.Seconds(0.3);
  };
  ControlsScene s;
  Own(s, {0, 1, 2}, 1);
  s.Start();
  scriptKey(s, "1");
  EXPECT_EQ(s.Controller()->tmpWeaInx, 0);
  scriptKey(s, "keypad 3");
  EXPECT_EQ(s.Controller()->tmpWeaInx, 2);
  scriptKey(s, "F1");
  EXPECT_TRUE(s.controls.HelpShown());
  const Handle<Main_Camera> first = s.Controller();
  s.game.Get<barrage::FinishPlane>("LevelController")->ResultV(true);
  s.Frames(2);
  scriptKey(s, "Return");
  s.Seconds(1.0);
  EXPECT_NE(s.Controller(), first.Get()) << "the next level was loaded";
}

// The keys press only what the game's scheme names: with the weapon rows and the help left out,
// the number keys choose nothing and F1 shows nothing, and renamed rows are found by their names.
TEST(KeyboardTest, KeysPressOnlyTheControlsTheGamesSchemeNames) {
  const ControlScheme game = CurrentControlScheme();
  struct Restore {
    const ControlScheme& scheme;
    ~Restore() { SetControlScheme(scheme); }
  } restore{game};

  ControlScheme without = game;
  without.weaponRows = 0;
  without.helpTemplate.clear();
  SetControlScheme(without);
  {
    ControlsScene s;
    Own(s, {0, 1, 2}, 1);
    s.Start();
    Tap(s, SDLK_1);
    Tap(s, SDLK_F1);
    s.Seconds(0.3);
    EXPECT_EQ(s.Controller()->tmpWeaInx, 1) << "no rows in the scheme: the key chose one";
    EXPECT_FALSE(s.controls.HelpShown());
  }

  ControlScheme twoRows = game;
  twoRows.weaponRows = 2;  // the third row is not the keys' to press
  SetControlScheme(twoRows);
  {
    ControlsScene s;
    Own(s, {0, 1, 2}, 1);
    s.Start();
    Tap(s, SDLK_3);
    s.Seconds(0.3);
    EXPECT_EQ(s.Controller()->tmpWeaInx, 1);
    Tap(s, SDLK_1);
    s.Seconds(0.3);
    EXPECT_EQ(s.Controller()->tmpWeaInx, 0);
  }
}

TEST(KeyboardTest, TheWheelAndTheShouldersStepThroughTheShownRowsFromTheWeaponInHand) {
  struct Case {
    std::set<int> owned;
    int inHand;
    std::vector<SDL_Event> steps;
    std::vector<int> inHandAfter;
  };
  const SDL_Event down = MouseWheel(-1), up = MouseWheel(1);
  const SDL_Event right = PadButton(SDL_CONTROLLER_BUTTON_RIGHTSHOULDER, true);
  const SDL_Event rightUp = PadButton(SDL_CONTROLLER_BUTTON_RIGHTSHOULDER, false);
  const SDL_Event left = PadButton(SDL_CONTROLLER_BUTTON_LEFTSHOULDER, true);
  const SDL_Event leftUp = PadButton(SDL_CONTROLLER_BUTTON_LEFTSHOULDER, false);
  const std::vector<Case> cases = {
      {{0, 1, 2}, 1, {down, down, up}, {2, 0, 2}},  // round the list
      {{1, 2}, 1, {down, down, up}, {2, 1, 2}},     // the hidden shotgun is skipped
      {{1}, 1, {down, up}, {1, 1}},                 // one row: it stays in hand
      {{0, 1, 2}, 0, {right, rightUp, right, rightUp, left, leftUp}, {1, 1, 2, 2, 1, 1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "owned " << c.owned.size() << " in hand " << c.inHand);
    ControlsScene s;
    Own(s, c.owned, c.inHand);
    s.Start();
    for (size_t i = 0; i < c.steps.size(); ++i) {
      EXPECT_TRUE(s.Push(c.steps[i]));
      s.Seconds(0.2);
      EXPECT_EQ(s.Controller()->tmpWeaInx, c.inHandAfter[i]) << "after step " << i;
    }
  }
}

TEST(KeyboardTest, EnterPressesNextLevelOnlyOnTheResultScreen) {
  struct Case {
    const char* what;
    bool result, won;
    bool reloads;
  };
  for (const Case& c : {Case{"in play", false, false, false}, Case{"level won", true, true, true},
                        Case{"level lost: next is not offered", true, false, false}}) {
    SCOPED_TRACE(c.what);
    ControlsScene s;
    s.Start();
    const Handle<Main_Camera> first = s.Controller();
    if (c.result) {
      s.game.Get<barrage::FinishPlane>("LevelController")->ResultV(c.won);
      s.Frames(2);
      ASSERT_NE(FindPath(s.game.World(), "//ResultUI(Clone)/Next"), nullptr);
    }
    Tap(s, c.won ? SDLK_RETURN : SDLK_KP_ENTER);
    s.Seconds(1.0);
    ASSERT_NE(s.Controller(), nullptr);
    EXPECT_EQ(s.Controller() != first.Get(), c.reloads) << "the game scene loaded again";
  }
}

TEST(KeyboardTest, FTogglesFullScreen) {
  ControlsScene s;
  s.Start();
  Tap(s, SDLK_f);
  EXPECT_EQ(s.window.fullscreenToggles, 1);
  SDL_Event held = Key(true, SDLK_f);
  s.Push(held);
  held.key.repeat = 1;  // SDL's key repeat while the key stays down
  s.Push(held);
  s.Push(held);
  EXPECT_EQ(s.window.fullscreenToggles, 2) << "a held key toggles once";
}

TEST(KeyboardTest, F1ShowsTheHelpOverTheGameWithoutTakingPresses) {
  ControlsScene s;
  s.Start();
  Tap(s, SDLK_F1);
  s.Frame();
  ASSERT_TRUE(s.controls.HelpShown());
  GameObject* help = FindPath(s.game.World(), "ControlsHelp(Clone)");
  ASSERT_NE(help, nullptr);
  EXPECT_TRUE(help->ActiveInHierarchy());
  // The game goes on under it: the mouse still captures, Escape frees it (and pauses, and
  // Escape again resumes), the fire button still fires.
  s.CaptureMouse();
  EXPECT_FALSE(s.Push(Key(true, SDLK_ESCAPE)));
  EXPECT_FALSE(s.controls.MouseCaptured());
  s.Push(Key(false, SDLK_ESCAPE));
  s.Frame();
  EXPECT_TRUE(s.game.World().Paused());
  Tap(s, SDLK_ESCAPE);
  s.Frame();
  EXPECT_FALSE(s.game.World().Paused());
  EXPECT_FALSE(s.ClickAt("//FireButton", true));
  s.Seconds(1.0);
  EXPECT_LT(s.Controller()->BarrelG->GetComponent<barrage::GatlinBarrel>()->bulletCount,
            barrage::GatlinBarrel::kFreshBullets);
  s.ClickAt("//FireButton", false);

  // It stays up when the scene loads again, and F1 takes it away.
  s.game.World().RequestScene("Gatling");
  s.Frames(3);
  EXPECT_TRUE(s.controls.HelpShown());
  EXPECT_NE(FindPath(s.game.World(), "ControlsHelp(Clone)"), nullptr);
  Tap(s, SDLK_F1);
  s.Frame();
  EXPECT_FALSE(s.controls.HelpShown());
  EXPECT_EQ(FindPath(s.game.World(), "ControlsHelp(Clone)"), nullptr);
}

}  // namespace
}  // namespace platform::test
