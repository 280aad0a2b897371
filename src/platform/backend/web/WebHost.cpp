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

// 0: locked; 1: another holds it; 2: not taken (the reason in the log's words, allocated).
EM_JS(int, JsLockInNode, (int fd, char** reason), {
  const fail = function(code, text) {
    // lengthBytesUTF8 leaves out the terminating zero that stringToUTF8 writes, hence the extra
    // byte. The buffer comes from malloc, so LockInNode has to free it.
    const size = lengthBytesUTF8(text) + 1;
    const out = _malloc(size);
    stringToUTF8(text, out, size);
    // HEAPU32 is indexed in 4-byte words, so a pointer at byte address 4096 is element 1024.
    HEAPU32[reason >> 2] = out;
    return code;
  };
  const stream = FS.getStream(fd);
  if (!stream || stream.nfd === undefined) return fail(2, "cannot lock: not a file of the host");
  const conflict = 75;
  const done = require("child_process").spawnSync(
      "flock", ["--nonblock", "--conflict-exit-code", String(conflict), "3"],
      {stdio: ["ignore", "ignore", "pipe", stream.nfd]});
  if (done.error) return fail(2, "cannot lock: the flock program (util-linux) did not run: " + done.error.message);
  if (done.status === 0) return 0;
  if (done.status === conflict) return 1;
  return fail(2, "cannot lock: flock: " + String(done.stderr || "").trim() + " (exit " + done.status + ")");
});

EM_JS(int, JsSyncInNode, (int fd, int dataOnly), {
  const stream = FS.getStream(fd);
  if (!stream || stream.nfd === undefined) return 9;  // EBADF
  try {
    const fs = require("fs");
    if (dataOnly) fs.fdatasyncSync(stream.nfd);
    else fs.fsyncSync(stream.nfd);
    return 0;
  } catch (e) {
    // Node gives a system error's errno as a negative number, so -5 comes back as 5. An exception
    // without a usable number counts as an I/O error.
    return typeof e.errno === "number" && e.errno !== 0 ? Math.abs(e.errno) : 5;  // EIO
  }
});

// A page that has not installed barrageSyncSaves makes this a no-op instead of an exception.
EM_JS(void, JsRequestSaveSync, (), {
  if (Module["barrageSyncSaves"]) Module["barrageSyncSaves"]();
});

// The result is allocated even when the list is empty, as a lone terminator, and BrowserLanguage
// frees it.
EM_JS(char*, JsBrowserLanguage, (), {
  const list = (typeof navigator === "object" && (navigator.languages || [navigator.language])) || [];
  const first = list.length ? String(list[0]) : "";
  const size = lengthBytesUTF8(first) + 1;
  const out = _malloc(size);
  stringToUTF8(first, out, size);
  return out;
});

// A browser without navigator.userActivation counts as fresh and is left to its own pop-up rules.
// With "noopener", window.open returns null even when the tab opens, so the result can't tell
// success from a block and 1 means only that opening was tried.
EM_JS(int, JsOpenInNewTab, (const char* address), {
  const fresh = !navigator.userActivation || navigator.userActivation.isActive;
  if (!fresh) return 0;
  const tab = window.open(UTF8ToString(address), "_blank", "noopener,noreferrer");
  if (tab) tab.opener = null;
  return 1;
});
// clang-format on

}  // namespace

bool RunsInNode() {
  return JsRunsInNode() != 0;
}

std::string ContentDir() {
  return RunsInNode() ? BARRAGE_SOURCE_CONTENT_DIR : "/content";
}

std::string FontDir() {
  return RunsInNode() ? BARRAGE_FONT_DIR : "/fonts";
}

bool HoldsSaveLock() {
  // Under node the answer is true without asking the page, because the lock there is taken per
  // file by LockInNode.
  return RunsInNode() || JsHoldsSaveLock() != 0;
}

bool LockInNode(int fd, std::string& error) {
  char* reason = nullptr;
  const int result = JsLockInNode(fd, &reason);
  if (result == 1) error = "in use by another running copy of the game";
  if (result == 2) error = reason ? reason : "cannot lock";
  // The text is copied into `error` before this. On results 0 and 1 the script leaves `reason`
  // null, which free accepts.
  std::free(reason);
  return result == 0;
}

int SyncInNode(int fd, bool dataOnly) {
  return JsSyncInNode(fd, dataOnly ? 1 : 0);
}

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

bool OpenInNewTab(const std::string& address) {
  return !RunsInNode() && JsOpenInNewTab(address.c_str()) != 0;
}

}  // namespace platform::web
