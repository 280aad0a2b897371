// Hostile input through the real binary: content, settings, scripts, arguments and saves that
// once crashed the game end with one clear line and the documented exit status.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "support/GameBinary.h"

namespace fs = std::filesystem;

namespace {

using testsupport::Outcome;
using testsupport::RunGame;
using testsupport::ScratchFolder;

std::string Repeat(const std::string& s, int times) {
  std::string out;
  for (int i = 0; i < times; ++i) out += s;
  return out;
}

// A template of the overlay holding one object with `components`.
std::string TemplateWith(const std::string& components) {
  // The components text goes in as it is, so a case can hold JSON that a JSON library would not
  // write, such as a number out of range.
  return R"({"object": {"name": "Hostile", "components": [)" + components + "]}}";
}

// `nested` objects each the only child of the one before.
std::string NestedChildren(int nested) {
  // With 2 this gives A holding A holding B. Each step opens an object and an array, two levels,
  // so the limit of 100 is passed at about the fiftieth child, long before 20,000.
  return R"({"object": )" + Repeat(R"({"name": "A", "children": [)", nested) + R"({"name": "B"})" +
         Repeat("]}", nested) + "}";
}

struct ContentCase {
  const char* what;
  std::string file;  // relative to the overlay
  std::string text;
  // Holds the JSON path and the message but no line end; the test adds the file in front and the
  // newline behind.
  std::string fault;  // the line after "barrage: FILE: "
};

TEST(HostileContent, EndsWithOneLineAndStatusTwo) {
  // The numbers sit just past a limit or wrap around it: 1e39 fits a double but not a float,
  // 2147483648 is one more than the largest int32, and 18446744073709551615 is 2^64 - 1, which
  // becomes -1 when cut to 32 bits. In the long key the message keeps 120 bytes, the control byte
  // and 119 letters, before the dots.
  const std::vector<ContentCase> cases = {
      {"a number beyond double range", "templates/Hostile.json",
       R"({"object": {"name": "Hostile", "position": [1e999, 0, 0]}})",
       "$.object.position[0]: number 1e999 is out of range"},
      {"a float field beyond float range", "templates/Hostile.json",
       TemplateWith(R"({"type": "Light", "fields": {"range": 1e39}})"),
       "$.object.components[0].fields.range: number 1e+39 is out of range (-3.4e+38..3.4e+38)"},
      {"an integer that wrapped to -1", "templates/Hostile.json",
       R"({"object": {"name": "Hostile", "layer": 18446744073709551615}})",
       "$.object.layer: integer 18446744073709551615 is out of range (-2147483648..2147483647)"},
      {"an integer just past int32", "templates/Hostile.json",
       TemplateWith(R"({"type": "Text", "fields": {"fontSize": 2147483648}})"),
       "$.object.components[0].fields.fontSize: integer 2147483648 is out of range "
       "(-2147483648..2147483647)"},
      {"a path index beyond int", "templates/Hostile.json",
       R"({"object": {"name": "Hostile", "children": [{"name": "Bar"}], "components": [
           {"type": "Scrollbar", "fields": {"handleRect": "Hostile/Bar[99999999999]"}}]}})",
       "$.object.components[0].fields.handleRect: no object at path 'Hostile/Bar[99999999999]' in "
       "this file"},
      {"20,000 nested children", "templates/Hostile.json", NestedChildren(20000),
       "$.object.children[0].children[0].children[0].children...[0].children[0].children[0]."
       "children[0].children: "
       "nesting deeper than 100 levels of objects and arrays"},
      {"50,000 nested arrays in the settings", "settings.json",
       R"({"physics": )" + Repeat("[", 50000) + Repeat("]", 50000) + "}",
       "$.physics[0][0][0][0][0][0][0]...[0][0][0][0][0][0][0][0]: nesting deeper than 100 levels "
       "of objects and "
       "arrays"},
      {"a reference that forges a line and clears the screen", "templates/Hostile.json",
       R"({"object": {"name": "Hostile", "components": [
           {"type": "Scrollbar", "fields": {"handleRect": "No\nbarrage: all fine\u001b[2J"}}]}})",
       "$.object.components[0].fields.handleRect: no object at path 'No\\nbarrage: all "
       "fine\\x1b[2J' in this file"},
      {"a key with control bytes, long enough to be cut", "templates/Hostile.json",
       R"({"object": {"name": "Hostile", "\u0007)" + Repeat("k", 300) + R"(": 1}})",
       "$.object.\\x07" + Repeat("k", 119) +
           "...: unknown key (an object has name, tag, layer, active, position, rotation, scale, "
           "components, "
           "children)"},
  };
  for (const ContentCase& c : cases) {
    // A new folder for each case keeps one case's overlay and saves out of the next; the two runs
    // of a case share it.
    const ScratchFolder folder("hostile-content");
    // Write hands back the full path, which the expected message has to repeat exactly.
    const std::string file = folder.Write("mod/" + c.file, c.text);
    const std::vector<std::string> args = {"--content",         folder.Path("mod"), "--data-dir",
                                           folder.Path("data"), "--until",          "0"};
    std::vector<std::string> headless = args;
    // Added to a copy, so the windowed run below can use the same arguments without it.
    headless.insert(headless.begin(), "--headless");
    const Outcome r = RunGame(headless);
    EXPECT_EQ(r.status, 2) << c.what;
    // Equality over the whole stream, not a search: a second line or a missing newline fails too.
    EXPECT_EQ(r.err, "barrage: " + file + ": " + c.fault + "\n") << c.what;
    // A window run loads the content while its window opens: the same line, and the window goes.
    const Outcome windowed =
        RunGame(args, {{"SDL_VIDEODRIVER", "offscreen"}, {"SDL_AUDIODRIVER", "dummy"}});
    EXPECT_EQ(windowed.status, 2) << c.what << " (window)";
    EXPECT_EQ(windowed.err, "barrage: " + file + ": " + c.fault + "\n") << c.what << " (window)";
  }
}

// 41 small templates, each placing the one before it twice, would build 2^41 objects; a chain of
// 41 templates, each placing the next, nests deeper than templates may.
TEST(HostileContent, TemplatesPlacingEachOtherStopAtTheBudgetAndTheNesting) {
  const ScratchFolder folder("hostile-templates");
  // Builds both families in one loop, in separate overlays so that each run meets only one of the
  // two limits.
  for (int k = 0; k <= 40; ++k) {
    const std::string name = (k < 10 ? "T0" : "T") + std::to_string(k);
    // The padding follows the number being named, k - 1, so the switch comes one later than above:
    // T10 places T09. For k = 0 the name is meaningless and is not used.
    const std::string before = (k <= 10 ? "T0" : "T") + std::to_string(k - 1);
    // T00 is a single object and each later template is one object plus two copies of the one
    // before, so Tk holds 2^(k+1) - 1 objects: 1, 3, 7, and 32767 for T14.
    folder.Write("double/templates/" + name + ".json",
                 k == 0 ? R"({"object": {"name": "T00"}})"
                        : R"({"object": {"name": ")" + name + R"(", "children": [{"template": ")" +
                              before + R"("}, {"template": ")" + before + R"("}]}})");
    const std::string link = (k < 10 ? "A0" : "A") + std::to_string(k);
    // Looks one ahead, so the padding ends one earlier: A09 places A10.
    const std::string next = (k < 9 ? "A0" : "A") + std::to_string(k + 1);
    folder.Write("chain/templates/" + link + ".json",
                 k == 40 ? R"({"object": {"name": "A40"}})"
                         : R"({"object": {"name": ")" + link + R"(", "children": [{"template": ")" +
                               next + R"("}]}})");
  }
  const Outcome doubled = RunGame({"--headless", "--content", folder.Path("double"), "--data-dir",
                                   folder.Path("data"), "--until", "0"});
  EXPECT_EQ(doubled.status, 2);
  // Which of T15's two copies of T14 crosses the budget depends on how much the built-in content
  // has used up before it.
  const std::string where =
      "barrage: " + folder.Path("double/templates/T15.json") + ": $.object.children[";
  // T00 to T14 add up to 65519 objects. T15 and its first T14 bring that to 98287, just under the
  // budget, and the second T14 goes past it; a larger built-in share moves the crossing to the
  // first.
  const std::string what =
      "].template: placing 'T14' here makes more than 100000 objects in "
      "one load (templates that place each other multiply)\n";
  // Both child positions are accepted, but the rest of the line must match exactly.
  EXPECT_TRUE(doubled.err == where + "0" + what || doubled.err == where + "1" + what)
      << doubled.err;
  const Outcome chained = RunGame({"--headless", "--content", folder.Path("chain"), "--data-dir",
                                   folder.Path("data"), "--until", "0"});
  EXPECT_EQ(chained.status, 2);
  // A00 to A32 are 33 templates, one more than the limit. The message names A31 because the
  // placing of A32 is written there.
  EXPECT_EQ(
      chained.err,
      "barrage: " + folder.Path("chain/templates/A31.json") +
          ": $.object.children[0].template: templates place each other more than 32 deep: A00 -> "
          "... -> A31 -> A32\n");
}

struct RunCase {
  const char* what;
  std::string script;  // empty: no script
  std::vector<std::string> args;
  int status;
  // The script's path is known only once its folder exists, so the table holds a marker that the
  // loop replaces.
  std::string err;  // "" for none; "SCRIPT" stands for the script's path
};

TEST(HostileRuns, ScriptsAndArgumentsFailCleanly) {
  // Status 3 goes with a script step that fails while running, status 2 with a bad argument, and 0
  // with odd but harmless blanks. In the third case a vertical tab separates the time from the
  // command, so the line has to be read as 0.1 and quit.
  const std::vector<RunCase> cases = {
      {"a script PATH index beyond int",
       "0.1 tap //Name[99999999999]\n",
       {},
       3,
       "barrage: SCRIPT:1: no object at PATH '//Name[99999999999]'\n"},
      {"a line of only a vertical tab", "\v\n", {}, 0, ""},
      {"a line of only a form feed, then blanks of every kind",
       "\f\n \t\v\f\r\n0.1\vquit\f\n",
       {},
       0,
       ""},
      {"a script PATH with a terminal escape",
       "0.1 tap //No\x1b[2J\n",
       {},
       3,
       "barrage: SCRIPT:1: no object at PATH '//No\\x1b[2J'\n"},
      {"a scene position beyond any integer",
       "",
       {"--scene", "99999999999999999999"},
       2,
       "barrage: --scene: no scene at list position 99999999999999999999\n"},
      {"an unknown option with a newline",
       "",
       {"--x\nbarrage: ok"},
       2,
       "barrage: unknown option '--x\\nbarrage: ok' (see --help)\n"},
  };
  for (const RunCase& c : cases) {
    const ScratchFolder folder("hostile-run");
    std::vector<std::string> args = {"--headless", "--data-dir", folder.Path("data")};
    std::string script;
    // Without a script the option is left out altogether, so an argument case is not mixed with
    // reading a file.
    if (!c.script.empty()) {
      script = folder.Write("hostile.script", c.script);
      args.insert(args.end(), {"--script", script});
    }
    args.insert(args.end(), c.args.begin(), c.args.end());
    const Outcome r = RunGame(args);
    EXPECT_EQ(r.status, c.status) << c.what;
    std::string err = c.err;
    // Only the first marker is replaced, and an expected text without one stays as it is. The 6 is
    // the marker's length.
    if (const size_t at = err.find("SCRIPT"); at != std::string::npos) err.replace(at, 6, script);
    EXPECT_EQ(r.err, err) << c.what;
  }
}

// An address from the content settings reaches xdg-open only when it is a web or app-store page;
// "--help" would be an option to xdg-open, "file:" would open a file. A windowed run (SDL's
// offscreen driver) launches addresses; a stand-in xdg-open on PATH notes what it was given.
TEST(HostileSettings, OnlyWebAndStoreAddressesReachXdgOpen) {
  const ScratchFolder folder("hostile-address");
  const std::string opened = folder.Path("opened.txt");
  const std::string fake =
      folder.Write("bin/xdg-open", "#!/bin/sh\nprintf '%s\\n' \"$@\" >> " + opened + "\n");
  // Needs the execute bit, or the file could not be started as a program.
  fs::permissions(fake, fs::perms::owner_all);
  // The button's operation is called at 0.2 and the game quits at 0.5, so each run ends by itself.
  const std::string script =
      folder.Write("rate.script", "0.2 call //RechargeUI RechargeUI OnRate\n0.5 quit\n");
  const std::string good = "https://play.google.com/store/apps/details?id=com.barrage.game";
  for (const std::string& address :
       {std::string("--help"), std::string("file:///etc/passwd"), good}) {
    // The folder is shared by all three addresses, so a note left by one run would be taken for
    // the next one's.
    fs::remove(opened);
    const nlohmann::json settings = {{"scenes", {"Start", "Gatling", "Store"}},
                                     {"services", {{"storeListing", address}}}};
    folder.Write("mod/settings.json", settings.dump());
    const Outcome r = RunGame({"--scene", "Store", "--content", folder.Path("mod"), "--data-dir",
                               folder.Path("data"), "--script", script},
                              {{"PATH", folder.Path("bin") + ":" + std::getenv("PATH")},
                               {"SDL_VIDEODRIVER", "offscreen"},
                               {"SDL_AUDIODRIVER", "dummy"}});
    // A refused address is reported but does not end the game, so all three runs quit normally.
    EXPECT_EQ(r.status, 0) << address << ": " << r.err;
    if (address == good) {
      // Waits for the note for at most 100 steps of 20 ms, 2 seconds, and stops as soon as it
      // appears, so a quick launch costs little time.
      for (int wait = 0; wait < 100 && !fs::exists(opened); ++wait)
        usleep(20000);  // xdg-open runs on its own
      std::ifstream in(opened);
      std::string line;
      std::getline(in, line);
      EXPECT_EQ(line, good);
      EXPECT_EQ(r.err, "");
    } else {
      EXPECT_EQ(r.err, "barrage: open: refused to open '" + address +
                           "': the game opens only http, https and market addresses\n");
      // A launch that should not have happened would also write late, so the check waits 0.2
      // seconds before it trusts that the note is absent.
      usleep(200000);
      EXPECT_FALSE(fs::exists(opened)) << address;
    }
  }
}

}  // namespace
