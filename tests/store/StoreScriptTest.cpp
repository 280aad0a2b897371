// The store through the automation interface: the real binary, a fresh data folder, a script
// that goes from the game to the store, taps through a refused purchase and chooses a weapon.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include <nlohmann/json.hpp>

#include "support/GameBinary.h"

namespace fs = std::filesystem;

namespace {

using testsupport::DumpedObject;

// One process plays the whole trip, and the test sees it only through two dumps: one written by
// the script while the store is still open, one written for `--dump` by the end of the run. The
// first shows what the refusal and the weapon choice left behind, the second that closing led back
// to the game.
TEST(StoreScript, TapsThroughTheStoreAndBackToTheGame) {
  // The process id keeps test processes running side by side out of each other's folder, and the
  // removal clears what an earlier process with the same id may have left.
  const fs::path dir = fs::temp_directory_path() / ("barrage-store-" + std::to_string(getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir / "data");
  const std::string panel = "StoreRoot/StorePanel";
  const std::string inStore = (dir / "store.json").string();
  // The stream is a temporary, so the script is flushed and closed at the end of this statement,
  // before the game reads it. The argument 1 opens the ammunition page, which the tap on `Ammo0`
  // needs. The gaps outlast the store's delays: 0.6 s between `Tab0`, `NextWeapon` and
  // `WeaponButton` against a 0.35 s weapon change.
  std::ofstream(dir / "script.txt") << "0.5 call LevelController FinishPlane OpenStore 1\n"
                                    << "1.0 tap " << panel << "/Ammo0\n"
                                    << "1.2 tap " << panel << "/BuyingBulletUI(Clone)/Pay\n"
                                    << "1.4 tap " << panel << "/GoldInadequateUI(Clone)/Confirm\n"
                                    << "1.7 tap " << panel << "/BuyingBulletUI(Clone)/Close\n"
                                    << "2.0 tap " << panel << "/Tab0\n"
                                    << "2.6 tap " << panel << "/NextWeapon\n"
                                    << "3.2 tap " << panel << "/WeaponButton\n"
                                    << "3.4 dump " << inStore << "\n"
                                    << "3.5 tap " << panel << "/Close\n"
                                    << "4.0 quit\n";
  const fs::path done = dir / "done.json";
  const testsupport::Outcome run =
      testsupport::RunGame({"--headless", "--data-dir", (dir / "data").string(), "--script",
                            (dir / "script.txt").string(), "--dump", done.string()});
  ASSERT_EQ(run.status, 0) << run.err;

  std::ifstream storeIn(inStore);
  ASSERT_TRUE(storeIn) << inStore;
  const nlohmann::json store = nlohmann::json::parse(storeIn);
  EXPECT_EQ(store["scene"], "Store");
  const nlohmann::json& prefs = store["prefs"];
  // The fallback of -1 is no weapon index, so an absent key fails the comparison instead of
  // passing for a choice.
  EXPECT_EQ(prefs.value("_WeaponsInx", -1), 1) << "the Gatling gun, owned from the game's start";
  // Asks for the key and not for its value: a refusal must not write the balance at all, not even
  // unchanged.
  EXPECT_FALSE(prefs.contains("_Gold")) << "the refused shells cost nothing";
  EXPECT_FALSE(prefs.contains("_bulletCount_Shot"));
  const nlohmann::json* name = DumpedObject(store, panel + "/PageWeapons/NameText");
  ASSERT_NE(name, nullptr);
  EXPECT_EQ((*name)["text"], "Gatling gun");
  const nlohmann::json* button = DumpedObject(store, panel + "/WeaponButton/Label");
  ASSERT_NE(button, nullptr);
  EXPECT_EQ((*button)["text"], "In use") << "the weapon the game put in hand, chosen again";
  EXPECT_EQ(DumpedObject(store, panel + "/BuyingBulletUI(Clone)"), nullptr);
  EXPECT_EQ(DumpedObject(store, panel + "/GoldInadequateUI(Clone)"), nullptr);
  // The dialog is gone by the time of the dump, but the event log still names the object that
  // played the sound.
  int clicks = 0;
  for (const auto& e : store["events"])
    if (e["kind"] == "sound" && e["object"] == panel + "/GoldInadequateUI(Clone)") ++clicks;
  EXPECT_EQ(clicks, 1) << "the shortage dialog's click";

  std::ifstream doneIn(done);
  ASSERT_TRUE(doneIn);
  EXPECT_EQ(nlohmann::json::parse(doneIn)["scene"], "Gatling");
  fs::remove_all(dir);
}

}  // namespace
