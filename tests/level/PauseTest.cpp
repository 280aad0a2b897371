// Pausing a level: through the binary with a script (the `key` verb), and in a real game scene
// (the pause button, focus loss, the menu's pages and choices).
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include <nlohmann/json.hpp>

#include "level/FinishPlane.h"
#include "level/PauseMenu.h"
#include "platform/automation/Paths.h"
#include "platform/services/AppServices.h"
#include "platform/ui/Screen.h"
#include "platform/ui/UiSystem.h"
#include "support/GameBinary.h"
#include "support/GameScene.h"

namespace barrage {
namespace {

using platform::GameObject;
using testsupport::DumpedObject;

nlohmann::json ReadJson(const std::string& file) {
  std::ifstream in(file);
  EXPECT_TRUE(in) << file;
  return in ? nlohmann::json::parse(in) : nlohmann::json{};
}

std::string TextOf(const nlohmann::json& dump, const std::string& path) {
  const nlohmann::json* o = DumpedObject(dump, path);
  return o && o->contains("text") ? (*o)["text"].get<std::string>() : "(none)";
}

bool ActiveInHierarchy(const nlohmann::json& dump, const std::string& path) {
  const nlohmann::json* o = DumpedObject(dump, path);
  return o && (*o)["activeInHierarchy"].get<bool>();
}

// Escape at 10 s pauses, Escape at 20 s resumes: the countdown reads the same all the while,
// nothing leaves the game (no sound, no animation) in between, and it counts on after.
TEST(PauseThroughTheBinary, EscapeStopsTheCountdownUntilEscapeAgain) {
  testsupport::ScratchFolder dir("pause-escape");
  const std::string script = dir.Write("s.txt",
                                       "10 key down Escape\n10.1 key up Escape\n"
                                       "10.5 dump " +
                                           dir.Path("a.json") +
                                           "\n"
                                           "19.9 dump " +
                                           dir.Path("b.json") +
                                           "\n"
                                           "20 key down Escape\n20.1 key up Escape\n"
                                           "21.5 dump " +
                                           dir.Path("c.json") + "\n");
  const auto outcome = testsupport::RunGame(
      {"--headless", "--data-dir", dir.Path("data"), "--script", script, "--until", "21.5"});
  ASSERT_EQ(outcome.status, 0) << outcome.err;
  const nlohmann::json a = ReadJson(dir.Path("a.json"));
  const nlohmann::json b = ReadJson(dir.Path("b.json"));
  const nlohmann::json c = ReadJson(dir.Path("c.json"));

  EXPECT_EQ(TextOf(a, "Canvas/Countdown"), "04' 50");
  EXPECT_EQ(TextOf(b, "Canvas/Countdown"), "04' 50");
  EXPECT_EQ(TextOf(c, "Canvas/Countdown"), "04' 49");
  EXPECT_TRUE(ActiveInHierarchy(a, "PauseMenu/Menu/Main"));
  EXPECT_TRUE(ActiveInHierarchy(b, "PauseMenu/Menu/Main"));
  EXPECT_FALSE(ActiveInHierarchy(c, "PauseMenu/Menu"));
  EXPECT_FALSE(ActiveInHierarchy(b, "PauseMenu/PauseButton"));
  EXPECT_TRUE(ActiveInHierarchy(c, "PauseMenu/PauseButton"));
  EXPECT_EQ(TextOf(b, "PauseMenu/Menu/Main/Title"), "Paused");

  // The player's body and the camera stay put; nothing is heard or played while paused.
  EXPECT_EQ((*DumpedObject(a, "Player"))["position"], (*DumpedObject(b, "Player"))["position"]);
  const int64_t pausedFrom = a["frame"].get<int64_t>() - 29, pausedTo = b["frame"].get<int64_t>();
  int during = 0;
  for (const auto& e : c["events"]) {
    const int64_t frame = e["frame"].get<int64_t>();
    if (frame > pausedFrom && frame <= pausedTo) ++during;
  }
  EXPECT_EQ(during, 0);
  EXPECT_GT(c["events"].size(), 0u);
}

// A real game scene, paused and resumed through its own controls.
class PauseScene : public ::testing::Test {
 protected:
  void SetUp() override {
    game.Load();
    game.RunUntil(3);
  }

  void Tap(const std::string& path) {
    auto* ui = game.World().GetSystem<platform::UiSystem>();
    GameObject* element = platform::FindPath(game.World(), path);
    ASSERT_NE(element, nullptr) << path;
    ASSERT_TRUE(element->ActiveInHierarchy()) << path;
    const auto centre = platform::ScreenCenterOf(*element);
    ASSERT_TRUE(centre);
    ASSERT_EQ(ui->Raycast(*centre), element) << path << " is covered";
    ui->PointerDown(0, *centre);
    ui->PointerUp(0, *centre);
  }
  void Key(const std::string& name) {
    platform::InputEvent e;
    e.kind = platform::InputEvent::Kind::KeyDown;
    e.key = name;
    game.World().QueueInput(e);
    game.Frame();
    e.kind = platform::InputEvent::Kind::KeyUp;
    game.World().QueueInput(e);
    game.Frame();
  }
  void Focus(bool focused) {
    platform::InputEvent e;
    e.kind = platform::InputEvent::Kind::Focus;
    e.focused = focused;
    game.World().QueueInput(e);
    game.Frame();
  }
  FinishPlane* Level() { return game.Get<FinishPlane>("LevelController"); }
  PauseMenu* Menu() { return game.Get<PauseMenu>("PauseMenu"); }
  bool Shown(const std::string& path) { return game.Find(path)->ActiveInHierarchy(); }
  int SecondsLeft() { return Level()->Minute * 60 + Level()->Second; }

  test::GameScene game;
};

TEST_F(PauseScene, ThePauseButtonStopsGameTimeUntilResume) {
  const int left = SecondsLeft();
  const double gameTime = game.World().GameTime();
  Tap("PauseMenu/PauseButton");
  game.RunFrames(600);
  EXPECT_TRUE(game.World().Paused());
  EXPECT_TRUE(Menu()->paused);
  EXPECT_EQ(SecondsLeft(), left);
  EXPECT_NEAR(game.World().GameTime(), gameTime, 1.0 / 60 + 1e-9);  // the frame that asked ran
  EXPECT_TRUE(Shown("PauseMenu/Menu/Main/Resume"));
  EXPECT_FALSE(Shown("PauseMenu/PauseButton"));

  Tap("PauseMenu/Menu/Main/Resume");
  game.RunFrames(61);
  EXPECT_FALSE(game.World().Paused());
  EXPECT_FALSE(Shown("PauseMenu/Menu"));
  EXPECT_TRUE(Shown("PauseMenu/PauseButton"));
  EXPECT_EQ(SecondsLeft(), left - 1);
}

TEST_F(PauseScene, LosingFocusPausesAndTheGameStaysPausedWhenFocusComesBack) {
  const int left = SecondsLeft();
  Focus(false);
  game.RunFrames(120);
  Focus(true);
  game.RunFrames(300);
  EXPECT_TRUE(game.World().Paused());
  EXPECT_TRUE(Shown("PauseMenu/Menu/Main"));
  EXPECT_EQ(SecondsLeft(), left);
}

// Escape pauses, steps back from a page to the choices, and resumes from the choices.
TEST_F(PauseScene, EscapeStepsBackThroughTheMenu) {
  struct Case {
    const char* page;  // the choice that opens it, or null for the choices themselves
    const char* shownAfterEscape;
  };
  for (const Case& c : {Case{"PauseMenu/Menu/Main/Settings", "PauseMenu/Menu/Main"},
                        Case{"PauseMenu/Menu/Main/Controls", "PauseMenu/Menu/Main"},
                        Case{nullptr, "PauseMenu/PauseButton"}}) {
    SCOPED_TRACE(c.page ? c.page : "the choices");
    Key("Escape");
    ASSERT_TRUE(game.World().Paused());
    if (c.page) {
      Tap(c.page);
      game.Frame();
      EXPECT_FALSE(Shown("PauseMenu/Menu/Main"));
    }
    Key("Escape");
    EXPECT_TRUE(Shown(c.shownAfterEscape));
    if (c.page) {
      EXPECT_TRUE(game.World().Paused());
      Key("Escape");
    }
    EXPECT_FALSE(game.World().Paused());
  }
}

TEST_F(PauseScene, QuitToStartLeavesThePausedLevelForTheStartScreen) {
  Tap("PauseMenu/PauseButton");
  game.Frame();
  Tap("PauseMenu/Menu/Main/QuitToStart");
  game.Frame();
  EXPECT_EQ(game.World().SceneName(), game.World().SceneList().front());
  EXPECT_FALSE(game.World().Paused());
}

TEST_F(PauseScene, QuitGameAsksTheProgramToEnd) {
  platform::ClearQuitRequest();
  Tap("PauseMenu/PauseButton");
  game.Frame();
  EXPECT_TRUE(Shown("PauseMenu/Menu/Main/QuitGame"));  // the desktop build may end itself
  EXPECT_FALSE(platform::QuitRequested());
  Tap("PauseMenu/Menu/Main/QuitGame");
  EXPECT_TRUE(platform::QuitRequested());
  platform::ClearQuitRequest();
}

// Once the level is decided there is nothing to pause: the button goes, and focus loss does not
// stop the result screen.
TEST_F(PauseScene, ADecidedLevelDoesNotPause) {
  Level()->ResultV(false);
  game.Frame();
  EXPECT_FALSE(Shown("PauseMenu/PauseButton"));
  Focus(false);
  Focus(true);
  EXPECT_FALSE(game.World().Paused());
  EXPECT_FALSE(Shown("PauseMenu/Menu"));
}

}  // namespace
}  // namespace barrage
