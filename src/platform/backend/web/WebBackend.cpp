// The browser page's frame loop, input, gamepads, sound and screenshots (see WebBackend.h).
//
// Sections: the page's side; the run's state; input; gamepads; sizes; the frame; screenshots;
// starting; the page's API (barrage.dump, barrage.script, the audio pull); registration.
#include "platform/backend/web/WebBackend.h"

#include <emscripten.h>
#include <emscripten/html5.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>

#include "platform/audio/AudioSource.h"
#include "platform/automation/Dump.h"
#include "platform/automation/Paths.h"
#include "platform/automation/Script.h"
#include "platform/backend/RunEnd.h"
#include "platform/backend/sdl/FrameClock.h"
#include "platform/backend/web/PngWriter.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/World.h"
#include "platform/input/ControlScheme.h"
#include "platform/render/gl/GlRenderer.h"
#include "platform/render/gl/RenderSystem.h"
#include "platform/ui/Screen.h"

namespace platform {
namespace {

constexpr const char* kCanvas = "#canvas";

// --- the page's side (web/page-pre.js defines these on Module) ---

// clang-format off
EM_JS(void, JsFirstFrame, (), { if (Module["barrageFirstFrame"]) Module["barrageFirstFrame"](); });
EM_JS(void, JsExited, (int status, const char* error), {
  if (Module["barrageExited"]) Module["barrageExited"](status, UTF8ToString(error));
});
EM_JS(void, JsUserGesture, (), { if (Module["barrageUserGesture"]) Module["barrageUserGesture"](); });
EM_JS(void, JsAudioFocus, (int focused), { if (Module["barrageAudioFocus"]) Module["barrageAudioFocus"](!!focused); });
EM_JS(double, JsDevicePixelRatio, (), { return window.devicePixelRatio || 1; });
// How far the phone's notch, rounded corners and home indicator cover each edge (0 left, 1 bottom,
// 2 right, 3 top), in CSS pixels, as the page's safe-area-inset-* environment values give them.
EM_JS(double, JsSafeAreaInset, (int edge), {
  var probe = document.getElementById("safe-area-probe");
  if (!probe) {
    probe = document.createElement("div");
    probe.id = "safe-area-probe";
    probe.style.cssText = "position:fixed;visibility:hidden;pointer-events:none;left:0;top:0;" +
      "padding:env(safe-area-inset-top,0px) env(safe-area-inset-right,0px) " +
      "env(safe-area-inset-bottom,0px) env(safe-area-inset-left,0px)";
    document.body.appendChild(probe);
  }
  var style = getComputedStyle(probe);
  var name = ["paddingLeft", "paddingBottom", "paddingRight", "paddingTop"][edge];
  return parseFloat(style[name]) || 0;
});
// clang-format on

void* LoadGlFunction(const char* name) {
  return emscripten_webgl_get_proc_address(name);
}

// --- the run's state: one run per page ---

struct GamepadHold {
  int pointer = 0;  // the pointer id it presses with
  bool down = false;
  Vector2 at;  // where the pointer is now
};

struct PageRun {
  World* world = nullptr;
  RunSettings settings;
  std::function<int(RunResult)> finished;
  EMSCRIPTEN_WEBGL_CONTEXT_HANDLE context = 0;
  std::unique_ptr<gl::GlRenderer> renderer;
  gl::RenderSystem* renderSystem = nullptr;
  AudioSystem* audio = nullptr;
  FrameClock clock{false};
  double frameStart = 0;
  double cssWidth = 1, cssHeight = 1;
  bool shotTaken = false;
  bool firstFrameTold = false;
  bool focused = true;
  SafeAreaInsets pageInsets;  // the page's safe-area insets as last read, in screen pixels
  bool mouseDown = false;
  std::map<long, int> fingers;  // a touch's identifier -> its pointer id
  GamepadHold walk{20, false, {}}, look{21, false, {}}, fire{22, false, {}};
  bool jumpHeld = false;
  std::vector<std::unique_ptr<ScriptRunner>> pageScripts;
  std::vector<bool> pageScriptReported;
  std::vector<std::string> pendingShots;  // `screenshot` lines of this frame
};

PageRun* gRun = nullptr;

// --- input ---

void QueuePointer(PageRun& r, InputEvent::Kind kind, double cssX, double cssY, int id) {
  InputEvent e;
  e.kind = kind;
  e.x = static_cast<float>(cssX * r.world->ScreenWidth() / r.cssWidth);
  e.y = static_cast<float>(r.world->ScreenHeight() - cssY * r.world->ScreenHeight() / r.cssHeight);
  e.pointerId = id;
  r.world->QueueInput(e);
}

int FingerId(PageRun& r, long identifier, bool allocate) {
  if (const auto it = r.fingers.find(identifier); it != r.fingers.end()) return it->second;
  if (!allocate) return -1;
  int id = 1;
  while (std::any_of(r.fingers.begin(), r.fingers.end(),
                     [id](const auto& f) { return f.second == id; }))
    ++id;
  r.fingers[identifier] = id;
  return id;
}

EM_BOOL OnTouch(int type, const EmscriptenTouchEvent* e, void*) {
  if (!gRun) return EM_FALSE;
  using Kind = InputEvent::Kind;
  const Kind kind = type == EMSCRIPTEN_EVENT_TOUCHSTART  ? Kind::PointerDown
                    : type == EMSCRIPTEN_EVENT_TOUCHMOVE ? Kind::PointerMove
                                                         : Kind::PointerUp;
  for (int i = 0; i < e->numTouches; ++i) {
    const EmscriptenTouchPoint& t = e->touches[i];
    if (!t.isChanged) continue;
    const int id = FingerId(*gRun, t.identifier, kind == Kind::PointerDown);
    if (id < 0) continue;
    if (kind == Kind::PointerUp) gRun->fingers.erase(t.identifier);
    QueuePointer(*gRun, kind, static_cast<double>(t.targetX), static_cast<double>(t.targetY), id);
  }
  if (type == EMSCRIPTEN_EVENT_TOUCHEND) JsUserGesture();
  return EM_TRUE;  // no scrolling, no mouse events made up from the touch
}

EM_BOOL OnMouse(int type, const EmscriptenMouseEvent* e, void*) {
  if (!gRun || e->button != 0) return EM_FALSE;
  using Kind = InputEvent::Kind;
  PageRun& r = *gRun;
  if (type == EMSCRIPTEN_EVENT_MOUSEDOWN) {
    if (r.mouseDown) return EM_TRUE;
    r.mouseDown = true;
    QueuePointer(r, Kind::PointerDown, static_cast<double>(e->targetX),
                 static_cast<double>(e->targetY), 0);
  } else if (type == EMSCRIPTEN_EVENT_MOUSEMOVE) {
    if (!r.mouseDown) return EM_FALSE;
    QueuePointer(r, Kind::PointerMove, static_cast<double>(e->targetX),
                 static_cast<double>(e->targetY), 0);
  } else {
    if (!r.mouseDown) return EM_FALSE;
    r.mouseDown = false;
    QueuePointer(r, Kind::PointerUp, static_cast<double>(e->targetX),
                 static_cast<double>(e->targetY), 0);
    JsUserGesture();
  }
  return EM_TRUE;
}

// The desktop's (SDL's) name of a key by its position code, or "" for keys the game ignores.
std::string KeyName(const EmscriptenKeyboardEvent& e) {
  const std::string code = e.code;
  if (code.size() == 4 && code.rfind("Key", 0) == 0) return code.substr(3);
  if (code.size() == 6 && code.rfind("Digit", 0) == 0) return code.substr(5);
  if (code.size() == 7 && code.rfind("Numpad", 0) == 0 &&
      std::isdigit(static_cast<unsigned char>(code[6])))
    return "Keypad " + code.substr(6);
  static const std::map<std::string, std::string> named = {
      {"ArrowLeft", "Left"},     {"ArrowRight", "Right"}, {"ArrowUp", "Up"},
      {"ArrowDown", "Down"},     {"Space", "Space"},      {"Enter", "Return"},
      {"NumpadEnter", "Return"}, {"Escape", "Escape"},    {"F1", "F1"}};
  const auto it = named.find(code);
  return it == named.end() ? std::string() : it->second;
}

EM_BOOL OnKey(int type, const EmscriptenKeyboardEvent* e, void*) {
  if (!gRun) return EM_FALSE;
  const std::string name = KeyName(*e);
  if (type == EMSCRIPTEN_EVENT_KEYUP) JsUserGesture();
  if (name.empty()) return EM_FALSE;  // the browser's own keys stay the browser's
  if (e->repeat) return EM_TRUE;
  InputEvent k;
  k.kind = type == EMSCRIPTEN_EVENT_KEYDOWN ? InputEvent::Kind::KeyDown : InputEvent::Kind::KeyUp;
  k.key = name;
  gRun->world->QueueInput(k);
  return EM_TRUE;
}

// The page hidden (another tab, the phone's home screen) is the app out of focus.
EM_BOOL OnVisibility(int, const EmscriptenVisibilityChangeEvent* e, void*) {
  if (!gRun) return EM_FALSE;
  InputEvent f;
  f.kind = InputEvent::Kind::Focus;
  f.focused = !e->hidden;
  gRun->focused = f.focused;
  gRun->world->QueueInput(f);
  JsAudioFocus(f.focused);
  return EM_TRUE;
}

void ListenToInput() {
  emscripten_set_touchstart_callback(kCanvas, nullptr, EM_TRUE, OnTouch);
  emscripten_set_touchmove_callback(kCanvas, nullptr, EM_TRUE, OnTouch);
  emscripten_set_touchend_callback(kCanvas, nullptr, EM_TRUE, OnTouch);
  emscripten_set_touchcancel_callback(kCanvas, nullptr, EM_TRUE, OnTouch);
  emscripten_set_mousedown_callback(kCanvas, nullptr, EM_TRUE, OnMouse);
  emscripten_set_mousemove_callback(kCanvas, nullptr, EM_TRUE, OnMouse);
  emscripten_set_mouseup_callback(kCanvas, nullptr, EM_TRUE, OnMouse);
  emscripten_set_keydown_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, nullptr, EM_TRUE, OnKey);
  emscripten_set_keyup_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, nullptr, EM_TRUE, OnKey);
  emscripten_set_visibilitychange_callback(nullptr, EM_TRUE, OnVisibility);
}

// --- gamepads (the Gamepad API's standard mapping) ---

constexpr double kStickDeadZone = 0.2;
constexpr double kWalkReachCss = 60;       // a full tilt moves the joystick's finger this far
constexpr double kLookCssPerSecond = 500;  // a full tilt drags the aiming panel this fast

std::optional<Vector2> CenterOf(World& world, const std::string& path) {
  GameObject* o = path.empty() ? nullptr : FindPath(world, path);
  return o && o->ActiveInHierarchy() ? ScreenCenterOf(*o) : std::nullopt;
}

void QueuePixels(World& world, InputEvent::Kind kind, Vector2 at, int id) {
  InputEvent e;
  e.kind = kind;
  e.x = at.x;
  e.y = at.y;
  e.pointerId = id;
  world.QueueInput(e);
}

// Holds a pointer on `path` while `active`, moved to `target(start)` each frame.
void Hold(PageRun& r, GamepadHold& h, const std::string& path, bool active,
          const std::function<Vector2(Vector2)>& target) {
  using Kind = InputEvent::Kind;
  if (!active) {
    if (h.down) QueuePixels(*r.world, Kind::PointerUp, h.at, h.pointer);
    h.down = false;
    return;
  }
  if (!h.down) {
    const std::optional<Vector2> c = CenterOf(*r.world, path);
    if (!c) return;
    h.down = true;
    h.at = *c;
    QueuePixels(*r.world, Kind::PointerDown, h.at, h.pointer);
    return;
  }
  h.at = target(h.at);
  QueuePixels(*r.world, Kind::PointerMove, h.at, h.pointer);
}

void PollGamepads(PageRun& r, double seconds) {
  if (emscripten_sample_gamepad_data() != EMSCRIPTEN_RESULT_SUCCESS) return;
  EmscriptenGamepadEvent pad{};
  bool found = false;
  for (int i = 0; i < emscripten_get_num_gamepads() && !found; ++i)
    found = emscripten_get_gamepad_status(i, &pad) == EMSCRIPTEN_RESULT_SUCCESS && pad.connected;
  const auto axis = [&](int i) { return found && pad.numAxes > i ? pad.axis[i] : 0.0; };
  const auto button = [&](int i) {
    return found && pad.numButtons > i ? pad.analogButton[i] : 0.0;
  };
  const double pixels = r.world->ScreenWidth() / r.cssWidth;
  const double lx = axis(0), ly = -axis(1), rx = axis(2), ry = -axis(3);
  const bool walking = std::sqrt(lx * lx + ly * ly) > kStickDeadZone;
  const ControlScheme& scheme = CurrentControlScheme();
  std::optional<Vector2> joystick = CenterOf(*r.world, scheme.joystick);
  Hold(r, r.walk, scheme.joystick, walking, [&](Vector2) {
    const Vector2 c = joystick.value_or(r.walk.at);
    return Vector2{static_cast<float>(c.x + lx * kWalkReachCss * pixels),
                   static_cast<float>(c.y + ly * kWalkReachCss * pixels)};
  });
  Hold(r, r.look, scheme.aimPanel, std::sqrt(rx * rx + ry * ry) > kStickDeadZone, [&](Vector2 at) {
    const double step = kLookCssPerSecond * pixels * seconds;
    return Vector2{static_cast<float>(at.x + rx * step), static_cast<float>(at.y + ry * step)};
  });
  Hold(r, r.fire, scheme.fireButton, button(7) > 0.5, [](Vector2 at) { return at; });
  const bool jump = button(0) > 0.5;
  if (jump != r.jumpHeld) {
    InputEvent k;
    k.kind = jump ? InputEvent::Kind::KeyDown : InputEvent::Kind::KeyUp;
    k.key = "Space";
    r.world->QueueInput(k);
    r.jumpHeld = jump;
  }
}

// --- sizes: the canvas fills the page, drawn at its CSS size times the capped device pixel ratio;
// the safe area's insets come from the page (a phone's notch ...), so backdrops reach the screen's
// edges while the controls stay clear of them. A command line's --safe-area stands until the page
// gives insets of its own. ---

SafeAreaInsets PageInsets(double ratio) {
  auto edge = [ratio](int i) {
    return std::max(0, static_cast<int>(std::lround(JsSafeAreaInset(i) * ratio)));
  };
  return {edge(0), edge(1), edge(2), edge(3)};
}

void SyncInsets(PageRun& r, double ratio) {
  const SafeAreaInsets insets = PageInsets(ratio);
  if (insets == r.pageInsets) return;
  r.pageInsets = insets;
  r.world->SetSafeAreaInsets(insets);
}

void SyncSize(PageRun& r) {
  double w = 0, h = 0;
  emscripten_get_element_css_size(kCanvas, &w, &h);
  r.cssWidth = std::max(1.0, w);
  r.cssHeight = std::max(1.0, h);
  const double ratio = std::clamp(JsDevicePixelRatio(), 1.0, WebBackend::kMaxPixelRatio);
  const int pw = std::max(1, static_cast<int>(std::lround(r.cssWidth * ratio)));
  const int ph = std::max(1, static_cast<int>(std::lround(r.cssHeight * ratio)));
  SyncInsets(r, ratio);
  if (pw == r.world->ScreenWidth() && ph == r.world->ScreenHeight()) return;
  emscripten_set_canvas_element_size(kCanvas, pw, ph);
  r.world->SetScreenSize(pw, ph);
}

// --- the frame ---

bool WriteScreen(PageRun& r, const std::string& file, std::string& error) {
  const int w = r.world->ScreenWidth(), h = r.world->ScreenHeight();
  return web::WritePngFile(file, w, h, r.renderer->ReadPixels(w, h), error);
}

void End(PageRun& r, RunResult result) {
  emscripten_cancel_main_loop();
  r.world->FinishSceneSwitch();  // what the run ends on, as on the desktop
  const std::string error = result.error;
  const int status = r.finished(std::move(result));
  JsExited(status, error.c_str());
}

// Scripts given through barrage.script: a failure is said once and does not end the run.
void ReportPageScripts(PageRun& r) {
  for (size_t i = 0; i < r.pageScripts.size(); ++i) {
    if (!r.pageScripts[i]->Failed() || r.pageScriptReported[i]) continue;
    r.pageScriptReported[i] = true;
    LogError("barrage.script: " + r.pageScripts[i]->Error());
  }
}

void Frame() {
  PageRun& r = *gRun;
  const double now = emscripten_get_now() / 1000.0;
  const double elapsed = now - r.frameStart;
  SyncSize(r);
  const double t = r.clock.Peek(elapsed);
  const RunEnd end(r.settings, false, true);
  if (end.Before(t)) return End(r, {});
  PollGamepads(r, FrameClock::Clamp(elapsed));
  const bool shotDue = end.ShotDue(t, r.shotTaken);
  if (shotDue && r.renderSystem) r.renderSystem->RequestDraw();
  r.frameStart = now;
  r.world->RunFrameAt(r.clock.Next(elapsed));
  if (r.renderSystem && r.renderSystem->LastDrawnFrame() != r.world->FrameCount())
    r.renderSystem->RenderNow();
  if (!r.firstFrameTold) {
    r.firstFrameTold = true;
    JsFirstFrame();
  }
  std::string error;
  for (const std::string& file : r.pendingShots)
    if (!WriteScreen(r, file, error)) return End(r, {3, "screenshot " + error});
  r.pendingShots.clear();
  if (shotDue) {
    if (!WriteScreen(r, r.settings.screenshotFile, error))
      return End(r, {2, "--screenshot-at: " + error});
    r.shotTaken = true;
  }
  ReportPageScripts(r);
  if (const std::optional<RunResult> result = end.After(r.shotTaken)) End(r, *result);
}

bool FolderExists(const std::string& file) {
  const std::filesystem::path parent = std::filesystem::path(file).parent_path();
  std::error_code ec;
  return parent.empty() || std::filesystem::is_directory(parent, ec);
}

// --- starting ---

bool OpenContext(PageRun& r, std::string& error) {
  EmscriptenWebGLContextAttributes attrs;
  emscripten_webgl_init_context_attributes(&attrs);
  attrs.majorVersion = 2;
  attrs.minorVersion = 0;
  attrs.alpha = EM_FALSE;
  attrs.depth = EM_TRUE;
  attrs.stencil = EM_FALSE;
  attrs.antialias = EM_FALSE;  // the renderer draws into its own multisampled picture
  attrs.powerPreference = EM_WEBGL_POWER_PREFERENCE_HIGH_PERFORMANCE;
  r.context = emscripten_webgl_create_context(kCanvas, &attrs);
  if (r.context <= 0) {
    error = "this browser gives the page no WebGL 2";
    return false;
  }
  emscripten_webgl_make_context_current(r.context);
  r.renderer = gl::GlRenderer::Create(LoadGlFunction, gl::Flavor::Es30, error);
  if (!r.renderer) {
    error = "the renderer cannot start: " + error;
    return false;
  }
  r.renderSystem = r.world->GetSystem<gl::RenderSystem>();
  if (r.renderSystem) {
    r.renderSystem->Attach(r.renderer.get());
    r.renderSystem->SetDrawEveryFrame(true);
  }
  // The page shows a frame only when its callback returns: a scene switch leaves the old scene,
  // drawn with its loading indicator, on the screen and loads at the start of the next callback.
  r.world->SetSceneSwitchDeferred(true);
  return true;
}

}  // namespace

RunResult WebBackend::Run(World&, const RunSettings&) {
  return {2, "a page runs frame by frame: WebBackend::Start"};
}

void WebBackend::Start(World& world, const RunSettings& settings,
                       std::function<int(RunResult)> finished) {
  if (settings.screenshotAt && !FolderExists(settings.screenshotFile)) {
    const int status =
        finished({2, "--screenshot-at: no folder for '" + settings.screenshotFile + "'"});
    JsExited(status, "--screenshot-at: no folder");
    return;
  }
  auto* r = new PageRun;  // lives as long as the page
  r->world = &world;
  r->settings = settings;
  r->finished = std::move(finished);
  r->clock = FrameClock(settings.fixedClock || settings.screenshotAt.has_value());
  r->audio = world.GetSystem<AudioSystem>();
  if (r->audio) r->audio->AttachDevice(true);
  gRun = r;
  SyncSize(*r);
  std::string error;
  if (!OpenContext(*r, error)) {
    End(*r, {2, error});
    return;
  }
  ListenToInput();
  r->frameStart = emscripten_get_now() / 1000.0;
  emscripten_set_main_loop(Frame, 0, EM_FALSE);
}

// --- screenshots ---

bool WebBackend::RequestScreenshot(World& world, const std::string& file, std::string& error) {
  if (!FolderExists(file)) {
    error = "no folder for '" + file + "'";
    return false;
  }
  if (!gRun) {
    error = "the page is not drawing yet";
    return false;
  }
  gRun->pendingShots.push_back(file);
  if (auto* rs = world.GetSystem<gl::RenderSystem>()) rs->RequestDraw();
  return true;
}

}  // namespace platform

// --- the page's API: called from web/page-pre.js ---

namespace {
char* CopyOut(const std::string& s) {
  char* out = static_cast<char*>(std::malloc(s.size() + 1));
  std::memcpy(out, s.c_str(), s.size() + 1);
  return out;
}
}  // namespace

extern "C" {

// barrage.dump(): the state dump as JSON text (the page frees it); null before the game runs.
EMSCRIPTEN_KEEPALIVE char* barrage_dump() {
  if (!platform::gRun) return nullptr;
  platform::gRun->world->FinishSceneSwitch();  // a frame's state, as the desktop dumps it
  return CopyOut(platform::DumpWorld(*platform::gRun->world).dump());
}

// barrage.script(text): plays script lines, their times relative to now. Returns "" or the
// syntax error (the page throws it).
EMSCRIPTEN_KEEPALIVE char* barrage_script(const char* text) {
  using namespace platform;
  if (!gRun) return CopyOut("the game is not running yet");
  if (!gRun->settings.hooks) return CopyOut("this run takes no scripts");
  Script script;
  std::string error;
  if (!Script::Parse(text, "barrage.script", *gRun->settings.hooks, script, error))
    return CopyOut(error);
  script.ShiftTimes(gRun->world->ClockTime());
  gRun->pageScripts.push_back(
      std::make_unique<ScriptRunner>(*gRun->world, std::move(script), *gRun->settings.hooks));
  gRun->pageScriptReported.push_back(false);
  return CopyOut("");
}

// Web Audio's pull: `frames` interleaved stereo frames of the mix, silence where none is queued.
EMSCRIPTEN_KEEPALIVE void barrage_audio_pull(float* out, int frames) {
  using platform::gRun;
  if (!gRun || !gRun->audio || !gRun->focused) {
    std::fill(out, out + static_cast<size_t>(frames) * platform::AudioSystem::kChannels, 0.0f);
    return;
  }
  gRun->audio->ReadDevice(out, static_cast<size_t>(frames));
  for (int i = 0; i < frames * platform::AudioSystem::kChannels; ++i)
    out[i] = std::clamp(out[i], -1.0f, 1.0f);
}

}  // extern "C"
