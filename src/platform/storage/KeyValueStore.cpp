// Saved progress: an append-only checked log, replayed on open, synced and compacted in the
// background.
#include "platform/storage/KeyValueStore.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>

#include "platform/core/Log.h"

#ifdef __EMSCRIPTEN__
#include "platform/backend/web/WebHost.h"
#endif

namespace platform {
namespace {

constexpr const char* kLogName = "store.log";
constexpr const char* kLockName = "store.lock";

void Report(const std::string& line) {
  LogError("key-value store " + line);
}

// Size the log would have if it held just one record per entry; CompactionDueLocked compares the
// real log with it.
size_t LiveBytesOf(const kvlog::EntryMap& entries) {
  size_t bytes = kvlog::kHeader.size();
  for (const auto& entry : entries) bytes += kvlog::RecordSize(entry.first.size());
  return bytes;
}

// Reads errno, so call it directly after the failed call, before anything else can change it.
std::string ErrnoText(const char* what, const std::string& path) {
  return std::string(what) + " " + path + ": " + std::strerror(errno);
}

}  // namespace

KeyValueStore::KeyValueStore() : KeyValueStore(Tuning{}) {}

KeyValueStore::KeyValueStore(const Tuning& tuning) : tuning_(tuning) {}

KeyValueStore::~KeyValueStore() {
  Close();
}

// ---- Opening and closing -------------------------------------------------------------------

bool KeyValueStore::Open(const std::string& dir) {
  // Ends an earlier session first, which also empties entries_. ResetState leaves trouble_ alone,
  // so it is cleared separately here.
  Close();
  trouble_ = SaveTrouble::None;
  dir_ = dir.empty() ? std::string(".") : dir;
  logPath_ = dir_ + "/" + kLogName;
  std::string error;
  // The folder must be locked before the log is read, since loading may also replace the file. On
  // failure, entries already recovered stay usable in memory.
  if (!PrepareFolder(error) || !LoadLog(error)) {
    UseMemoryOnly(error);
    return false;
  }
  // Opened only after loading: LoadLog may rename a new file over this path, and a handle taken
  // earlier would go on appending to the replaced one.
  log_ = PosixFile::OpenAppend(logPath_, error);
  if (!log_.IsOpen()) {
    UseMemoryOnly(error);
    return false;
  }
  liveBytes_ = LiveBytesOf(entries_);
  // Set before the worker starts, so a log that is already too long is rewritten in its first
  // round rather than after a sync interval.
  compactWanted_ = CompactionDueLocked();
#ifdef __EMSCRIPTEN__
  roundsOnMainLoop_ = true;  // no threads: the main loop runs the worker's rounds (RunRound)
#else
  worker_ = std::thread([this] { RunWorker(); });
#endif
  return true;
}

// The order matters: the worker must have ended before the files it uses are closed, and the
// folder lock goes last, so another process gets the folder only after the final sync.
void KeyValueStore::Close() {
  {
    // Changed under the mutex so that the worker cannot test the flag, miss the wake-up and then
    // go to sleep.
    const std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  wake_.notify_all();
  synced_.notify_all();
  if (worker_.joinable()) worker_.join();
  if (roundsOnMainLoop_) RunRound();
  roundsOnMainLoop_ = false;
  std::string error;
  // The worker leaves its loop without a last round, so records appended since its latest sync
  // reach the device here.
  if (log_.IsOpen() && dirty_ && !log_.Sync(error)) Report(logPath_ + ": " + error);
  log_.Close();
  lock_.Close();
  ResetState();
}

void KeyValueStore::ResetState() {
  const std::lock_guard lock(mutex_);
  entries_.clear();
  compactTail_.clear();
  logBytes_ = nextBytes_ = liveBytes_ = 0;
  compactNotBefore_ = {};
  syncRequested_ = syncDone_ = compactions_ = 0;
  unsaved_ = mirrorLost_ = 0;
  dirty_ = logIncomplete_ = compactWanted_ = compacting_ = stopping_ = false;
  writeFailureReported_ = syncFailureReported_ = compactFailureReported_ = false;
}

bool KeyValueStore::PrepareFolder(std::string& error) {
  namespace fs = std::filesystem;
  std::error_code ec;
  const bool created = fs::create_directories(dir_, ec);
  if (ec || !fs::is_directory(dir_, ec)) {
    error = "folder " + dir_ + ": cannot create it (" + (ec ? ec.message() : "not a folder") + ")";
    return false;
  }
  // A new folder is itself an entry in its parent, which needs its own sync to survive a power
  // loss. Failure here does not stop the opening.
  if (created) {
    const fs::path parent = fs::absolute(fs::path(dir_), ec).parent_path();
    std::string ignored;
    PosixFile::SyncDirectory(parent.string(), ignored);
  }
  const std::string lockPath = dir_ + "/" + kLockName;
  lock_ = PosixFile::OpenLockFile(lockPath, error);
  if (!lock_.IsOpen()) return false;
  if (!lock_.TryLock(error)) {
    // Set before returning because UseMemoryOnly fills in NotWritable only where no cause is
    // recorded yet.
    trouble_ = SaveTrouble::InUse;
    error = "folder " + dir_ + ": " + error;
    return false;
  }
  // Done only once the lock is held; before that, the file could belong to a rewrite running in
  // another process.
  fs::remove(logPath_ + ".tmp", ec);  // left by a rewrite that a crash interrupted
  return true;
}

bool KeyValueStore::LoadLog(std::string& error) {
  std::string bytes;
  switch (PosixFile::ReadAll(logPath_, bytes, error)) {
    case PosixFile::ReadStatus::Failed:
      return false;
    case PosixFile::ReadStatus::Missing:
      // Close has emptied entries_, so a first run starts with a log of no entries, put in place
      // the same way as any rewritten one.
      return ReplaceLog(kvlog::EncodeImage(entries_), error);
    case PosixFile::ReadStatus::Ok:
      break;
  }
  kvlog::Replay replay = kvlog::ReplayLog(bytes);
  entries_ = std::move(replay.entries);
  if (replay.problems.empty()) {
    logBytes_ = bytes.size();
    return true;
  }
  return RecoverDamagedLog(bytes, replay, error);
}

// Reports what was dropped, keeps the damaged bytes aside, then puts a clean log in place.
bool KeyValueStore::RecoverDamagedLog(const std::string& bytes, const kvlog::Replay& replay,
                                      std::string& error) {
  for (const kvlog::Problem& problem : replay.problems) {
    Report(logPath_ + ": " + kvlog::Describe(problem, bytes.size()));
  }
  // The copy must exist before ReplaceLog, whose rename overwrites the damaged original. If it
  // cannot be made, opening fails and the file keeps its bytes.
  const std::string aside = PosixFile::KeepDamagedCopy(logPath_, bytes, error);
  if (aside.empty()) {
    error =
        logPath_ + ": left untouched, the damaged original cannot be kept aside (" + error + ")";
    return false;
  }
  if (!ReplaceLog(kvlog::EncodeImage(entries_), error)) return false;
  Report(logPath_ + ": kept the damaged original as " + aside + "; " +
         std::to_string(entries_.size()) + " entries recovered");
  return true;
}

// A new file holding `bytes`, synced to the device, left open for further appends.
PosixFile KeyValueStore::WriteSyncedFile(const std::string& path, const std::string& bytes,
                                         bool exclusive, std::string& error) const {
  PosixFile file = PosixFile::Create(path, exclusive, error);
  if (file.IsOpen() && (!file.WriteAll(bytes, error) || !file.Sync(error))) {
    error = path + ": " + error;
    // A closed file is how callers learn of the failure; the partial file stays on disk for them
    // to remove.
    file.Close();
  }
  return file;
}

// Writes `image` beside the log, then atomically renames it over the log.
bool KeyValueStore::ReplaceLog(const std::string& image, std::string& error) {
  const std::string tmpPath = logPath_ + ".tmp";
  // The content is synced before the rename, so the log's name never points at a file whose bytes
  // have not reached the device.
  if (!WriteSyncedFile(tmpPath, image, false, error).IsOpen()) {
    PosixFile::RemoveIfPresent(tmpPath);
    return false;
  }
  if (std::rename(tmpPath.c_str(), logPath_.c_str()) != 0) {
    error = ErrnoText("cannot rename into", logPath_);
    PosixFile::RemoveIfPresent(tmpPath);
    return false;
  }
  logBytes_ = image.size();
  std::string syncError;
  // Reported but not treated as failure, as the rename has already happened and the new log is in
  // use.
  if (!PosixFile::SyncDirectory(dir_, syncError)) Report(logPath_ + ": " + syncError);
  return true;
}

// The closed log_ is what marks this mode: AppendLocked then merely counts changes as unsaved, and
// no rewrite or sync is attempted. Open returns before starting a worker.
void KeyValueStore::UseMemoryOnly(const std::string& reason) {
  if (trouble_ == SaveTrouble::None) trouble_ = SaveTrouble::NotWritable;
  Report(reason + "; progress is kept in memory only and will not be saved");
  log_.Close();
  lock_.Close();
  logBytes_ = 0;
}

// ---- The game's operations -----------------------------------------------------------------

bool KeyValueStore::Has(const std::string& key) const {
  const std::lock_guard lock(mutex_);
  return entries_.contains(key);
}

int32_t KeyValueStore::Get(const std::string& key) const {
  const std::lock_guard lock(mutex_);
  const auto it = entries_.find(key);
  return it == entries_.end() ? 0 : it->second;
}

void KeyValueStore::Set(const std::string& key, int32_t value) {
  const std::lock_guard lock(mutex_);
  const auto it = entries_.find(key);
  if (it != entries_.end()) {
    if (it->second == value) return;  // already in the log
    // liveBytes_ stays as it is, because a record's size depends on the key's length and not on
    // the value.
    it->second = value;
  } else {
    entries_.emplace(key, value);
    liveBytes_ += kvlog::RecordSize(key.size());
  }
  AppendLocked(kvlog::Op::Set, key, value);
}

void KeyValueStore::Delete(const std::string& key) {
  const std::lock_guard lock(mutex_);
  const auto it = entries_.find(key);
  if (it == entries_.end()) return;
  entries_.erase(it);
  liveBytes_ -= kvlog::RecordSize(key.size());
  // The deletion needs a record of its own, or replaying the earlier Set would bring the key back.
  // The log grows even though liveBytes_ shrinks.
  AppendLocked(kvlog::Op::Delete, key, 0);
}

std::vector<std::pair<std::string, int32_t>> KeyValueStore::Entries() const {
  const std::lock_guard lock(mutex_);
  return {entries_.begin(), entries_.end()};
}

void KeyValueStore::Sync() {
  if (roundsOnMainLoop_) {
    RunRound();
    return;
  }
  std::unique_lock lock(mutex_);
  if (!worker_.joinable()) return;
  // Each caller waits for a round that began after its request. If ticket 5 arrives while a round
  // serves 4, that round ends with syncDone_ at 4 and the worker starts another at once.
  const uint64_t ticket = ++syncRequested_;
  wake_.notify_one();
  synced_.wait(lock, [&] { return syncDone_ >= ticket || stopping_; });
}

size_t KeyValueStore::UnsavedChanges() const {
  const std::lock_guard lock(mutex_);
  return unsaved_;
}

size_t KeyValueStore::SaveRemaining() {
  {
    const std::lock_guard lock(mutex_);
    if (!log_.IsOpen()) return unsaved_;
    if (unsaved_ > 0) {
      // A fresh log holding every entry is the one way to restore what failed to be appended.
      compactWanted_ = true;
      // Lifts the delay left by a failed rewrite, so this attempt is not held back.
      compactNotBefore_ = {};
    }
  }
  Sync();
  return UnsavedChanges();
}

bool KeyValueStore::IsPersistent() const {
  const std::lock_guard lock(mutex_);
  return log_.IsOpen();
}

std::string KeyValueStore::LogPath() const {
  return logPath_;
}

SaveTrouble KeyValueStore::Trouble() const {
  const std::lock_guard lock(mutex_);
  return trouble_;
}

uint64_t KeyValueStore::CompactionCount() const {
  const std::lock_guard lock(mutex_);
  return compactions_;
}

// The write(2) is the whole cost on the caller's thread: no sync, no rewrite.
void KeyValueStore::AppendLocked(kvlog::Op op, const std::string& key, int32_t value) {
  if (!log_.IsOpen()) {
    ++unsaved_;
    return;
  }
  scratch_.clear();
  kvlog::AppendRecord(scratch_, op, key, value);
  std::string error;
  if (!log_.WriteAll(scratch_, error)) {
    std::string ignored;
    // logBytes_ counts whole records only, so cutting back to it lets the next append start on a
    // record boundary.
    log_.Truncate(logBytes_, ignored);  // drop a partly written record
    // Makes a rewrite due whatever the log's size, since only a snapshot of entries_ can bring the
    // missed change back.
    logIncomplete_ = true;
    ++unsaved_;
    if (trouble_ == SaveTrouble::None) trouble_ = SaveTrouble::NotWritable;
    ReportOnce(writeFailureReported_, logPath_ + ": cannot save a change (" + error +
                                          "); it is kept in memory and saved once writing works");
  } else {
    logBytes_ += scratch_.size();
    dirty_ = true;
    MirrorLocked();
  }
  if (!compactWanted_ && CompactionDueLocked()) {
    compactWanted_ = true;
    wake_.notify_one();
  }
}

// While a rewrite is under way the record also goes where the fresh log will get it.
void KeyValueStore::MirrorLocked() {
  if (!compacting_) return;
  if (!next_.IsOpen()) {
    compactTail_ += scratch_;
    return;
  }
  std::string error;
  if (next_.WriteAll(scratch_, error)) {
    nextBytes_ += scratch_.size();
    return;
  }
  logIncomplete_ = true;
  // The old log does have this record, so it counts as unsaved only if the fresh file replaces
  // that log; CompactLog adds it to unsaved_ in that case.
  ++mirrorLost_;
  ReportOnce(writeFailureReported_, logPath_ + ".tmp: cannot save a change (" + error +
                                        "); it is kept in memory and saved once writing works");
}

// ---- Background work: syncing and rewriting the log ----------------------------------------

bool KeyValueStore::CompactionDueLocked() const {
  if (!log_.IsOpen() || compacting_) return false;
  // With a minimum of 1000 bytes, a ratio of 4 and 300 live bytes, the threshold is 1200: a log of
  // 1200 bytes stays and one of 1201 is rewritten. The minimum spares small stores constant
  // rewrites.
  const size_t threshold = std::max(tuning_.compactMinBytes, tuning_.compactRatio * liveBytes_);
  if (!logIncomplete_ && logBytes_ <= threshold) return false;
  return std::chrono::steady_clock::now() >= compactNotBefore_;
}

void KeyValueStore::RunRound() {
  if (!roundsOnMainLoop_) return;
  bool compact = false;
  {
    const std::lock_guard lock(mutex_);
    compact = compactWanted_ || CompactionDueLocked();
  }
  // CompactLog returns nothing, so a changed count is how this round knows that a fresh log was
  // put in place.
  const uint64_t before = compactions_;
  if (compact) CompactLog();
  const bool synced = SyncLog();
#ifdef __EMSCRIPTEN__
  if (synced || compactions_ != before) web::RequestSaveSync();
#else
  (void)synced;
  (void)before;
#endif
}

void KeyValueStore::RunWorker() {
  std::unique_lock lock(mutex_);
  while (!stopping_) {
    // The timeout gives the regular sync: a plain append does not wake the worker, so its record
    // may wait up to syncInterval before being synced.
    wake_.wait_for(lock, tuning_.syncInterval,
                   [this] { return stopping_ || compactWanted_ || syncRequested_ > syncDone_; });
    if (stopping_) break;
    // Read before unlocking, so requests made during the round are not marked as done by it.
    const uint64_t request = syncRequested_;
    const bool compact = compactWanted_ || CompactionDueLocked();
    lock.unlock();
    if (compact) CompactLog();
    SyncLog();
    lock.lock();
    syncDone_ = request;
    synced_.notify_all();
  }
}

// Writes what the store holds to a fresh synced file while the game goes on appending to the
// old log, catches up with what was appended meanwhile, then renames the fresh file into place.
// The caller waits on the lock only for a small last catch-up and for the swap of files.
void KeyValueStore::CompactLog() {
  kvlog::EntryMap snapshot;
  bool wasIncomplete = false;
  size_t unsavedInSnapshot = 0;
  {
    const std::lock_guard lock(mutex_);
    compactWanted_ = false;
    if (!log_.IsOpen()) return;
    // The copy and compacting_ = true share one hold of the lock. Otherwise a change made between
    // them would be in neither the snapshot nor the tail.
    snapshot = entries_;
    unsavedInSnapshot = unsaved_;
    mirrorLost_ = 0;
    // Cleared so that a failure during the rewrite shows up as a new one; the old value is put
    // back if the rewrite fails.
    wasIncomplete = std::exchange(logIncomplete_, false);
    compacting_ = true;
    compactTail_.clear();
  }
  const std::string tmpPath = logPath_ + ".tmp";
  std::string error;
  bool done = PrepareCompactedLog(tmpPath, kvlog::EncodeImage(snapshot), error);
  if (done && std::rename(tmpPath.c_str(), logPath_.c_str()) != 0) {
    error = ErrnoText("cannot rename into", logPath_);
    done = false;
  }
  // Declared outside the locked block, so the replaced file is released after the mutex is free.
  PosixFile old;
  {
    const std::lock_guard lock(mutex_);
    if (done) {
      old = std::exchange(log_, std::move(next_));
      logBytes_ = nextBytes_;
      // The catch-up records were written to the fresh file after its sync, so it still needs
      // another.
      dirty_ = true;
      ++compactions_;
      // The fresh log holds every change up to the snapshot; what failed since stays unsaved.
      unsaved_ = unsaved_ - unsavedInSnapshot + mirrorLost_;
    } else {
      next_.Close();
      logIncomplete_ = logIncomplete_ || wasIncomplete;
      // Waits one sync interval before the next try, so a full disk does not cause a rewrite on
      // every append.
      compactNotBefore_ = std::chrono::steady_clock::now() + tuning_.syncInterval;
    }
    compacting_ = false;
    compactTail_.clear();
    nextBytes_ = 0;
    mirrorLost_ = 0;
  }
  if (!done) {
    std::error_code ec;
    std::filesystem::remove(tmpPath, ec);
    ReportOnce(compactFailureReported_,
               logPath_ + ": cannot rewrite the log (" + error + "); it keeps growing meanwhile");
    return;
  }
  if (!PosixFile::SyncDirectory(dir_, error)) Report(logPath_ + ": " + error);
}

// Writes `image` and then the records appended since the snapshot to a fresh synced file. On
// success the file is next_, and every append from then on goes to it as well as to the log, so
// the rename may happen outside the lock.
bool KeyValueStore::PrepareCompactedLog(const std::string& tmpPath, const std::string& image,
                                        std::string& error) {
  // Big chunks are written outside the lock while the game appends more. A remainder of at most
  // 4096 bytes ends the loop, and the fourth round ends it at any size, so steady appending cannot
  // prolong it forever.
  constexpr size_t kLastCatchUpBytes = 4096;
  constexpr int kCatchUpRounds = 4;
  PosixFile fresh = WriteSyncedFile(tmpPath, image, false, error);
  if (!fresh.IsOpen()) return false;
  size_t bytes = image.size();
  std::string chunk;
  for (int round = 1;; ++round) {
    {
      const std::lock_guard lock(mutex_);
      chunk.clear();
      chunk.swap(compactTail_);
      if (chunk.size() <= kLastCatchUpBytes || round == kCatchUpRounds) {
        if (!fresh.WriteAll(chunk, error)) return false;
        // Handed over under the same lock as the last chunk, so no append can slip between the
        // tail and next_ or arrive out of order.
        next_ = std::move(fresh);
        nextBytes_ = bytes + chunk.size();
        return true;
      }
    }
    if (!fresh.WriteAll(chunk, error)) return false;
    bytes += chunk.size();
  }
}

bool KeyValueStore::SyncLog() {
  {
    const std::lock_guard lock(mutex_);
    if (!dirty_ || !log_.IsOpen()) return false;
    // Cleared before the sync, not after: an append that lands during it sets the flag again and
    // is picked up by the next round.
    dirty_ = false;
  }
  std::string error;
  // Runs without the lock so the game can keep appending. log_ is not swapped meanwhile, because
  // rewrites run on this same thread.
  if (log_.Sync(error)) return true;
  const std::lock_guard lock(mutex_);
  dirty_ = true;
  ReportOnce(syncFailureReported_, logPath_ + ": " + error);
  return false;
}

// The flags are reset only by ResetState, so a lasting fault gives one line per opened store
// instead of one per change.
void KeyValueStore::ReportOnce(bool& reported, const std::string& line) {
  if (reported) return;
  reported = true;
  Report(line);
}

}  // namespace platform
