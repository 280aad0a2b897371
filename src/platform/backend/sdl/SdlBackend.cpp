// The desktop window backend: SDL2 window, GL context, input, audio device and the frame loop.
//
// Sections: the session (SDL, window, context, device, released in reverse order); the run
// loop; screenshots.
#include "platform/backend/sdl/SdlBackend.h"

#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>

#include "platform/audio/AudioSource.h"
#include "platform/automation/Script.h"
#include "platform/backend/RunEnd.h"
#include "platform/backend/sdl/DesktopControls.h"
#include "platform/backend/sdl/FrameClock.h"
#include "platform/backend/sdl/PngFile.h"
#include "platform/backend/sdl/SdlInput.h"
#include "platform/core/Log.h"
#include "platform/core/StartTrace.h"
#include "platform/core/World.h"
#include "platform/input/Input.h"
#include "platform/render/gl/GlRenderer.h"
#include "platform/render/gl/RenderSystem.h"
#include "platform/services/AppServices.h"

namespace platform {

// Everything SDL hands out for one run, given back in reverse order.
struct SdlSession {
  SDL_Window* window = nullptr;
  SDL_GLContext context = nullptr;
  SDL_AudioDeviceID audio = 0;
  AudioSystem* audioSystem = nullptr;
  gl::RenderSystem* renderSystem = nullptr;
  std::unique_ptr<gl::GlRenderer> renderer;

  ~SdlSession() {
    if (audio) SDL_CloseAudioDevice(audio);
    if (audioSystem) audioSystem->AttachDevice(false);
    if (renderSystem) renderSystem->Attach(nullptr);
    renderer.reset();  // needs the context
    if (context) SDL_GL_DeleteContext(context);
    if (window) SDL_DestroyWindow(window);
    SDL_Quit();
  }
};

namespace {

void* LoadGlFunction(const char* name) {
  return SDL_GL_GetProcAddress(name);
}

// Pulls the mixed sound from the world's audio system on SDL's audio thread.
void FeedAudio(void* user, Uint8* stream, int len) {
  auto* audio = static_cast<AudioSystem*>(user);
  auto* out = reinterpret_cast<float*>(stream);
  const size_t samples = static_cast<size_t>(len) / sizeof(float);
  audio->ReadDevice(out, samples / AudioSystem::kChannels);
  for (size_t i = 0; i < samples; ++i) out[i] = std::clamp(out[i], -1.0f, 1.0f);
}

bool IsOffscreenDriver() {
  const char* driver = SDL_GetCurrentVideoDriver();
  return driver && (std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0);
}

// The window's size: the world's screen on an offscreen driver; on a display, the same shape
// shrunk to fit nine tenths of the usable area.
void WindowSize(int screenWidth, int screenHeight, bool offscreen, int& w, int& h) {
  w = screenWidth;
  h = screenHeight;
  SDL_Rect usable;
  if (offscreen || SDL_GetDisplayUsableBounds(0, &usable) != 0) return;
  const double fit = std::min({1.0, 0.9 * usable.w / w, 0.9 * usable.h / h});
  w = std::max(320, static_cast<int>(w * fit));
  h = std::max(180, static_cast<int>(h * fit));
}

// An OpenGL 3.3 core context, else OpenGL ES 3.0.
bool MakeContext(SdlSession& s, gl::Flavor& flavor, std::string& error) {
  struct Attempt {
    int profile, major, minor;
    gl::Flavor flavor;
  };
  for (const Attempt a : {Attempt{SDL_GL_CONTEXT_PROFILE_CORE, 3, 3, gl::Flavor::Desktop33},
                          Attempt{SDL_GL_CONTEXT_PROFILE_ES, 3, 0, gl::Flavor::Es30}}) {
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, a.profile);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, a.major);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, a.minor);
    s.context = SDL_GL_CreateContext(s.window);
    if (s.context) {
      flavor = a.flavor;
      return true;
    }
    error = SDL_GetError();
  }
  error = "no OpenGL 3.3 or OpenGL ES 3.0 context: " + error;
  return false;
}

// The window, its context and the renderer, for a screen of `width` x `height` pixels.
bool OpenWindow(int width, int height, SdlSession& s, bool offscreen, std::string& error) {
  SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
  SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
  SDL_SetHint(SDL_HINT_VIDEO_MINIMIZE_ON_FOCUS_LOSS, "0");
  if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
    error = std::string("cannot start SDL's video: ") + SDL_GetError();
    return false;
  }
  TraceStartStep("video");
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
  int w = 0, h = 0;
  WindowSize(width, height, offscreen, w, h);
  const Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
  s.window =
      SDL_CreateWindow("Barrage", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, w, h, flags);
  if (!s.window) {
    error = std::string("cannot open a window: ") + SDL_GetError();
    return false;
  }
  TraceStartStep("window");
  gl::Flavor flavor = gl::Flavor::Desktop33;
  if (!MakeContext(s, flavor, error)) return false;
  TraceStartStep("context");
  SDL_GL_MakeCurrent(s.window, s.context);
  SDL_GL_SetSwapInterval(offscreen ? 0 : 1);
  s.renderer = gl::GlRenderer::Create(LoadGlFunction, flavor, error);
  TraceStartStep("renderer");
  if (!s.renderer) {
    error = "the renderer cannot start: " + error;
    return false;
  }
  return true;
}

// The world's render system draws with the session's renderer from now on.
void AttachRenderer(World& world, SdlSession& s) {
  s.renderSystem = world.GetSystem<gl::RenderSystem>();
  if (s.renderSystem) s.renderSystem->Attach(s.renderer.get());
  TraceStartStep("fonts");
}

// SDL_VIDEODRIVER asks for a driver without a display.
bool OffscreenHint() {
  const char* d = SDL_getenv("SDL_VIDEODRIVER");
  return d && (std::strcmp(d, "offscreen") == 0 || std::strcmp(d, "dummy") == 0);
}

void OpenAudio(World& world, SdlSession& s) {
  s.audioSystem = world.GetSystem<AudioSystem>();
  if (!s.audioSystem) return;
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    LogOnce("audio", std::string("no sound: ") + SDL_GetError());
    return;
  }
  SDL_AudioSpec want{}, have{};
  want.freq = AudioSystem::kSampleRate;
  want.format = AUDIO_F32SYS;
  want.channels = AudioSystem::kChannels;
  want.samples = 1024;
  want.callback = FeedAudio;
  want.userdata = s.audioSystem;
  s.audio = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
  if (!s.audio) {
    LogOnce("audio", std::string("no sound device: ") + SDL_GetError());
    return;
  }
  s.audioSystem->AttachDevice(true);
  SDL_PauseAudioDevice(s.audio, 0);
}

// Keeps the world's screen and the input's scale equal to the drawable's size.
void SyncSizes(World& world, const SdlSession& s, SdlInput& input, DesktopControls& controls) {
  int ww = 0, wh = 0, dw = 0, dh = 0;
  SDL_GetWindowSize(s.window, &ww, &wh);
  SDL_GL_GetDrawableSize(s.window, &dw, &dh);
  input.SetSizes(ww, wh, dw, dh);
  controls.SetSizes(ww, wh, dw, dh);
  if (dw > 0 && dh > 0 && (dw != world.ScreenWidth() || dh != world.ScreenHeight()))
    world.SetScreenSize(dw, dh);
  if (s.renderSystem && ww > 0)
    s.renderSystem->SetPixelsPerPoint(static_cast<float>(dw) / static_cast<float>(ww));
}

bool WriteScreen(const SdlSession& s, const World& world, const std::string& file,
                 std::string& error) {
  const int w = world.ScreenWidth(), h = world.ScreenHeight();
  return WritePng(file, w, h, s.renderer->ReadPixels(w, h), error);
}

// The first frame on screen: the start's last step, with the wall clock for a script that
// measures from the program's launch.
void TraceFirstFrame() {
  if (!StartTraceOn()) return;
  TraceStartStep("first-frame");
  const auto now = std::chrono::system_clock::now().time_since_epoch();
  std::fprintf(
      stderr, "start first-frame-wall-us %lld\n",
      static_cast<long long>(std::chrono::duration_cast<std::chrono::microseconds>(now).count()));
}

bool FolderExists(const std::string& file) {
  const std::filesystem::path parent = std::filesystem::path(file).parent_path();
  std::error_code ec;
  return parent.empty() || std::filesystem::is_directory(parent, ec);
}

// The frame that asks for another scene is drawn with its loading indicator up (UiSystem) and
// presented before the load starts, so a window shows the indicator, not a still screen, until the
// next scene's first frame. With BARRAGE_FRAME_TRACE each load prints its time: the load itself
// and the wait until the next scene's first frame is on the screen.
class SceneLoadPresenter {
 public:
  SceneLoadPresenter(World& world, SDL_Window* window, gl::RenderSystem* render, bool offscreen,
                     bool trace)
      : state_(std::make_shared<State>()), trace_(trace) {
    state_->window = offscreen ? nullptr : window;
    state_->render = render;
    world.AddSceneLoadHook([state = state_](World& w) {
      state->from = w.SceneName();
      state->requested = SDL_GetPerformanceCounter();
      if (!state->window || !state->render) return;  // offscreen, or the run is over
      if (state->render->LastDrawnFrame() != w.FrameCount()) state->render->RenderNow();
      SDL_GL_SwapWindow(state->window);
      state->presentedFrame = w.FrameCount();
    });
  }
  // The world outlives the window: its hook presents nothing after the run.
  ~SceneLoadPresenter() {
    state_->window = nullptr;
    state_->render = nullptr;
  }
  SceneLoadPresenter(const SceneLoadPresenter&) = delete;
  SceneLoadPresenter& operator=(const SceneLoadPresenter&) = delete;

  // Whether this frame was presented already (before its scene switch): no second swap.
  bool Presented(const World& world) const { return state_->presentedFrame == world.FrameCount(); }
  // After each frame: the load's times, once the frame after the load is on the screen.
  void AfterFrame(const World& world) {
    if (!state_->requested) return;
    const double ticks = static_cast<double>(SDL_GetPerformanceFrequency());
    const double ms =
        static_cast<double>(SDL_GetPerformanceCounter() - state_->requested) * 1000.0 / ticks;
    if (state_->loadMs < 0) {
      state_->loadMs = ms;  // the frame that switched: its end is the load's end
      return;
    }
    if (trace_)
      std::fprintf(
          stderr,
          "scene %s -> %s: loaded in %.0f ms, first frame shown %.0f ms after the request\n",
          state_->from.c_str(), world.SceneName().c_str(), state_->loadMs, ms);
    state_->requested = 0;
    state_->loadMs = -1;
  }

 private:
  struct State {
    SDL_Window* window = nullptr;
    gl::RenderSystem* render = nullptr;
    std::string from;
    Uint64 requested = 0;
    int64_t presentedFrame = -1;
    double loadMs = -1;
  };
  std::shared_ptr<State> state_;
  bool trace_;
};

}  // namespace

// --- the run loop ---

RunResult SdlBackend::Run(World& world, const RunSettings& settings) {
  if (settings.screenshotAt && !FolderExists(settings.screenshotFile))
    return {2, "--screenshot-at: no folder for '" + settings.screenshotFile + "'"};
  std::string error;
  const bool offscreenHint = OffscreenHint();
  std::unique_ptr<SdlSession> session = std::move(ahead_);
  if (!session) {
    session = std::make_unique<SdlSession>();
    if (!OpenWindow(world.ScreenWidth(), world.ScreenHeight(), *session, offscreenHint, error))
      return {2, error + " (run with --headless to play without one)"};
  }
  SdlSession& s = *session;
  AttachRenderer(world, s);
  const bool offscreen = IsOffscreenDriver();
  if (offscreen && !offscreenHint)
    LogError(std::string("no display: the game runs on SDL's ") + SDL_GetCurrentVideoDriver() +
             " driver, unseen, and ends as a headless run does");
  OpenAudio(world, s);
  TraceStartStep("audio");

  SdlInput input;
  // A window on a desktop is played with the mouse and keys until a finger or a pad says else.
  if (auto* keys = world.GetSystem<InputSystem>(); keys && !offscreen)
    keys->SetLastDevice(InputDevice::MouseAndKeys);
  // Mouse look, shortcuts and pads: they see each event first and press the screen's controls.
  const std::unique_ptr<DesktopWindow> desktopWindow = MakeSdlDesktopWindow(s.window);
  DesktopControls controls(world, desktopWindow.get());
  if (!offscreen) controls.OpenGamepads();
  SyncSizes(world, s, input, controls);
  FrameClock clock(settings.fixedClock || offscreen || settings.screenshotAt.has_value());
  // Offscreen, only the frames that are captured are drawn.
  if (s.renderSystem) s.renderSystem->SetDrawEveryFrame(!offscreen);
  const RunEnd end(settings, offscreen, true);
  bool shotTaken = false;
  bool focused = true;
  Uint64 frameStart = SDL_GetPerformanceCounter();
  const double ticks = static_cast<double>(SDL_GetPerformanceFrequency());
  const Uint64 runStart = frameStart;
  const bool trace = SDL_getenv("BARRAGE_FRAME_TRACE") != nullptr;
  bool firstShown = false;
  SceneLoadPresenter loads(world, s.window, s.renderSystem, offscreen, trace);

  for (;;) {
    bool closed = false;
    for (SDL_Event e; SDL_PollEvent(&e);) {
      if (e.type == SDL_QUIT) closed = true;
      if (e.type == SDL_WINDOWEVENT && e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED)
        SyncSizes(world, s, input, controls);
      if (controls.HandleEvent(e)) continue;
      for (const InputEvent& ev : input.Translate(e)) {
        if (ev.kind == InputEvent::Kind::Focus) focused = ev.focused;
        world.QueueInput(ev);
      }
    }
    if (closed) break;
    // Out of focus (the window's, or the script's focus verb) the device plays silence at once.
    if (s.audio) SDL_PauseAudioDevice(s.audio, focused && world.Focused() ? 0 : 1);
    // In the background the game stands still: a few frames a second keep the window drawn.
    if (!focused && !offscreen) SDL_Delay(50);

    // Frames no closer than the shortest step; the clock reads the real time between starts.
    double elapsed = static_cast<double>(SDL_GetPerformanceCounter() - frameStart) / ticks;
    if (const double wait = clock.WaitBefore(elapsed); wait > 0) {
      SDL_Delay(static_cast<Uint32>(wait * 1000.0));
      elapsed = static_cast<double>(SDL_GetPerformanceCounter() - frameStart) / ticks;
    }
    const double t = clock.Peek(elapsed);
    if (end.Before(t)) break;
    const bool shotDue = end.ShotDue(t, shotTaken);
    if (shotDue && s.renderSystem) s.renderSystem->RequestDraw();
    controls.Frame(t - world.ClockTime());
    frameStart = SDL_GetPerformanceCounter();
    world.RunFrameAt(clock.Next(elapsed));

    // A paused game runs no late phase: the window still shows the scene as it stands.
    const bool wanted = !offscreen || shotDue || !pendingShots_.empty();
    if (wanted && s.renderSystem && s.renderSystem->LastDrawnFrame() != world.FrameCount())
      s.renderSystem->RenderNow();
    for (const std::string& file : pendingShots_)
      if (!WriteScreen(s, world, file, error)) return {3, "screenshot " + error};
    pendingShots_.clear();
    if (shotDue) {
      if (!WriteScreen(s, world, settings.screenshotFile, error))
        return {2, "--screenshot-at: " + error};
      shotTaken = true;
    }
    if (wanted && !loads.Presented(world)) SDL_GL_SwapWindow(s.window);
    loads.AfterFrame(world);
    if (wanted && !firstShown) {
      firstShown = true;
      TraceFirstFrame();
    }
    if (trace)
      std::fprintf(stderr, "frame %lld real %.3f game %.3f scene %s\n",
                   static_cast<long long>(world.FrameCount()),
                   static_cast<double>(SDL_GetPerformanceCounter() - runStart) / ticks,
                   world.GameTime(), world.SceneName().c_str());

    if (const std::optional<RunResult> result = end.After(shotTaken)) return *result;
  }
  return {};
}

SdlBackend::SdlBackend() = default;
SdlBackend::~SdlBackend() = default;

void SdlBackend::OpenAhead(int width, int height) {
  auto session = std::make_unique<SdlSession>();
  std::string error;
  if (OpenWindow(width, height, *session, OffscreenHint(), error)) ahead_ = std::move(session);
}

// --- screenshots ---

bool SdlBackend::RequestScreenshot(World& world, const std::string& file, std::string& error) {
  if (!FolderExists(file)) {
    error = "no folder for '" + file + "'";
    return false;
  }
  pendingShots_.push_back(file);
  if (auto* rs = world.GetSystem<gl::RenderSystem>()) rs->RequestDraw();
  return true;
}

}  // namespace platform
