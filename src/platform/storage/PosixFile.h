// An owned POSIX file descriptor plus the few whole-file operations the saved-progress log needs.
//
// Errors come back as false plus a readable reason; nothing here throws or prints.
#pragma once

#include <string>
#include <string_view>

namespace platform {

class PosixFile {
 public:
  enum class ReadStatus { Ok, Missing, Failed };

  PosixFile() = default;
  ~PosixFile();
  PosixFile(PosixFile&& other) noexcept;
  PosixFile& operator=(PosixFile&& other) noexcept;
  PosixFile(const PosixFile&) = delete;
  PosixFile& operator=(const PosixFile&) = delete;

  // Opens an existing file for appending; every write lands at its end.
  static PosixFile OpenAppend(const std::string& path, std::string& error);
  // Creates (or empties) a file for writing; `exclusive` refuses one that already exists.
  static PosixFile Create(const std::string& path, bool exclusive, std::string& error);
  // Opens (creating if needed) a file that only serves as a lock.
  static PosixFile OpenLockFile(const std::string& path, std::string& error);
  static ReadStatus ReadAll(const std::string& path, std::string& out, std::string& error);
  // Makes a folder's entries (creations, renames) durable.
  static bool SyncDirectory(const std::string& dir, std::string& error);
  // Keeps `bytes` (what a damaged file held) in a new file PATH.damaged-N, N the first number
  // from 1 not taken, written and synced. Returns its path, or "" with `error`.
  static std::string KeepDamagedCopy(const std::string& path, std::string_view bytes,
                                     std::string& error);
  // Removes a file if it is there; false only when it is there and stays.
  static bool RemoveIfPresent(const std::string& path);

  bool IsOpen() const { return fd_ >= 0; }
  // Writes every byte (retrying short writes and interruptions) or reports why not.
  bool WriteAll(std::string_view bytes, std::string& error) const;
  // Pushes the file's data to the device (fdatasync).
  bool Sync(std::string& error) const;
  bool Truncate(size_t size, std::string& error) const;
  // Takes an exclusive advisory lock without waiting; false if another holder has it.
  bool TryLock(std::string& error) const;
  void Close();

 private:
  explicit PosixFile(int fd) : fd_(fd) {}
  int fd_ = -1;
};

}  // namespace platform
