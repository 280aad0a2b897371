// What the WebAssembly build asks of the JavaScript host it runs in: a browser page or node.
//
// The engine's storage, app services and content call these only in the web build
// (__EMSCRIPTEN__); the page's side of each is in web/page-pre.js.
#pragma once

#include <string>

namespace platform::web {

// True under node (the node program, which sees the host's files), false in a browser page.
bool RunsInNode();
// Where the built-in content and the fonts are: the source tree's in node, the page's preloaded
// folders (/content, /fonts) in a browser.
std::string ContentDir();
std::string FontDir();
// The page took the save folder's Web Lock before the game started (always true under node).
bool HoldsSaveLock();
// Under node: takes the desktop's lock (flock, exclusive, not waiting) on the open file `fd`,
// held until the file is closed or the program ends. emscripten's flock does nothing and node
// has no call for it, so util-linux's flock program locks the file through a copy of the
// descriptor (a lock belongs to the open file, which this program keeps). False with the
// reason when another copy of the game holds it or it cannot be taken.
bool LockInNode(int fd, std::string& error);
// Under node: flushes the open file `fd` to the disk (fdatasync when `dataOnly`, else fsync)
// through node, as emscripten's own calls do nothing. 0, or the errno of the failure.
int SyncInNode(int fd, bool dataOnly);
// Asks the page to copy the save folder to IndexedDB now (a copy under way is followed by one
// more); nothing under node, whose files are the host's.
void RequestSaveSync();
// The browser's first preferred language ("de-DE"), or "" under node.
std::string BrowserLanguage();
// Opens the address in a new tab with no opener, only while the page has a user's tap or key
// fresh (browsers block other pop-ups anyway); false when it was not opened.
bool OpenInNewTab(const std::string& address);

}  // namespace platform::web
