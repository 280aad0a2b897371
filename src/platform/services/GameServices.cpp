// Game services: sign-in, leaderboards and achievements, behind the none and local backends.
//
// The local profile keeps its file "leaderboard.json" in the data folder:
//   {"player": "Player",
//    "leaderboards": {"ID": [12, 9, 3]},           best first, at most kKeptScores
//    "achievements": {"ID": {"progress": 100, "steps": 0}}}
// The file follows the key-value store's lock on the data folder: only the run that holds the
// folder writes it, so a second running copy keeps its scores in memory and leaves the first
// copy's file alone. A damaged file never stops the game: the run that holds the folder keeps it
// as leaderboard.json.damaged-N (numbered as the store's damaged copies are), the profile starts
// empty, and standard error says why. A write goes to leaderboard.json.tmp, synced, then renamed
// into place; one that fails leaves no .tmp behind.
#include "platform/services/GameServices.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <map>
#include <memory>

#include "platform/content/JsonReader.h"
#include "platform/core/Log.h"
#include "platform/services/ServiceHub.h"
#include "platform/services/Services.h"
#include "platform/storage/PosixFile.h"

namespace platform {
namespace {

// Passes sign-in, score and achievement calls to the one backend held in State(), which
// SelectGameServicesBackend replaces. Calls that act are recorded as events first and reach the
// backend at once; only the result waits, queued by Answer for the main loop. The default backend
// refuses what it is asked, while the local one keeps a profile in memory and tries to write the
// whole of it back after each accepted change. Changes that could not be written are counted, so
// that SaveRemainingServiceChanges can try again.
constexpr size_t kKeptScores = 10;

// A true result from a reporting method means more than accepted: the local backend gives it only
// once the change is on disk.
class GameServicesBackend {
 public:
  virtual ~GameServicesBackend() = default;
  virtual bool Authenticated() const = 0;
  virtual bool Authenticate() = 0;
  virtual bool ReportScore(int64_t score, const std::string& board) = 0;
  virtual void ShowLeaderboard() = 0;
  virtual bool ReportProgress(const std::string& id, double progress) = 0;
  virtual bool Increment(const std::string& id, int steps) = 0;
  virtual void ShowAchievements() = 0;
  // A backend without stored scores inherits nullopt, which lets a caller tell "no local boards
  // here" from a board that is still empty.
  virtual std::optional<GameServices::LocalBoard> Local(const std::string&) const {
    return std::nullopt;
  }
  // Tries once more to save what is not saved yet; returns the changes still unsaved.
  virtual size_t SaveRemaining() { return 0; }
};

// Refuses quietly. The calls are still recorded by GameServices, and a done handler still hears
// false.
class NoGameServices final : public GameServicesBackend {
 public:
  bool Authenticated() const override { return false; }
  bool Authenticate() override { return false; }
  bool ReportScore(int64_t, const std::string&) override { return false; }
  void ShowLeaderboard() override {}
  bool ReportProgress(const std::string&, double) override { return false; }
  bool Increment(const std::string&, int) override { return false; }
  void ShowAchievements() override {}
};

// Sign-in guards changes only; the overlays and Local answer without it. The maps are ordered by
// id, which gives the overlays and the file a stable order.
class LocalGameServices final : public GameServicesBackend {
 public:
  LocalGameServices(std::string dataDir, bool folderHeld)
      : dir_(std::move(dataDir)), path_(dir_ + "/leaderboard.json"), held_(folderHeld) {
    // Only the run that holds the folder may remove this file, since for any other run it could be
    // a write in progress.
    if (held_) PosixFile::RemoveIfPresent(path_ + ".tmp");  // left by a write a crash cut short
    Read();
  }

  bool Authenticated() const override { return signedIn_; }
  // The single '=' is meant: it signs in and returns true. The file does not store this, so each
  // new backend starts signed out.
  bool Authenticate() override { return signedIn_ = true; }

  // The new score is sorted in, best first, and the list is cut to kKeptScores. With ten scores
  // from 90 down to 45, a 40 lands eleventh and is dropped, yet the file is still written. Equal
  // scores are kept side by side. False means either not signed in or not written; in the second
  // case the score stays in memory.
  bool ReportScore(int64_t score, const std::string& board) override {
    if (!signedIn_) return false;
    auto& scores = boards_[board];
    scores.push_back(score);
    std::sort(scores.begin(), scores.end(), std::greater<>());
    if (scores.size() > kKeptScores) scores.resize(kKeptScores);
    return Save();
  }
  void ShowLeaderboard() override {
    ServiceOverlay o{"Leaderboard", {}, false};
    if (boards_.empty()) o.lines.push_back("No scores yet");
    for (const auto& [board, scores] : boards_) {
      o.lines.push_back(board);
      for (size_t i = 0; i < scores.size(); ++i)
        o.lines.push_back(std::to_string(i + 1) + ". " + player_ + "  " +
                          std::to_string(scores[i]));
    }
    services::ShowOverlay(std::move(o));
  }
  bool ReportProgress(const std::string& id, double progress) override {
    if (!signedIn_) return false;
    Achievement& a = achievements_[id];
    // Progress only rises: a stored 60 stays 60 when 40 is reported, and a reported 250 counts as
    // 100.
    a.progress = std::max(a.progress, std::clamp(progress, 0.0, 100.0));
    return Save();
  }
  bool Increment(const std::string& id, int steps) override {
    if (!signedIn_) return false;
    // A negative count adds nothing, but the lookup still creates the achievement, so it is saved
    // and listed from then on.
    achievements_[id].steps += std::max(0, steps);
    return Save();
  }
  void ShowAchievements() override {
    ServiceOverlay o{"Achievements", {}, false};
    if (achievements_.empty()) o.lines.push_back("No achievements yet");
    for (const auto& [id, a] : achievements_) {
      // The cast drops the fraction, so 99.9 shows as 99% and does not look finished.
      std::string line = id + "  " + std::to_string(static_cast<int>(a.progress)) + "%";
      if (a.steps > 0) line += "  " + std::to_string(a.steps) + " steps";
      o.lines.push_back(line);
    }
    services::ShowOverlay(std::move(o));
  }
  std::optional<GameServices::LocalBoard> Local(const std::string& board) const override {
    GameServices::LocalBoard out{player_, {}};
    // Uses find rather than [] so that asking about an unknown board does not create it; the
    // answer is then the player's name with no scores.
    if (const auto it = boards_.find(board); it != boards_.end()) out.scores = it->second;
    return out;
  }
  size_t SaveRemaining() override {
    // A run without the folder makes no attempt here and just reports its count.
    if (unsaved_ > 0 && held_) Save();
    return unsaved_;
  }

 private:
  struct Achievement {
    double progress = 0;
    int64_t steps = 0;
  };

  void Read() {
    std::string text, error;
    const auto status = PosixFile::ReadAll(path_, text, error);
    // A missing file is the normal first run, so nothing is logged.
    if (status == PosixFile::ReadStatus::Missing) return;
    if (status == PosixFile::ReadStatus::Failed) {
      LogError(path_ + ": " + error + "; the local leaderboard starts empty");
      return;
    }
    const std::string fault = Parse(text);
    if (fault.empty()) return;
    // Parse fills the maps as it goes, so a fault halfway leaves the entries read before it. They
    // are dropped to avoid starting from half a profile.
    boards_.clear();
    achievements_.clear();
    if (!held_) {
      LogError(fault + "; the local leaderboard starts empty");
      return;
    }
    // The copy must exist before the original is removed below; if it cannot be made, the original
    // is left in place.
    const std::string copy = PosixFile::KeepDamagedCopy(path_, text, error);
    if (copy.empty()) {
      LogError(fault + "; the local leaderboard starts empty, the file is left as it is (" + error +
               ")");
      return;
    }
    PosixFile::RemoveIfPresent(path_);
    PosixFile::SyncDirectory(dir_, error);
    LogError(fault + "; kept the damaged file as " + copy + ", the local leaderboard starts empty");
  }

  // Reads the file's text; returns "" or the fault ("PATH: JSONPATH: what is wrong").
  std::string Parse(const std::string& text) {
    Json j;
    std::string fault;
    if (!ParseJson(text, j, fault)) return path_ + ": " + fault;
    LoadContext ctx(path_);
    return ReadProfile(j, ctx) ? "" : ctx.Error();
  }

  bool ReadProfile(const Json& j, LoadContext& ctx) {
    JsonReader r(j, ctx, {"player", "leaderboards", "achievements"});
    if (!r.Optional("player", player_)) return false;
    // An absent section is no fault and leaves its map empty, while a section that is present but
    // not an object fails the whole file.
    if (r.Has("leaderboards")) {
      const auto step = ctx.At("leaderboards");
      const Json& boards = r.At("leaderboards");
      if (!boards.is_object())
        return ctx.Fail("expected an object of leaderboards, found " + JsonTypeName(boards));
      for (const auto& [board, scores] : boards.items()) {
        const auto at = ctx.At(board);
        // Scores are taken in the file's order and number; sorting and the limit come with the
        // next ReportScore for that board.
        if (!FieldCodec<std::vector<int64_t>>::Load(scores, boards_[board], ctx)) return false;
      }
    }
    if (r.Has("achievements")) {
      const auto step = ctx.At("achievements");
      const Json& all = r.At("achievements");
      if (!all.is_object())
        return ctx.Fail("expected an object of achievements, found " + JsonTypeName(all));
      for (const auto& [id, a] : all.items()) {
        const auto at = ctx.At(id);
        Achievement& out = achievements_[id];
        JsonReader fields(a, ctx, {"progress", "steps"});
        if (!fields.Optional("progress", out.progress) || !fields.Optional("steps", out.steps))
          return false;
      }
    }
    return true;
  }

  // Writes the file when this run holds the data folder; otherwise the change stays in memory.
  bool Save() {
    // held_ is tested first, so a run without the folder does not write. One success clears the
    // whole count because Write puts out the full profile: after three failed saves, a fourth that
    // works covers the earlier three too.
    if (held_ && Write()) {
      unsaved_ = 0;
      return true;
    }
    ++unsaved_;
    return false;
  }

  // The whole file to a temporary one, synced, then renamed over the old one.
  bool Write() {
    // Both sections start as empty objects so that the file has them in the form ReadProfile
    // expects even before there are any entries.
    Json j = {
        {"player", player_}, {"leaderboards", Json::object()}, {"achievements", Json::object()}};
    for (const auto& [board, scores] : boards_) j["leaderboards"][board] = scores;
    for (const auto& [id, a] : achievements_)
      j["achievements"][id] = {{"progress", a.progress}, {"steps", a.steps}};
    std::string error;
    std::error_code ec;
    // This overload reports through ec instead of throwing. A failure here shows up when the
    // temporary file cannot be created.
    std::filesystem::create_directories(dir_, ec);
    const std::string tmp = path_ + ".tmp";
    PosixFile f = PosixFile::Create(tmp, false, error);
    // Each step runs only if the one before worked, so error holds the reason of the step that
    // failed. The replace handler swaps invalid UTF-8 in ids or the player's name for a substitute
    // character, where the default handler would throw.
    bool ok = f.IsOpen() &&
              f.WriteAll(j.dump(2, ' ', false, Json::error_handler_t::replace) + "\n", error) &&
              f.Sync(error);
    f.Close();
    // The rename swaps the files in one step, so a reader finds either the old profile or the new
    // one. It has to follow the sync, or a crash could leave the final name on incomplete data.
    if (ok && std::rename(tmp.c_str(), path_.c_str()) != 0) {
      error = "cannot rename " + tmp;
      ok = false;
    }
    if (!ok) {
      PosixFile::RemoveIfPresent(tmp);
      LogOnce(path_, "the local leaderboard cannot be written: " + error);
      return false;
    }
    // The rename changes the directory, which needs its own sync to outlast a power cut. The
    // result is ignored because the new file is already in place.
    PosixFile::SyncDirectory(dir_, error);
    return true;
  }

  // dir_ must stay declared before path_: members are initialised in declaration order, and the
  // constructor builds path_ from dir_ after dataDir has been moved from.
  std::string dir_, path_;
  bool held_;
  size_t unsaved_ = 0;  // changes since the file was last written
  std::string player_ = "Player";
  bool signedIn_ = false;
  std::map<std::string, std::vector<int64_t>> boards_;
  std::map<std::string, Achievement> achievements_;
};

// backend is not null at any time: it starts as NoGameServices and is replaced only by a finished
// object, so the calls below use it unchecked.
struct ServicesState {
  std::string name = "none";
  std::unique_ptr<GameServicesBackend> backend = std::make_unique<NoGameServices>();
};

ServicesState& State() {
  static ServicesState state;
  return state;
}

// Hands a result to its caller at the next frame boundary, as a real service answers later.
void Answer(Component* owner, GameServices::Done done, bool success) {
  if (!done) return;
  // The result is captured by value, so switching the backend before the next frame does not
  // change what the handler hears.
  const services::OwnedHandler<bool> handler(owner, std::move(done));
  services::PostToMainLoop([handler, success] { handler(success); });
}

}  // namespace

bool GameServices::IsAuthenticated() {
  return State().backend->Authenticated();
}

void GameServices::Activate() {
  // Leaves an event and nothing else; signing in still takes Authenticate.
  services::Record("services", "activate");
}

void GameServices::Authenticate(Component* owner, Done done) {
  services::Record("services", "authenticate");
  // The backend signs in while the arguments are evaluated, before Answer runs. With the local
  // backend IsAuthenticated is therefore true as soon as this returns, although done is called
  // later.
  Answer(owner, std::move(done), State().backend->Authenticate());
}

void GameServices::ReportScore(int64_t score, const std::string& leaderboardId, Component* owner,
                               Done done) {
  // The event lists the id before the score, the reverse of the parameters.
  services::Record("services", "reportScore", Json::array({leaderboardId, score}));
  Answer(owner, std::move(done), State().backend->ReportScore(score, leaderboardId));
}

void GameServices::ShowLeaderboard() {
  services::Record("services", "showLeaderboard");
  State().backend->ShowLeaderboard();
}

void GameServices::ReportProgress(const std::string& achievementId, double progress,
                                  Component* owner, Done done) {
  // The event holds the progress as it was passed in, so it may show 250 where the local backend
  // keeps 100.
  services::Record("services", "reportProgress", Json::array({achievementId, progress}));
  Answer(owner, std::move(done), State().backend->ReportProgress(achievementId, progress));
}

void GameServices::IncrementAchievement(const std::string& achievementId, int steps,
                                        Component* owner, Done done) {
  services::Record("services", "incrementAchievement", Json::array({achievementId, steps}));
  Answer(owner, std::move(done), State().backend->Increment(achievementId, steps));
}

void GameServices::ShowAchievements() {
  services::Record("services", "showAchievements");
  State().backend->ShowAchievements();
}

std::optional<GameServices::LocalBoard> GameServices::LocalLeaderboard(
    const std::string& leaderboardId) {
  return State().backend->Local(leaderboardId);
}

bool SelectGameServicesBackend(const std::string& name, const std::string& dataDir,
                               std::string& err, bool folderHeld) {
  // The new backend is built completely before the old one is replaced, so an error sets err and
  // leaves the current backend working. A successful switch discards the old one along with its
  // sign-in and unsaved changes; call SaveRemainingServiceChanges first if those matter.
  std::unique_ptr<GameServicesBackend> backend;
  if (name == "none") {
    backend = std::make_unique<NoGameServices>();
  } else if (name == "local") {
    if (dataDir.empty()) {
      err = "the local game services need a data folder";
      return false;
    }
    backend = std::make_unique<LocalGameServices>(dataDir, folderHeld);
  } else {
    err = "unknown game services backend '" + name + "' (none or local)";
    return false;
  }
  State().backend = std::move(backend);
  State().name = name;
  return true;
}

const std::string& GameServicesBackendName() {
  // The reference points into the shared state, so its text changes with the next successful
  // selection.
  return State().name;
}

size_t SaveRemainingServiceChanges() {
  return State().backend->SaveRemaining();
}

}  // namespace platform
