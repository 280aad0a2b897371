// One run of the game: saved progress, content, the first scene, the script and the frame loop.
#include "app/App.h"

#include <charconv>
#include <filesystem>
#include <iostream>
#include <memory>
#include <optional>
#include <thread>

#include "app/FrameTimes.h"
#include "app/bot/Bot.h"
#include "level/GameSettings.h"
#include "platform/automation/Dump.h"
#include "platform/automation/EventLog.h"
#include "platform/automation/Script.h"
#include "platform/backend/Backend.h"
#include "platform/content/Content.h"
#include "platform/core/Log.h"
#include "platform/core/StartTrace.h"
#include "platform/core/World.h"
#include "platform/render/Quality.h"
#include "platform/services/AppServices.h"
#include "platform/services/Services.h"
#include "platform/storage/KeyValueStore.h"
#include "platform/ui/Screen.h"

namespace barrage {
namespace {

// The exit status of a run that ended with changes to saved progress it could not write.
constexpr int kUnsavedChanges = 4;
// The exit status of a bot run that lost a level.
constexpr int kBotLost = 1;

// A page answers barrage.dump() at any moment, so there the event log is always kept.
#ifdef __EMSCRIPTEN__
constexpr bool kDumpOnRequest = true;
#else
constexpr bool kDumpOnRequest = false;
#endif

int BadInput(const std::string& line) {
  platform::LogError(line);
  return 2;
}

// The scene to start in: a name, or a position in the scene list.
bool ResolveScene(const platform::World& world, const std::string& given, std::string& name) {
  const auto& list = world.SceneList();
  if (!given.empty() && given.find_first_not_of("0123456789") == std::string::npos) {
    size_t index = 0;
    const auto [end, ec] = std::from_chars(given.data(), given.data() + given.size(), index);
    if (ec != std::errc() || end != given.data() + given.size() || index >= list.size())
      return false;
    name = list[index];
    return true;
  }
  name = given;
  return true;
}

platform::ScriptHooks MakeScriptHooks(bool scriptedAds) {
  platform::ScriptHooks hooks;
  hooks.elementCenter = [](const platform::GameObject& o) { return platform::ScreenCenterOf(o); };
  hooks.parseAds = platform::ParseAdsScript;
  if (scriptedAds) hooks.runAds = platform::HandleAdsScript;
  return hooks;
}

// Everything one run holds, in the order it is made (and, backwards, taken down). On the heap:
// a browser page hands control back to the browser between frames, so there the run outlives
// RunGame.
struct GameRun {
  platform::World world;
  std::unique_ptr<platform::EventLog> events;  // only while something will read it
  platform::KeyValueStore store;
  std::unique_ptr<platform::Content> content;
  std::unique_ptr<platform::WindowBackend> backend;
  platform::ScriptHooks hooks;
  std::unique_ptr<platform::ScriptRunner> runner;
  platform::RunSettings settings;
  std::optional<std::string> dump;
  std::string dataDir;
  std::unique_ptr<bot::Bot> player;  // --bot
};

// Reads the content from the built-in folder and every --content folder and builds each scene once
// to check it. An exit status for bad content, nullopt when it is all sound.
std::optional<int> LoadContent(GameRun& run, const Options& options, const char* argv0) {
  std::vector<std::string> roots = {platform::Content::DefaultRoot(argv0)};
  for (const std::string& dir : options.contentDirs) {
    std::error_code ec;
    if (!std::filesystem::is_directory(dir, ec))
      return BadInput("--content: '" + platform::Echo(dir) + "' is not a folder");
    roots.push_back(dir);
  }
  run.content = std::make_unique<platform::Content>(roots);
  platform::Content& content = *run.content;
  if (!content.Load(run.world)) return BadInput(content.Error());
  platform::TraceStartStep("content");
  for (const std::string& scene : content.SceneNames())
    if (!content.CheckScene(run.world, scene)) return BadInput(content.Error());
  platform::TraceStartStep("scenes-checked");
  return std::nullopt;
}

// Opens the saves, loads the content, the script and the first scene. An exit status when the
// run cannot start (bad input), nullopt when it is ready for its first frame.
std::optional<int> Prepare(GameRun& run, const Options& options, const char* argv0) {
  platform::World& world = run.world;
  // What left the game is kept for a dump only: --dump, a script (its dump verb), or a page.
  if (options.dump || options.script || kDumpOnRequest)
    run.events = std::make_unique<platform::EventLog>(world);
  world.SetScreenSize(options.screenWidth, options.screenHeight);
  const auto& [top, right, bottom, left] = options.safeArea;
  world.SetSafeAreaInsets({left, bottom, right, top});
  world.Random().Seed(options.seed);

  run.dataDir = options.dataDir.empty() ? DefaultDataDir() : options.dataDir;
  const std::string& dataDir = run.dataDir;
  // The bot plays a fresh profile in memory, never the player's own saves, unless told a folder.
  if (!options.bot || !options.dataDir.empty()) {
    run.store.Open(dataDir);
    world.SetPrefs(&run.store);
    // Without threads (the web) the store's syncing and rewriting run here, once a frame.
    world.AddFrameHook([store = &run.store](platform::World&) { store->RunRound(); });
  }
  RecordFrameTimesIfAsked(world);

  // Headless runs reach no outside service unless told to; windowed runs get the local stand-ins.
  const std::string ads = options.ads.value_or(options.headless ? "none" : "demo");
  const std::string services = options.services.value_or(options.headless ? "none" : "local");
  std::string serviceError;
  if (!platform::SelectAdsBackend(ads, serviceError) ||
      !platform::SelectGameServicesBackend(services, dataDir, serviceError,
                                           run.store.IsPersistent()))
    return BadInput(serviceError);
  if (options.language) platform::SetLanguageOverride(*options.language);
  platform::ClearQuitRequest();
  // The player's stored settings, then what the command line says on top (--lang, --quality).
  barrage::settings::ApplyAll();
  platform::QualityChoice quality = platform::QualityChoice::Auto;
  if (options.quality && platform::ParseQualityChoice(*options.quality, quality))
    platform::SetQualityChoice(quality);
  platform::SetAddressLaunching(!options.headless);

  // A window run opens its window while the content loads: on a software rasteriser each is a good
  // part of the start. The window's thread touches no part of the world until both are done.
  if (!options.headless) {
    run.backend = platform::MakeWindowBackend();
    if (!run.backend) return BadInput("this build has no window backend; run it with --headless");
  }
  std::optional<int> loaded;
  if (run.backend && run.backend->CanOpenAhead()) {
    std::thread loader([&] { loaded = LoadContent(run, options, argv0); });
    run.backend->OpenAhead(world.ScreenWidth(), world.ScreenHeight());
    loader.join();
  } else {
    loaded = LoadContent(run, options, argv0);
  }
  if (loaded) return loaded;
  run.hooks = MakeScriptHooks(ads == "scripted");
  if (run.backend)
    run.hooks.screenshot = [window = run.backend.get()](platform::World& w, const std::string& file,
                                                        std::string& error) {
      return window->RequestScreenshot(w, file, error);
    };
  if (options.script) {
    platform::Script script;
    std::string error;
    if (!platform::Script::Load(*options.script, run.hooks, script, error)) return BadInput(error);
    run.runner = std::make_unique<platform::ScriptRunner>(world, std::move(script), run.hooks);
  }
  if (options.bot) {
    bot::Options botOptions;
    botOptions.level = options.botLevel;
    bot::Bot::PrepareProfile(world.Prefs(), botOptions);
    run.player = std::make_unique<bot::Bot>(world, botOptions, std::cout);
  }

  std::string scene;
  const std::string wanted =
      options.scene ? *options.scene
                    : (options.headless ? "Gatling" : (world.SceneList().empty() ? "" : "0"));
  if (!ResolveScene(world, wanted, scene))
    return BadInput("--scene: no scene at list position " + platform::Echo(wanted));
  const platform::Content& content = *run.content;
  if (!content.Resolve("scenes/" + scene + ".json"))
    return BadInput("--scene: no scene named '" + platform::Echo(scene) + "'");
  if (!world.LoadSceneNow(scene)) return BadInput(content.Error());
  platform::TraceStartStep("scene");

  run.settings.until = options.until;
  run.settings.script = run.runner.get();
  run.settings.screenshotAt = options.screenshotAt;
  run.settings.screenshotFile = options.screenshotFile;
  run.settings.hooks = &run.hooks;
  if (run.player)
    run.settings.finished = [player = run.player.get()] { return player->Finished(); };
  run.dump = options.dump;
  return std::nullopt;
}

// The end of a run: its error said, the dump written, the saves synced; the exit status.
int Finish(GameRun& run, platform::RunResult result) {
  if (result.status != 0) platform::LogError(result.error);
  // The dump is written after a failed event too: it shows the state the event met.
  if (run.dump) {
    std::string error;
    if (!platform::WriteDump(run.world, *run.dump, error)) {
      platform::LogError(error);
      if (result.status == 0) result.status = 2;
    }
  }
  // One more try for what a full disk or a locked folder kept from being saved, then the count.
  const size_t unsaved = run.store.SaveRemaining() + platform::SaveRemainingServiceChanges();
  if (unsaved > 0) {
    platform::LogError(std::to_string(unsaved) + (unsaved == 1 ? " change" : " changes") +
                       " to saved progress could not be saved in " + run.dataDir + " and " +
                       (unsaved == 1 ? "is" : "are") + " lost");
    if (result.status == 0) result.status = kUnsavedChanges;
  }
  if (result.status == 0 && run.player && !run.player->AllWon()) result.status = kBotLost;
  return result.status;
}

}  // namespace

int RunGame(const Options& options, const char* argv0) {
  auto run = std::make_unique<GameRun>();
  if (const std::optional<int> status = Prepare(*run, options, argv0)) return *status;
  if (options.headless) return Finish(*run, platform::RunHeadless(run->world, run->settings));
  // A desktop window finishes inside Start; a page finishes in a later frame, with the run kept.
  auto status = std::make_shared<std::optional<int>>();
  GameRun* kept = run.get();
  kept->backend->Start(kept->world, kept->settings, [kept, status](platform::RunResult result) {
    *status = Finish(*kept, std::move(result));
    return **status;
  });
  if (*status) return **status;
  static_cast<void>(run.release());  // the page's run, for as long as the page is open
  return 0;
}

}  // namespace barrage
