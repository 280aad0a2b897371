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
// Asks the page to copy the save folder to IndexedDB now (a copy under way is followed by one
// more); nothing under node, whose files are the host's.
void RequestSaveSync();
// The browser's first preferred language ("de-DE"), or "" under node.
std::string BrowserLanguage();
// Opens the address in a new tab with no opener, only while the page has a user's tap or key
// fresh (browsers block other pop-ups anyway); false when it was not opened.
bool OpenInNewTab(const std::string& address);

}  // namespace platform::web
