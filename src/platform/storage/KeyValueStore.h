// The game's saved progress: 32-bit integers under string keys that outlive crashes and damage.
//
// Every Set and Delete appends one checked record to store.log in the store's folder with a
// plain write(2) before it returns, so the change is in the OS and survives a crash or kill of
// the process from then on. A background thread pushes the log to the device about once per
// sync interval (a power loss costs at most that much) and, once the log has grown to several
// times what it holds, writes a fresh log beside it, syncs it and renames it over the old one.
// The web build has no threads: there the main loop calls RunRound once a frame, which does the
// same work and then has the page copy the folder to IndexedDB, so a set is stored in the
// browser within a frame.
// Opening replays the log: records that fail their check are dropped with one line per problem
// on stderr, and the damaged file is kept as store.log.damaged-N before a clean log replaces it.
//
// It is the game's PrefsStore when the world runs with a data folder.
// Open, Close and the destructor belong to the owning thread; the other calls may come from any
// thread. store.lock keeps a second running copy of the game out of the same folder.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "platform/core/PrefsStore.h"
#include "platform/storage/KvLog.h"
#include "platform/storage/PosixFile.h"

namespace platform {

class KeyValueStore final : public PrefsStore {
 public:
  struct Tuning {
    size_t compactMinBytes = 64 * 1024;  // the log is never rewritten while smaller than this
    size_t compactRatio = 4;             // ...nor while under this many times its live size
    std::chrono::milliseconds syncInterval{1000};
  };

  KeyValueStore();
  explicit KeyValueStore(const Tuning& tuning);
  ~KeyValueStore() override;
  KeyValueStore(const KeyValueStore&) = delete;
  KeyValueStore& operator=(const KeyValueStore&) = delete;

  // Opens (creating if needed) the store in folder `dir` (created with parents if missing).
  // A damaged or truncated log keeps every record that can be trusted. Returns false only if
  // the folder cannot be used at all; the store then works in memory and says so on stderr.
  bool Open(const std::string& dir);
  // Flushes the log to the device, stops the background thread and empties the store.
  void Close();

  bool Has(const std::string& key) const override;
  int32_t Get(const std::string& key) const override;  // absent = 0
  void Set(const std::string& key, int32_t value) override;
  void Delete(const std::string& key) override;
  std::vector<std::pair<std::string, int32_t>> Entries() const override;  // sorted by key

  // Blocks until every change made so far is on the device and any rewrite of the log that fell
  // due is done. For shutdown paths, tools and tests; the frame loop never needs it.
  void Sync();
  // Changes made since Open that are not in the log: kept in memory only, after a write failed
  // (a full disk) or while the store works in memory (a locked or unusable folder).
  size_t UnsavedChanges() const;
  // For the end of a run: syncs like Sync, after trying once more, when changes failed to reach
  // the log, to write a fresh log holding everything. Returns how many changes are still unsaved.
  size_t SaveRemaining();
  // Builds without threads (the web): the background thread's round of syncing and rewriting,
  // run by the main loop once a frame. Elsewhere it does nothing.
  void RunRound();
  bool IsPersistent() const;  // false while working in memory only
  // In use by another copy (the lock is held), or not writable (the folder unusable, a write
  // that failed): the first such trouble since Open.
  SaveTrouble Trouble() const override;
  std::string LogPath() const;
  uint64_t CompactionCount() const;  // rewrites of the log since Open

 private:
  bool PrepareFolder(std::string& error);
  bool LoadLog(std::string& error);
  bool RecoverDamagedLog(const std::string& bytes, const kvlog::Replay& replay, std::string& error);
  PosixFile WriteSyncedFile(const std::string& path, const std::string& bytes, bool exclusive,
                            std::string& error) const;
  bool ReplaceLog(const std::string& image, std::string& error);
  void UseMemoryOnly(const std::string& reason);
  void ResetState();

  void AppendLocked(kvlog::Op op, const std::string& key, int32_t value);
  bool CompactionDueLocked() const;
  void RunWorker();
  void CompactLog();
  bool PrepareCompactedLog(const std::string& tmpPath, const std::string& image,
                           std::string& error);
  void MirrorLocked();
  bool SyncLog();  // true when it synced appended records
  void ReportOnce(bool& reported, const std::string& line);

  const Tuning tuning_;
  std::string dir_;
  std::string logPath_;

  mutable std::mutex mutex_;        // guards everything below
  std::condition_variable wake_;    // the worker waits here for work or the sync interval
  std::condition_variable synced_;  // Sync() waits here for the worker's round
  kvlog::EntryMap entries_;
  PosixFile log_;   // replaced only by the worker (compaction) or by Open/Close
  PosixFile next_;  // the fresh log while its rename is under way; appends go to both
  PosixFile lock_;
  std::thread worker_;
  std::string scratch_;      // the record being appended
  std::string compactTail_;  // records appended while a rewrite of the log is under way
  size_t logBytes_ = 0;
  size_t nextBytes_ = 0;
  size_t liveBytes_ = 0;
  std::chrono::steady_clock::time_point compactNotBefore_{};
  uint64_t syncRequested_ = 0;
  uint64_t syncDone_ = 0;
  uint64_t compactions_ = 0;
  size_t unsaved_ = 0;          // changes not in the log (see UnsavedChanges)
  size_t mirrorLost_ = 0;       // changes that missed the fresh log of the rewrite under way
  bool dirty_ = false;          // appended since the last sync
  bool logIncomplete_ = false;  // a change failed to reach the log; a rewrite must restore it
  bool compactWanted_ = false;
  bool compacting_ = false;
  bool stopping_ = false;
  bool roundsOnMainLoop_ = false;  // owning thread only
  bool writeFailureReported_ = false;
  SaveTrouble trouble_ = SaveTrouble::None;
  bool syncFailureReported_ = false;
  bool compactFailureReported_ = false;
};

}  // namespace platform
