// Reading the command line.
#include "app/CommandLine.h"

#include <charconv>
#include <cmath>
#include <cstdlib>

#include "platform/core/FromChars.h"
#include "platform/core/Log.h"

namespace barrage {
namespace {

// The whole string must be the number: "1.5" passes, while "1.5s" stops at the s and fails, as
// does an infinite value or NaN. The result may already be written when this returns false, so
// callers must not use it then.
bool ParseNumber(const std::string& s, double& out) {
  const auto [ptr, ec] = platform::FromChars(s.data(), s.data() + s.size(), out);
  return ec == std::errc() && ptr == s.data() + s.size() && std::isfinite(out);
}

// The string is split at the first x, and each half must be used up entirely. "2208x1242" gives
// 2208 and 1242; "10x20x30" fails because the second number ends at the second x, and "10x" fails
// because its second half is empty. The sizes can be overwritten even on failure.
bool ParseScreen(const std::string& s, int& w, int& h) {
  const size_t x = s.find('x');
  if (x == std::string::npos) return false;
  const auto a = std::from_chars(s.data(), s.data() + x, w);
  const auto b = std::from_chars(s.data() + x + 1, s.data() + s.size(), h);
  return a.ec == std::errc() && a.ptr == s.data() + x && b.ec == std::errc() &&
         b.ptr == s.data() + s.size() && w > 0 && h > 0 && w <= 16384 && h <= 16384;
}

// Four pixel counts "TOP,RIGHT,BOTTOM,LEFT", each 0 to 16384.
bool ParseInsets(const std::string& s, std::array<int, 4>& out) {
  // The cursor moves through the string number by number. "44,0,34,0" fills the array in that
  // order, which Prepare later unpacks as top, right, bottom, left.
  const char* at = s.data();
  const char* const end = s.data() + s.size();
  for (size_t i = 0; i < out.size(); ++i) {
    const auto [ptr, ec] = std::from_chars(at, end, out[i]);
    if (ec != std::errc() || out[i] < 0 || out[i] > 16384) return false;
    at = ptr;
    // A comma is required after each number but the last. "1,2,3" fails here for lack of a third
    // comma, and "1,2,3,4," fails at the end because text is left over.
    if (i + 1 < out.size()) {
      if (at == end || *at != ',') return false;
      ++at;
    }
  }
  return at == end;
}

}  // namespace

// The allowed values, defaults and exit statuses are repeated here by hand, so a change to the
// parser or to RunGame's statuses needs a matching change in this text.
std::string UsageText() {
  return "usage: barrage [--headless] [--scene NAME] [--screen WxH] [--data-dir DIR] [--lang NAME] "
         "[--seed N]\n"
         "               [--content DIR]... [--script FILE] [--until SECONDS] [--dump FILE]\n"
         "               [--ads none|demo|scripted] [--services none|local] [--screenshot-at "
         "SECONDS FILE]\n"
         "               [--quality low|medium|high|auto] [--bot [--level N]]\n"
         "               [--safe-area TOP,RIGHT,BOTTOM,LEFT]\n"
         "\n"
         "  --headless          no window and no sound; game time runs 1/60 s per frame, as fast "
         "as it can\n"
         "  --scene NAME        start in this scene (name or list position; default: start "
         "screen,\n"
         "                      headless: Gatling)\n"
         "  --screen WxH        screen size in pixels (headless default 2208x1242)\n"
         "  --safe-area T,R,B,L pixels covered at each edge (a phone's notch, rounded corners): "
         "the\n"
         "                      screens keep their controls inside the rest (default 0,0,0,0)\n"
         "  --data-dir DIR      where saved progress lives (default $XDG_DATA_HOME/barrage or\n"
         "                      ~/.local/share/barrage)\n"
         "  --lang NAME         language name instead of the system's (e.g. German, Japanese)\n"
         "  --seed N            seed of the game's random numbers (default 0)\n"
         "  --content DIR       lay DIR over the built-in content (repeatable; later ones win)\n"
         "  --script FILE       play the timed events of FILE\n"
         "  --until SECONDS     run the frames up to this time, then stop\n"
         "  --dump FILE         write the game's state as JSON when the run ends\n"
         "  --ads KIND          advertisements: none, demo or scripted\n"
         "  --services KIND     game services: none or local\n"
         "  --screenshot-at T F save a screenshot of the frame at time T to F\n"
         "  --quality Q         drawing quality: low, medium, high, or auto (the default: chosen "
         "from the\n"
         "                      graphics chip and lowered while frames take too long)\n"
         "  --bot               the level bot plays every level from the stored one on (a fresh "
         "profile\n"
         "                      unless --data-dir is given) and prints one line per level; exit "
         "status 0\n"
         "                      when it won every level it played, 1 when it lost one\n"
         "  --level N           with --bot: play level N (from 1) only\n"
         "  --help              this text\n"
         "\n"
         "exit status: 0 done, 1 the bot lost a level, 2 bad input (command line, content, script "
         "syntax),\n"
         "             3 a script event failed, 4 changes to saved progress could not be saved (a "
         "full disk,\n"
         "             a read-only save folder, or one another running copy of the game holds)\n";
}

// A variable that is set but empty counts as unset. With no XDG_DATA_HOME and HOME=/home/player
// the result is /home/player/.local/share/barrage; with neither, the folder is relative to the
// working directory.
std::string DefaultDataDir() {
  if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg)
    return std::string(xdg) + "/barrage";
  if (const char* home = std::getenv("HOME"); home && *home)
    return std::string(home) + "/.local/share/barrage";
  return ".barrage";
}

// Arguments are read from left to right, starting after the program name, and the first bad one
// ends the reading. The options before it are then already stored, so the result is usable only
// when this returns true. A repeated option overwrites its earlier value, except --content, which
// adds to a list.
bool ParseCommandLine(int argc, const char* const* argv, Options& out, std::string& error) {
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    // Takes the next argument and moves the loop's own index past it, so it is not read again as
    // an option. It is taken whatever it looks like: "--scene --headless" asks for a scene called
    // "--headless".
    auto value = [&](std::string& v) {
      if (i + 1 >= argc) {
        error = arg + " needs a value";
        return false;
      }
      v = argv[++i];
      return true;
    };
    // When the value is missing, the message set by the value helper stands. A negative number is
    // well formed but refused here, since the options using this are times.
    auto number = [&](double& v) {
      std::string s;
      if (!value(s)) return false;
      if (!ParseNumber(s, v) || v < 0) {
        error = arg + ": '" + platform::Echo(s) + "' is not a number of seconds";
        return false;
      }
      return true;
    };
    // The match is exact and case-sensitive, and the target is assigned only on a match. A refused
    // word is answered with the full list, as in "--ads: 'x' is not one of none demo scripted".
    auto oneOf = [&](std::optional<std::string>& v, std::initializer_list<const char*> allowed) {
      std::string s;
      if (!value(s)) return false;
      for (const char* a : allowed)
        if (s == a) {
          v = s;
          return true;
        }
      error = arg + ": '" + platform::Echo(s) + "' is not one of";
      for (const char* a : allowed) error += std::string(" ") + a;
      return false;
    };
    std::string s;
    double d = 0;
    if (arg == "--headless") {
      out.headless = true;
    } else if (arg == "--help" || arg == "-h") {
      // Reading goes on after this, so a bad option later on the line still makes the call fail.
      out.help = true;
    } else if (arg == "--scene") {
      if (!value(s)) return false;
      out.scene = s;
    } else if (arg == "--screen") {
      if (!value(s)) return false;
      if (!ParseScreen(s, out.screenWidth, out.screenHeight)) {
        error = "--screen: '" + platform::Echo(s) + "' is not WIDTHxHEIGHT in pixels";
        return false;
      }
      out.screenGiven = true;
    } else if (arg == "--safe-area") {
      if (!value(s)) return false;
      if (!ParseInsets(s, out.safeArea)) {
        error = "--safe-area: '" + platform::Echo(s) + "' is not TOP,RIGHT,BOTTOM,LEFT in pixels";
        return false;
      }
    } else if (arg == "--data-dir") {
      if (!value(out.dataDir)) return false;
      // An empty folder name must not get through: Prepare reads an empty dataDir as "not given",
      // picks the default folder and lets the bot play without a store.
      if (out.dataDir.empty()) {
        error = "--data-dir needs a folder";
        return false;
      }
    } else if (arg == "--lang") {
      if (!value(s)) return false;
      out.language = s;
    } else if (arg == "--seed") {
      if (!value(s)) return false;
      // Parsing straight into the seed's own type makes a value too large for it an error, not a
      // silently changed seed.
      const auto [ptr, ec] = std::from_chars(s.data(), s.data() + s.size(), out.seed);
      if (ec != std::errc() || ptr != s.data() + s.size()) {
        error = "--seed: '" + platform::Echo(s) + "' is not a whole number >= 0";
        return false;
      }
    } else if (arg == "--content") {
      if (!value(s)) return false;
      // The order is kept because Prepare appends these folders after the built-in one, and later
      // folders win.
      out.contentDirs.push_back(s);
    } else if (arg == "--script") {
      if (!value(s)) return false;
      out.script = s;
    } else if (arg == "--until") {
      if (!number(d)) return false;
      out.until = d;
    } else if (arg == "--dump") {
      if (!value(s)) return false;
      out.dump = s;
    } else if (arg == "--ads") {
      if (!oneOf(out.ads, {"none", "demo", "scripted"})) return false;
    } else if (arg == "--services") {
      if (!oneOf(out.services, {"none", "local"})) return false;
    } else if (arg == "--quality") {
      if (!oneOf(out.quality, {"low", "medium", "high", "auto"})) return false;
    } else if (arg == "--screenshot-at") {
      // This option takes two arguments, the time and then the file: "--screenshot-at 2.5
      // shot.png" moves the index on by two.
      if (!number(d)) return false;
      out.screenshotAt = d;
      if (!value(out.screenshotFile)) return false;
    } else if (arg == "--bot") {
      out.bot = true;
    } else if (arg == "--level") {
      if (!value(s)) return false;
      int n = 0;
      const auto [ptr, ec] = std::from_chars(s.data(), s.data() + s.size(), n);
      if (ec != std::errc() || ptr != s.data() + s.size() || n < 1) {
        error = "--level: '" + s + "' is not a level number (1 or more)";
        return false;
      }
      out.botLevel = n;
    } else {
      error = "unknown option '" + platform::Echo(arg) + "' (see --help)";
      return false;
    }
  }
  // Checked after the loop so that the order does not matter: "--level 3 --bot" is as good as
  // "--bot --level 3".
  if (out.botLevel && !out.bot) {
    error = "--level is for the bot: give --bot too";
    return false;
  }
  return true;
}

}  // namespace barrage
