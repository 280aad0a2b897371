// The JavaScript side of WebHost.h, inline.
#include "platform/backend/web/WebHost.h"

#include <emscripten.h>

#include <cstdlib>

namespace platform::web {
namespace {

// clang-format off
EM_JS(int, JsRunsInNode, (), {
  return typeof process === "object" && typeof process.versions === "object" && !!process.versions.node;
});

EM_JS(int, JsHoldsSaveLock, (), {
  return Module["barrageSaveLock"] === true ? 1 : 0;
});

EM_JS(void, JsRequestSaveSync, (), {
  if (Module["barrageSyncSaves"]) Module["barrageSyncSaves"]();
});

EM_JS(char*, JsBrowserLanguage, (), {
  const list = (typeof navigator === "object" && (navigator.languages || [navigator.language])) || [];
  const first = list.length ? String(list[0]) : "";
  const size = lengthBytesUTF8(first) + 1;
  const out = _malloc(size);
  stringToUTF8(first, out, size);
  return out;
});

EM_JS(int, JsOpenInNewTab, (const char* address), {
  const fresh = !navigator.userActivation || navigator.userActivation.isActive;
  if (!fresh) return 0;
  const tab = window.open(UTF8ToString(address), "_blank", "noopener,noreferrer");
  if (tab) tab.opener = null;
  return 1;
});
// clang-format on

}  // namespace

bool RunsInNode() { return JsRunsInNode() != 0; }

std::string ContentDir() { return RunsInNode() ? BARRAGE_SOURCE_CONTENT_DIR : "/content"; }

std::string FontDir() { return RunsInNode() ? BARRAGE_FONT_DIR : "/fonts"; }

bool HoldsSaveLock() { return RunsInNode() || JsHoldsSaveLock() != 0; }

void RequestSaveSync() {
  if (!RunsInNode()) JsRequestSaveSync();
}

std::string BrowserLanguage() {
  if (RunsInNode()) return {};
  char* text = JsBrowserLanguage();
  std::string out = text ? text : "";
  std::free(text);
  return out;
}

bool OpenInNewTab(const std::string& address) { return !RunsInNode() && JsOpenInNewTab(address.c_str()) != 0; }

}  // namespace platform::web
