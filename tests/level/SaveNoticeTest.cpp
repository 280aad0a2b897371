// The notices about the save folder, through the binary: a folder held by another copy of the
// game, and a folder that cannot be written, each said once on screen in the player's language.
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include <nlohmann/json.hpp>

#include "platform/storage/KeyValueStore.h"
#include "support/GameBinary.h"

namespace {

using testsupport::DumpedObject;

// Runs the game binary against a save folder that is locked, impossible to create, or usable, and
// reads the notice back from the JSON dumps. NoticeIn reduces a dump to whether the notice panel
// is active and what its line says. Each test pairs that with the exit status: 4 when progress
// could not be saved, 0 when it could. The ScratchFolder of a test holds the data folder, scripts
// and dumps.
struct Shown {
  bool panel = false;
  std::string line;
};

Shown NoticeIn(const std::string& dumpFile) {
  std::ifstream in(dumpFile);
  // An ASSERT needs a function returning void, so failures here are recorded with EXPECT and an
  // empty result goes back by hand.
  EXPECT_TRUE(in) << dumpFile;
  if (!in) return {};
  const nlohmann::json dump = nlohmann::json::parse(in);
  const nlohmann::json* panel = DumpedObject(dump, "SaveNotice/Panel");
  const nlohmann::json* line = DumpedObject(dump, "SaveNotice/Panel/Line");
  EXPECT_TRUE(panel && line);
  if (!panel || !line) return {};
  return {(*panel)["activeInHierarchy"].get<bool>(), (*line)["text"].get<std::string>()};
}

// The text is compared as a whole, so any change of wording in the game has to be made here too.
struct LanguageCase {
  const char* language;
  const char* inUse;
};

TEST(SaveNotice, AFolderHeldByAnotherCopyIsSaidOnScreenInThePlayersLanguage) {
  testsupport::ScratchFolder dir("save-notice-lock");
  // It stays open until the end of the test, so the runs for both languages find the folder taken.
  platform::KeyValueStore other;  // the other copy of the game, holding the folder
  ASSERT_TRUE(other.Open(dir.Path("data")));
  for (const LanguageCase& c :
       {LanguageCase{
            "English",
            "Another copy of the game is using the save folder: progress here is not saved."},
        LanguageCase{"German",
                     "Eine andere Kopie des Spiels nutzt den Speicherordner: Der Fortschritt hier "
                     "wird nicht gespeichert."}}) {
    SCOPED_TRACE(c.language);
    // The script takes a dump at 1 s while the run goes on to 10 s, where --dump writes the second
    // one. One run thus shows the notice both present and gone.
    const std::string script = dir.Write("s.txt", "1 dump " + dir.Path("early.json") + "\n");
    const auto outcome = testsupport::RunGame({"--headless", "--data-dir", dir.Path("data"),
                                               "--lang", c.language, "--script", script, "--until",
                                               "10", "--dump", dir.Path("late.json")});
    EXPECT_EQ(outcome.status, 4) << outcome.err;  // the level's first changes stay unsaved
    const Shown early = NoticeIn(dir.Path("early.json"));
    EXPECT_TRUE(early.panel);
    EXPECT_EQ(early.line, c.inUse);
    EXPECT_FALSE(NoticeIn(dir.Path("late.json")).panel) << "said for a while, then gone";
  }
}

// A regular file stands where the folder should be. Unlike a folder without write permission, this
// also stops a run as root.
TEST(SaveNotice, AFolderThatCannotBeWrittenIsSaidAndTheGamePlaysOn) {
  testsupport::ScratchFolder dir("save-notice-file");
  const std::string notAFolder = dir.Write("data", "a file where the save folder should be");
  const auto outcome =
      testsupport::RunGame({"--headless", "--data-dir", notAFolder, "--lang", "English", "--until",
                            "2", "--dump", dir.Path("d.json")});
  EXPECT_EQ(outcome.status, 4) << outcome.err;
  // The dump goes beside the blocked path and not into it, so it can still be written.
  const Shown shown = NoticeIn(dir.Path("d.json"));
  EXPECT_TRUE(shown.panel);
  EXPECT_EQ(shown.line, "The save folder cannot be written: progress is not saved.");
}

// The counterpart of the two tests above: with a usable folder, neither status 4 nor the panel may
// appear.
TEST(SaveNotice, AFolderThatSavesSaysNothing) {
  testsupport::ScratchFolder dir("save-notice-fine");
  const auto outcome = testsupport::RunGame(
      {"--headless", "--data-dir", dir.Path("data"), "--until", "2", "--dump", dir.Path("d.json")});
  EXPECT_EQ(outcome.status, 0) << outcome.err;
  // NoticeIn fails if the panel or its line is absent, so both objects must be in the scene even
  // when there is nothing to say.
  const Shown shown = NoticeIn(dir.Path("d.json"));
  EXPECT_FALSE(shown.panel);
  EXPECT_EQ(shown.line, "");
}

}  // namespace
