// The command line of the game: what to run, where saves live, and how tests drive it.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <vector>

namespace barrage {

struct Options {
  bool headless = false;
  std::optional<std::string> scene;  // name or list position
  int screenWidth = 2208, screenHeight = 1242;
  bool screenGiven = false;
  // Pixels covered at the screen's top, right, bottom and left edges (a phone's notch ...).
  std::array<int, 4> safeArea{};
  std::string dataDir;  // empty: the default folder
  std::optional<std::string> language;
  uint64_t seed = 0;
  std::vector<std::string> contentDirs;
  std::optional<std::string> script;
  std::optional<double> until;
  std::optional<std::string> dump;
  std::optional<std::string> ads;       // none | demo | scripted
  std::optional<std::string> services;  // none | local
  std::optional<std::string> quality;   // low | medium | high | auto
  std::optional<double> screenshotAt;
  std::string screenshotFile;
  bool bot = false;             // the level bot plays
  std::optional<int> botLevel;  // ... only this level (from 1)
  bool help = false;
};

// Reads argv; on bad input returns false with a one-line `error`.
bool ParseCommandLine(int argc, const char* const* argv, Options& out, std::string& error);
std::string UsageText();
// $XDG_DATA_HOME/barrage, else ~/.local/share/barrage.
std::string DefaultDataDir();

}  // namespace barrage
