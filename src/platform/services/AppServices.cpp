// Application services: the language from the locale, opening addresses, the screen, focus.
#include "platform/services/AppServices.h"
#include "platform/automation/EventLog.h"

#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <map>
#include <string_view>
#include <thread>

#include "platform/core/Log.h"
#include "platform/core/World.h"

#ifdef __EMSCRIPTEN__
#include "platform/backend/web/WebHost.h"
#endif

// Answers what the game asks of its host: which language to use, whether the run may end itself,
// how to hand an address to the desktop, and the screen's size and focus. Settings and requests
// sit in one process-wide AppState, reached through App(), which the setters fill and later
// queries read. Size and focus come from the current World instead, with fixed answers when there
// is none. An address is recorded, checked, held against the launching switch and only then given
// to the launcher.
extern char** environ;

namespace platform {
namespace {

// Language codes (ISO 639-1, lower case) to the names the language query gives. Codes that need
// the region (zh) or stand for one language under several codes are handled before this table.
const std::map<std::string, std::string>& CodeTable() {
  // Built on the first call and shared afterwards. The keys are lower case, so a code has to be
  // lowered before it is looked up.
  static const std::map<std::string, std::string> table = {
      {"af", "Afrikaans"},     {"ar", "Arabic"},        {"eu", "Basque"},
      {"be", "Belarusian"},    {"bg", "Bulgarian"},     {"ca", "Catalan"},
      {"cs", "Czech"},         {"da", "Danish"},        {"nl", "Dutch"},
      {"en", "English"},       {"et", "Estonian"},      {"fo", "Faroese"},
      {"fi", "Finnish"},       {"fr", "French"},        {"de", "German"},
      {"el", "Greek"},         {"he", "Hebrew"},        {"iw", "Hebrew"},
      {"hu", "Hungarian"},     {"is", "Icelandic"},     {"id", "Indonesian"},
      {"in", "Indonesian"},    {"it", "Italian"},       {"ja", "Japanese"},
      {"ko", "Korean"},        {"lv", "Latvian"},       {"lt", "Lithuanian"},
      {"nb", "Norwegian"},     {"nn", "Norwegian"},     {"no", "Norwegian"},
      {"pl", "Polish"},        {"pt", "Portuguese"},    {"ro", "Romanian"},
      {"ru", "Russian"},       {"sh", "SerboCroatian"}, {"sr", "SerboCroatian"},
      {"hr", "SerboCroatian"}, {"bs", "SerboCroatian"}, {"sk", "Slovak"},
      {"sl", "Slovenian"},     {"es", "Spanish"},       {"sv", "Swedish"},
      {"th", "Thai"},          {"tr", "Turkish"},       {"uk", "Ukrainian"},
      {"vi", "Vietnamese"},    {"hi", "Hindi"}};
  return table;
}

std::string Lower(std::string s) {
  // Taking each byte as unsigned char matters: std::tolower is undefined for negative values,
  // which bytes above 0x7F become where char is signed.
  std::transform(s.begin(), s.end(), s.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return s;
}

// One instance serves the whole process and no lock guards it. The thread OpenAddress starts
// touches none of it.
struct AppState {
  std::string languageOverride;
  std::string languageChoice;
  bool launching = false;
  bool quitRequested = false;
  int sleepTimeout = Screen::SystemSetting;
};

AppState& App() {
  static AppState state;
  return state;
}

}  // namespace

const std::vector<std::string>& LanguageNames() {
  static const std::vector<std::string> names = [] {
    std::vector<std::string> out;
    // Several codes share a name (nb, nn and no are all Norwegian), so a name is added only once.
    // The Chinese names follow by hand because zh is not in the table.
    for (const auto& [code, name] : CodeTable())
      if (std::find(out.begin(), out.end(), name) == out.end()) out.push_back(name);
    out.push_back("Chinese");
    out.push_back("ChineseSimplified");
    out.push_back("ChineseTraditional");
    out.push_back("Unknown");
    std::sort(out.begin(), out.end());
    return out;
  }();
  return names;
}

// For "zh_TW.UTF-8" the first separator is at 2, so the code is "zh"; the region runs from 3 up to
// the '.' at 5 and becomes "tw", giving ChineseTraditional. For "C.UTF-8" the code is "c", which
// the table lacks, so the answer is Unknown.
std::string LanguageFromLocale(const std::string& locale) {
  // language[_REGION][.charset][@modifier]; the web's "en-US" form too.
  const size_t codeEnd = locale.find_first_of("_.@-");
  const std::string code = Lower(locale.substr(0, codeEnd));
  std::string region;
  if (codeEnd != std::string::npos && (locale[codeEnd] == '_' || locale[codeEnd] == '-')) {
    const size_t regionEnd = locale.find_first_of(".@", codeEnd + 1);
    region = Lower(locale.substr(
        codeEnd + 1, regionEnd == std::string::npos ? std::string::npos : regionEnd - codeEnd - 1));
  }
  if (code == "zh") {
    // The prefix test catches a script with a region behind it: "zh-Hant-TW" leaves "hant-tw"
    // here.
    const bool traditional = region == "tw" || region == "hk" || region == "mo" ||
                             region == "hant" || region.rfind("hant", 0) == 0;
    return traditional ? "ChineseTraditional" : "ChineseSimplified";
  }
  const auto it = CodeTable().find(code);
  return it == CodeTable().end() ? "Unknown" : it->second;
}

std::string LanguageFromEnvironment() {
#ifdef __EMSCRIPTEN__
  // A page has the browser's list of languages; node has the host's environment.
  if (const std::string browser = web::BrowserLanguage(); !browser.empty())
    return LanguageFromLocale(browser);
#endif
  for (const char* var : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
    const char* value = std::getenv(var);
    // The first variable with any text decides, even when its language is unknown: LC_ALL=C gives
    // Unknown although LANG may say de_DE.
    if (value && *value) return LanguageFromLocale(value);
  }
  return "Unknown";
}

void SetLanguageOverride(std::string name) {
  App().languageOverride = std::move(name);
}

void SetLanguageChoice(std::string name) {
  App().languageChoice = std::move(name);
}

// The override wins over the player's choice, and that over the locale. Neither text is checked
// against LanguageNames(), and the environment is read again on each call that gets that far.
std::string SystemLanguage() {
  const std::string& o = App().languageOverride;
  if (!o.empty()) return o;
  const std::string& chosen = App().languageChoice;
  return chosen.empty() ? LanguageFromEnvironment() : chosen;
}

bool CanQuit() {
#ifdef __EMSCRIPTEN__
  return web::RunsInNode();  // a page stays until the player closes it
#else
  return true;
#endif
}

void RequestQuit() {
  // Only raises a flag, which stays up until ClearQuitRequest; nothing stops here.
  if (CanQuit()) App().quitRequested = true;
}

bool QuitRequested() {
  return App().quitRequested;
}
void ClearQuitRequest() {
  App().quitRequested = false;
}

void SetAddressLaunching(bool enabled) {
  App().launching = enabled;
}
bool AddressLaunching() {
  return App().launching;
}

bool IsOpenableAddress(const std::string& address) {
  constexpr size_t kLongest = 2048;
  if (address.empty() || address.size() > kLongest) return false;
  for (const char c : address)
    if (static_cast<unsigned char>(c) < ' ' || c == '\x7f') return false;
  const size_t colon = address.find(':');
  if (colon == std::string::npos) return false;
  const std::string scheme = Lower(address.substr(0, colon));
  if (scheme != "http" && scheme != "https" && scheme != "market") return false;
  // scheme://something, and for a web page a host before any path.
  const std::string_view rest = std::string_view(address).substr(colon + 1);
  if (!rest.starts_with("//") || rest.size() == 2) return false;
  return scheme == "market" || rest[2] != '/';
}

bool OpenAddress(const std::string& address, const GameObject* from) {
  // Recorded before the check, so a refused address leaves an event as well.
  if (World* w = World::CurrentOrNull()) RecordEvent(*w, "open", from, address);
  if (!IsOpenableAddress(address)) {
    LogOnce("open", "refused to open '" + Echo(address) +
                        "': the game opens only http, https and market addresses");
    return false;
  }
  // With launching off, an accepted address counts as opened though no program is started.
  if (!App().launching) return true;
#ifdef __EMSCRIPTEN__
  // A new tab, with no way back to this page; browsers allow it only just after a tap.
  if (web::OpenInNewTab(address)) return true;
  LogOnce("open", "the browser opens addresses only just after a tap or a key");
  return false;
#endif
  // An argument vector, never a shell: the address reaches xdg-open as one argument whatever it
  // holds.
  std::string program = "xdg-open";
  // The vector only points into program and address, so both must outlive the spawn call. The
  // closing nullptr marks the end of the arguments.
  std::vector<char*> argv = {program.data(), const_cast<char*>(address.c_str()), nullptr};
  pid_t pid = 0;
  // The error number comes back as the result, not through errno. Zero means that the process was
  // started, not that xdg-open managed to open the address.
  const int rc = posix_spawnp(&pid, program.c_str(), nullptr, nullptr, argv.data(), environ);
  if (rc != 0) {
    LogOnce("open", "could not start xdg-open: error " + std::to_string(rc));
    return false;
  }
  // Reap it without holding up the frame loop.
  std::thread([pid] {
    int status = 0;
    // Without this wait the finished child would stay a zombie for as long as the game runs. The
    // call blocks until xdg-open exits, hence the separate thread, which holds only a copy of pid.
    waitpid(pid, &status, 0);
  }).detach();
  return true;
}

bool Application::isFocused() {
  const World* w = World::CurrentOrNull();
  // With no World the app counts as focused.
  return !w || w->Focused();
}

int Screen::width() {
  const World* w = World::CurrentOrNull();
  // Zero stands for "no World yet", so callers that divide by the size must check it first.
  return w ? w->ScreenWidth() : 0;
}

int Screen::height() {
  const World* w = World::CurrentOrNull();
  return w ? w->ScreenHeight() : 0;
}

void Screen::SetSleepTimeout(int seconds) {
  App().sleepTimeout = seconds;
}
int Screen::sleepTimeout() {
  return App().sleepTimeout;
}

}  // namespace platform
