// The player's settings: stored under their own keys, read back safely, applied at once, and kept
// across runs; through the settings page of the pause menu in a real scene and through the binary.
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include <nlohmann/json.hpp>

#include "level/GameSettings.h"
#include "level/PauseMenu.h"
#include "level/SettingsUI.h"
#include "platform/audio/AudioSource.h"
#include "platform/automation/Paths.h"
#include "platform/input/Input.h"
#include "platform/render/Quality.h"
#include "platform/services/AppServices.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Screen.h"
#include "platform/ui/UiSystem.h"
#include "player/DragingPanl.h"
#include "support/GameBinary.h"
#include "support/GameScene.h"

namespace barrage {
namespace {

using platform::GameObject;
using testsupport::DumpedObject;

// Checks settings at three levels: the stored values and the platform globals they drive, the
// settings page worked by taps in a real scene, and whole runs of the binary with scripts and
// dumps. A change should show in several places at once: the stored pref, the applied value such
// as LookSettings or SoundSettings, and the text of its row. Percent settings are stored as whole
// numbers and applied as factors, so 90 becomes 0.9. Tests through the binary pass state between
// runs only by the data folder.
nlohmann::json ReadJson(const std::string& file) {
  std::ifstream in(file);
  EXPECT_TRUE(in) << file;
  return in ? nlohmann::json::parse(in) : nlohmann::json{};
}

// --- stored values ---

struct StoredCase {
  Setting setting;
  // When false, the key is deleted before the read and value serves only the failure message.
  bool stored;
  int32_t value;
  int32_t reads;
};

// A bad value is replaced by the default and not moved to the nearest end: a touch look of 301,
// one above the top of 300, reads as 100.
TEST(StoredSettings, AbsentOrOutOfRangeValuesReadAsTheDefault) {
  test::GameScene game;
  // The cases sit on both sides of the limits: 9 is one below the lowest touch look, 35 one past
  // the last language and 4 one past the last quality. A stored music volume of 0 is valid and
  // must not be taken for an absent one. The lowest int32_t is written as a subtraction because
  // 2147483648 does not fit in an int.
  for (const StoredCase& c : {
           StoredCase{Setting::LookTouch, false, 0, 100},
           StoredCase{Setting::LookTouch, true, 250, 250},
           StoredCase{Setting::LookTouch, true, 0, 100},
           StoredCase{Setting::LookTouch, true, 9, 100},
           StoredCase{Setting::LookTouch, true, 301, 100},
           StoredCase{Setting::LookMouse, true, -2147483647 - 1, 100},
           StoredCase{Setting::VolumeMusic, true, 0, 0},
           StoredCase{Setting::VolumeMusic, true, 101, 100},
           StoredCase{Setting::Language, true, 34, 34},
           StoredCase{Setting::Language, true, 35, 0},
           StoredCase{Setting::Quality, true, 3, 3},
           StoredCase{Setting::Quality, true, 4, 0},
           StoredCase{Setting::InvertLook, true, 2, 0},
       }) {
    const char* key = InfoOf(c.setting).key;
    // The cases share one game and several use the same key, so each case must put that key in its
    // own state first.
    if (c.stored)
      game.Prefs().Set(key, c.value);
    else
      game.Prefs().Delete(key);
    EXPECT_EQ(settings::Get(c.setting), c.reads) << key << " stored as " << c.value;
  }
}

TEST(StoredSettings, AStoredValueOutOfRangeAppliesTheDefaultAndTheGameStarts) {
  test::GameScene game;
  // The bad values go in before Load, so the scene starts up with them already stored.
  game.Prefs().Set("settings.lookTouch", 99999);
  game.Prefs().Set("settings.volumeMaster", -5);
  game.Prefs().Set("settings.quality", 77);
  game.Prefs().Set("settings.language", 1000);
  game.Load();
  game.RunUntil(1);
  // The default of 100 percent is applied as the factor 1.
  EXPECT_EQ(platform::LookSettings::touch, 1.0f);
  EXPECT_EQ(platform::SoundSettings::master, 1.0f);
  EXPECT_EQ(platform::GetQualityChoice(), platform::QualityChoice::Auto);
  // Finding the pause button active shows that the level came up in spite of four bad values.
  EXPECT_TRUE(platform::FindPath(game.World(), "PauseMenu/PauseButton")->ActiveInHierarchy());
}

// One step in the given direction from the first value must leave the second one in the prefs.
struct StepCase {
  Setting setting;
  int32_t from;
  int direction;
  int32_t to;
};

// Percent settings move by 10 and stay put at their ends, so 300 raised is still 300. Choices
// wrap: quality runs from 0 to 3, so 3 raised gives 0 and 0 lowered gives 3. An on/off setting is
// a choice of two, so 1 raised gives 0.
TEST(StoredSettings, StepsStopAtTheEndsOfARangeAndGoRoundAChoice) {
  test::GameScene game;
  for (const StepCase& c :
       {StepCase{Setting::LookTouch, 100, -1, 90}, StepCase{Setting::LookTouch, 10, -1, 10},
        StepCase{Setting::LookTouch, 300, +1, 300}, StepCase{Setting::VolumeEffects, 0, -1, 0},
        StepCase{Setting::Quality, 3, +1, 0}, StepCase{Setting::Quality, 0, -1, 3},
        StepCase{Setting::Language, 34, +1, 0}, StepCase{Setting::InvertLook, 1, +1, 0}}) {
    settings::Set(c.setting, c.from);
    settings::Step(c.setting, c.direction);
    // The stored number is read directly, because settings::Get would hide a missed wrap: a
    // quality stored as 4 reads as 0, which is just what this case expects.
    EXPECT_EQ(game.Prefs().Get(InfoOf(c.setting).key), c.to) << InfoOf(c.setting).key;
  }
}

TEST(StoredSettings, ResetDeletesEveryKeyAndAppliesTheDefaults) {
  test::GameScene game;
  // One step down takes the touch look from 100 to 90 and the language from 0 round to 34.
  for (int i = 0; i < kSettingCount; ++i) settings::Step(static_cast<Setting>(i), -1);
  EXPECT_EQ(platform::LookSettings::touch, 0.9f);
  EXPECT_EQ(platform::SystemLanguage(), "Vietnamese");  // the language came round to the last
  settings::ResetAll();
  // Looking for the key tells a deleted setting from one stored at its default; settings::Get
  // would give the same number for both.
  for (int i = 0; i < kSettingCount; ++i)
    EXPECT_FALSE(game.Prefs().Has(InfoOf(static_cast<Setting>(i)).key)) << i;
  // Deleting the keys is not enough by itself, since the platform keeps the applied values in
  // globals that must be set back too.
  EXPECT_EQ(platform::LookSettings::touch, 1.0f);
  EXPECT_EQ(platform::SoundSettings::music, 1.0f);
  EXPECT_FALSE(platform::LookSettings::invertVertical);
}

TEST(StoredSettings, TheCommandLineLanguageWinsOverTheChosenOne) {
  test::GameScene game;
  settings::Set(Setting::Language, 14);  // German
  EXPECT_EQ(platform::SystemLanguage(), "German");
  platform::SetLanguageOverride("Japanese");
  EXPECT_EQ(platform::SystemLanguage(), "Japanese");
  platform::SetLanguageOverride("");
  // Choice 0 names no language, so the answer comes from the environment.
  settings::Set(Setting::Language, 0);
  EXPECT_EQ(platform::SystemLanguage(), platform::LanguageFromEnvironment());
}

// --- the settings page in a level ---

class SettingsPage : public ::testing::Test {
 protected:
  // The level runs to 3 s because a panel covers the scene for its first 2 s, and Tap refuses a
  // covered element. The frame after each tap lets the menu change before the next one.
  void SetUp() override {
    game.Load();
    game.RunUntil(3);
    Tap("PauseMenu/PauseButton");
    game.Frame();
    Tap("PauseMenu/Menu/Main/Settings");
    game.Frame();
  }
  // The raycast must hit this very element, so a button hidden behind something fails here instead
  // of passing a tap to what lies on top. Failed ASSERTs end only this helper, not the test that
  // called it.
  void Tap(const std::string& path) {
    auto* ui = game.World().GetSystem<platform::UiSystem>();
    GameObject* element = platform::FindPath(game.World(), path);
    ASSERT_NE(element, nullptr) << path;
    const auto centre = platform::ScreenCenterOf(*element);
    ASSERT_TRUE(centre) << path;
    ASSERT_EQ(ui->Raycast(*centre), element) << path << " is covered";
    ui->PointerDown(0, *centre);
    ui->PointerUp(0, *centre);
  }
  std::string Value(const std::string& row) {
    return game.TextAt("PauseMenu/Menu/Settings/" + row + "/Value");
  }

  test::GameScene game;
};

// No frame runs between the taps and the checks, so each change has to reach the label, the prefs
// and the platform within the tap itself.
TEST_F(SettingsPage, EachRowShowsItsValueAndItsButtonsChangeItAtOnce) {
  EXPECT_EQ(Value("LookTouch"), "100%");
  EXPECT_EQ(Value("InvertLook"), "Off");
  EXPECT_EQ(Value("Language"), "System default");
  EXPECT_EQ(Value("Quality"), "Auto");
  Tap("PauseMenu/Menu/Settings/LookTouch/Lower");
  Tap("PauseMenu/Menu/Settings/InvertLook/Raise");
  Tap("PauseMenu/Menu/Settings/Quality/Raise");
  Tap("PauseMenu/Menu/Settings/VolumeMusic/Lower");
  EXPECT_EQ(Value("LookTouch"), "90%");
  EXPECT_EQ(Value("InvertLook"), "On");
  // One step up from Auto, choice 0, is Low, choice 1.
  EXPECT_EQ(Value("Quality"), "Low");
  EXPECT_EQ(game.Prefs().Get("settings.lookTouch"), 90);
  EXPECT_EQ(platform::LookSettings::touch, 0.9f);
  EXPECT_TRUE(platform::LookSettings::invertVertical);
  EXPECT_EQ(platform::GetQualityChoice(), platform::QualityChoice::Low);
  EXPECT_FLOAT_EQ(platform::SoundSettings::music, 0.9f);
  Tap("PauseMenu/Menu/Settings/Reset");
  EXPECT_EQ(Value("LookTouch"), "100%");
  EXPECT_EQ(platform::GetQualityChoice(), platform::QualityChoice::Auto);
}

TEST_F(SettingsPage, ALanguageChosenOnThePageSpeaksAtOnce) {
  Tap("PauseMenu/Menu/Settings/Language/Raise");  // the first name: Arabic
  // The list shows a language under its own name, so the row is readable to its speakers whatever
  // language is set.
  EXPECT_EQ(Value("Language"), "العربية");
  EXPECT_EQ(game.TextAt("PauseMenu/Menu/Settings/Title"), "الإعدادات");
  EXPECT_EQ(game.TextAt("PauseMenu/Menu/Settings/LookTouch/Name"), "حساسية اللمس");
  Tap("PauseMenu/Menu/Settings/Back");
  game.Frame();
  // The main page was built while another language was in use, so its label shows that pages other
  // than the open one follow the change.
  EXPECT_EQ(game.TextAt("PauseMenu/Menu/Main/Resume/Label"), "استئناف");
}

TEST_F(SettingsPage, LeftHandedMirrorsTheJoystickAndTheFireButton) {
  // Kept as a point from before the change; both the mirrored place and the return to the right
  // hand are measured against it.
  const auto fireBefore = platform::ScreenCenterOf(*game.Find("//FireButton"));
  const auto* joystick = game.Find("//Joystick")->GetComponent<platform::RectTransform>();
  ASSERT_TRUE(fireBefore);
  Tap("PauseMenu/Menu/Settings/LeftHanded/Raise");
  game.Frame();
  const auto fireAfter = platform::ScreenCenterOf(*game.Find("//FireButton"));
  ASSERT_TRUE(fireAfter);
  const float width = static_cast<float>(game.World().ScreenWidth());
  // Mirroring keeps the distance to the screen edge: a button d from the right edge ends up d from
  // the left, so its new x is the width less the old x.
  EXPECT_NEAR(fireAfter->x, width - fireBefore->x, 1.0f);
  EXPECT_NEAR(fireAfter->y, fireBefore->y, 0.5f);
  Tap("PauseMenu/Menu/Settings/ControlsSize/Raise");  // a tenth larger
  game.Frame();
  // The area from 0.6 to 1.0 of the width is the mirror image of 0 to 0.4 at the left edge.
  EXPECT_EQ(joystick->AnchorMin(), platform::Vector2(0.6f, 0.0f));
  EXPECT_EQ(joystick->AnchorMax(), platform::Vector2(1.0f, 0.6f));
  const auto* fire = game.Find("//FireButton")->GetComponent<platform::RectTransform>();
  // A tenth larger means 280 times 1.1, which is 308.
  EXPECT_EQ(fire->SizeDelta(), platform::Vector2(308.0f, 308.0f));
  // Back to the right hand: where it was authored.
  Tap("PauseMenu/Menu/Settings/LeftHanded/Lower");
  // Both settings are undone before the position is compared with the first one.
  Tap("PauseMenu/Menu/Settings/ControlsSize/Lower");
  game.Frame();
  EXPECT_NEAR(platform::ScreenCenterOf(*game.Find("//FireButton"))->x, fireBefore->x, 0.5f);
}

TEST_F(SettingsPage, OpacityFadesTheTouchControls) {
  // Read at full opacity. The setting multiplies this alpha and does not replace it, so the
  // expected value is half of whatever the scene gives the button.
  const float before = game.Find("//FireButton")->GetComponent<platform::Image>()->color.a;
  for (int i = 0; i < 5; ++i) Tap("PauseMenu/Menu/Settings/ControlsOpacity/Lower");
  EXPECT_EQ(Value("ControlsOpacity"), "50%");
  EXPECT_FLOAT_EQ(game.Find("//FireButton")->GetComponent<platform::Image>()->color.a,
                  before * 0.5f);
}

// --- through the binary ---

// The same drag turns the view by half with the touch look at 50%.
TEST(SettingsThroughTheBinary, HalfTheTouchLookHalvesTheTurnOfADrag) {
  testsupport::ScratchFolder dir("settings-look");
  std::string lower;
  // Builds five taps at 3.1 to 3.5 s, each lowering the touch look by 10, from 100 to 50. The
  // number is a single decimal digit, so this form holds for at most nine taps.
  for (int i = 0; i < 5; ++i)
    lower += "3." + std::to_string(i + 1) + " tap //Settings/LookTouch/Lower\n";
  // Both scripts end with this same line at 6 s, so the look setting is what should make the turns
  // differ.
  const std::string drag = "6 drag //AimPanel 240 0 12\n";
  const std::string plain = dir.Write("plain.txt", drag);
  // The menu is opened with Escape at 3 s. The later presses at 4 and 4.1 s come well before the
  // drag, which has to reach the aim panel.
  const std::string halved = dir.Write("halved.txt",
                                       "3 key down Escape\n3.01 key up Escape\n"
                                       "3.05 tap //Main/Settings\n" +
                                           lower +
                                           "4 key down Escape\n4.01 key up Escape\n"
                                           "4.1 key down Escape\n4.11 key up Escape\n" +
                                           drag);
  // Gives the turn recorded by the aim panel and the prefs of one run. Each name has its own data
  // folder, so the halved look cannot leak into the plain run.
  auto turn = [&](const std::string& script, const std::string& name) {
    const std::string dump = dir.Path(name + ".json");
    const auto outcome = testsupport::RunGame({"--headless", "--data-dir", dir.Path(name),
                                               "--script", script, "--until", "7", "--dump", dump});
    EXPECT_EQ(outcome.status, 0) << outcome.err;
    const nlohmann::json d = ReadJson(dump);
    const nlohmann::json* panel = DumpedObject(d, "Canvas/AimPanel");
    EXPECT_NE(panel, nullptr);
    for (const auto& c : (*panel)["components"])
      if (c["type"] == "DragingPanl")
        return std::make_pair(c["fields"]["moveY"].get<double>(), d["prefs"]);
    // The lambda's return type is deduced, so this pair must have the same types as the one above:
    // a double and a json.
    return std::make_pair(0.0, nlohmann::json{});
  };
  const auto [full, fullPrefs] = turn(plain, "plain");
  const auto [half, halfPrefs] = turn(halved, "halved");
  EXPECT_EQ(halfPrefs["settings.lookTouch"], 50);
  // Asked with contains because indexing a const json object with an absent key is undefined in
  // nlohmann.
  EXPECT_FALSE(fullPrefs.contains("settings.lookTouch"));
  // The full turn is tied to the drag length times the sensitivity, so two runs that both fail to
  // turn cannot pass as a half and its whole.
  EXPECT_NEAR(full, 240 * DragingPanl::kSensitivity, 1e-3);
  EXPECT_NEAR(half, full / 2, 1e-3);
}

// Two runs on one save folder: what the first sets, the second starts with.
TEST(SettingsThroughTheBinary, SettingsSurviveARestart) {
  testsupport::ScratchFolder dir("settings-restart");
  // One tap on each row gives the numbers expected below: language 0 to 1, left-handed 0 to 1,
  // music and mouse look 100 to 90.
  const std::string set = dir.Write("set.txt",
                                    "2 tap PauseMenu/PauseButton\n2.1 tap //Main/Settings\n"
                                    "2.2 tap //Settings/Language/Raise\n"  // Arabic
                                    "2.3 tap //Settings/LeftHanded/Raise\n"
                                    "2.4 tap //Settings/VolumeMusic/Lower\n"
                                    "2.5 tap //Settings/LookMouse/Lower\n");
  // No dump is asked for here; what the run leaves for the next one is its data folder.
  auto outcome = testsupport::RunGame(
      {"--headless", "--data-dir", dir.Path("data"), "--script", set, "--until", "3"});
  ASSERT_EQ(outcome.status, 0) << outcome.err;

  // This script only opens the settings page and changes nothing, so the values it shows come from
  // the first run.
  const std::string look =
      dir.Write("look.txt", "2 tap PauseMenu/PauseButton\n2.1 tap //Main/Settings\n");
  // The environment asks for English, so Arabic text in the dump can only come from the stored
  // choice.
  outcome = testsupport::RunGame({"--headless", "--data-dir", dir.Path("data"), "--script", look,
                                  "--until", "3", "--dump", dir.Path("d.json")},
                                 {{"LANG", "en_US.UTF-8"}, {"LC_ALL", ""}, {"LC_MESSAGES", ""}});
  ASSERT_EQ(outcome.status, 0) << outcome.err;
  const nlohmann::json d = ReadJson(dir.Path("d.json"));
  EXPECT_EQ(d["prefs"]["settings.language"], 1);
  EXPECT_EQ(d["prefs"]["settings.leftHanded"], 1);
  EXPECT_EQ(d["prefs"]["settings.volumeMusic"], 90);
  EXPECT_EQ(d["prefs"]["settings.lookMouse"], 90);
  // The texts are checked as well as the prefs, since a value may be loaded and still not be
  // applied to the page.
  EXPECT_EQ((*DumpedObject(d, "PauseMenu/Menu/Settings/Title"))["text"], "الإعدادات");
  EXPECT_EQ((*DumpedObject(d, "PauseMenu/Menu/Settings/LeftHanded/Value"))["text"], "تشغيل");
  EXPECT_EQ((*DumpedObject(d, "PauseMenu/Menu/Settings/VolumeMusic/Value"))["text"], "90%");
  const nlohmann::json* fire = DumpedObject(d, "Canvas/FireButton");
  ASSERT_NE(fire, nullptr);
  for (const auto& c : (*fire)["components"])
    if (c["type"] == "RectTransform") {
      // An anchor at x 0 is the left edge, where the left-handed layout puts the button. The json
      // library compares numbers by value, so these integer zeros also match zeros dumped as
      // floats.
      EXPECT_EQ(c["fields"]["anchorMin"], nlohmann::json::array({0, 0}));
    }
}

}  // namespace
}  // namespace barrage
