// Application services: the system language, opening an address, keeping the screen awake, the
// screen's size and focus.
//
// The system language is one of the names of LanguageNames(): "--lang" if given (any text, kept
// as given), else the first set of LC_ALL, LC_MESSAGES, LANG mapped by LanguageFromLocale:
// the code before '_', '.', '@' or '-' picks the name (zh with TW, HK or MO ->
// "ChineseTraditional", other zh -> "ChineseSimplified"; nb, nn, no -> "Norwegian"; he, iw ->
// "Hebrew"; id, in -> "Indonesian"; others by a fixed table), and C, POSIX, an empty value or an
// unknown code give "Unknown".
//
// Opening an address records an "open" event. When launching is switched on (desktop windowed
// runs) it also starts `xdg-open ADDRESS` with an argument vector, never through a shell; headless
// runs keep it off and only record. Only addresses IsOpenableAddress takes are handed on; any
// other is refused with a message on standard error, whether launching is on or not.
#pragma once

#include <string>
#include <vector>

namespace platform {

class GameObject;

// Every name the language query can give, "Unknown" included.
const std::vector<std::string>& LanguageNames();
// "de_DE.UTF-8" -> "German", "zh_TW" -> "ChineseTraditional", "C" -> "Unknown".
std::string LanguageFromLocale(const std::string& locale);
// The language of the process locale (LC_ALL, then LC_MESSAGES, then LANG; empty ones skipped).
std::string LanguageFromEnvironment();

// "--lang": replaces the system language for the rest of the run; an empty text clears it.
void SetLanguageOverride(std::string name);
// The player's own choice (the game's settings): answers in place of the locale's language
// unless "--lang" was given; an empty text goes back to the locale's.
void SetLanguageChoice(std::string name);
std::string SystemLanguage();

// Ending the game from inside it (a "Quit game" button): only where a program may end itself,
// the desktop build and the node program; a page in a browser cannot (CanQuit false, RequestQuit
// does nothing), so there the pause menu's dump shows its Quit game button hidden. The
// frame loops end the run after the frame that asked, as a script's `quit` does.
bool CanQuit();
void RequestQuit();
bool QuitRequested();
void ClearQuitRequest();

// The addresses the game hands to the system: "http://HOST..." and "https://HOST..." pages and
// "market://..." app-store pages (the schemes of the store addresses in the content settings),
// without control characters, at most 2048 bytes. So nothing that opens a file or runs code, and
// nothing xdg-open could take for an option (a leading '-').
bool IsOpenableAddress(const std::string& address);
// Records an "open" event (object: `from`, may be null; name: the address) and, when launching
// is on, hands the address to xdg-open. Returns false when the address is refused, or launching
// was on and failed.
bool OpenAddress(const std::string& address, const GameObject* from = nullptr);
void SetAddressLaunching(bool enabled);
bool AddressLaunching();

struct Application {
  static std::string systemLanguage() { return SystemLanguage(); }
  static void OpenURL(const std::string& address) { OpenAddress(address); }
  // False while the app is out of focus (the "focus" verb, a window losing focus). Components
  // hear changes through the named message "OnApplicationFocus" (bool).
  static bool isFocused();
};

struct Screen {
  static constexpr int NeverSleep = -1;
  static constexpr int SystemSetting = -2;
  // Pixels of the current screen (the World's screen size).
  static int width();
  static int height();
  // Seconds of no input before the device may dim; NeverSleep keeps it awake. The window
  // backend reads KeepAwake() to hold off the screen saver.
  static void SetSleepTimeout(int seconds);
  static int sleepTimeout();
  static bool KeepAwake() { return sleepTimeout() == NeverSleep; }
};

}  // namespace platform
