// POSIX file plumbing for the saved-progress log: open, append, read, sync, lock.
#include "platform/storage/PosixFile.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <utility>

#ifdef __EMSCRIPTEN__
#include "platform/backend/web/WebHost.h"
#endif

namespace platform {
namespace {

// Reads errno, so it has to be called before anything else can overwrite the failed call's code.
std::string Reason(const char* what, const std::string& path) {
  return std::string(what) + " " + path + ": " + std::strerror(errno);
}

std::string Reason(const char* what) {
  return std::string(what) + ": " + std::strerror(errno);
}

// fsync or fdatasync; under node through node, as emscripten's calls do nothing there. A page's
// files are in memory: its saves are copied to IndexedDB instead (web::RequestSaveSync).
bool SyncToDisk(int fd, bool dataOnly) {
#ifdef __EMSCRIPTEN__
  if (web::RunsInNode()) {
    // The result is an error number, 0 for success. Storing it in errno lets Reason describe it
    // just as it does a failed fsync.
    errno = web::SyncInNode(fd, dataOnly);
    return errno == 0;
  }
#endif
  return (dataOnly ? ::fdatasync(fd) : ::fsync(fd)) == 0;
}

}  // namespace

PosixFile::~PosixFile() {
  Close();
}

// The source is left with -1, so only one object closes the descriptor.
PosixFile::PosixFile(PosixFile&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}

PosixFile& PosixFile::operator=(PosixFile&& other) noexcept {
  // Without this test, assigning a file to itself would close its descriptor and lose it.
  if (this != &other) {
    Close();
    fd_ = std::exchange(other.fd_, -1);
  }
  return *this;
}

PosixFile PosixFile::OpenAppend(const std::string& path, std::string& error) {
  // There is no O_CREAT, so a missing file is an error here. On failure the returned object holds
  // -1 and IsOpen is false.
  const int fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
  if (fd < 0) error = Reason("cannot open", path);
  return PosixFile(fd);
}

PosixFile PosixFile::Create(const std::string& path, bool exclusive, std::string& error) {
  // With O_EXCL an existing file makes the open fail and keeps its contents; with O_TRUNC it is
  // emptied.
  const int flags = O_WRONLY | O_CREAT | O_CLOEXEC | (exclusive ? O_EXCL : O_TRUNC);
  const int fd = ::open(path.c_str(), flags, 0644);
  if (fd < 0) error = Reason("cannot create", path);
  return PosixFile(fd);
}

PosixFile PosixFile::OpenLockFile(const std::string& path, std::string& error) {
  const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
  if (fd < 0) error = Reason("cannot open", path);
  return PosixFile(fd);
}

PosixFile::ReadStatus PosixFile::ReadAll(const std::string& path, std::string& out,
                                         std::string& error) {
  out.clear();
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    // A missing file gets its own status and leaves error untouched, so a caller can tell a first
    // run from a file it cannot read.
    if (errno == ENOENT) return ReadStatus::Missing;
    error = Reason("cannot open", path);
    return ReadStatus::Failed;
  }
  // Owns the descriptor from here, so each return below closes it. After a failed read, out still
  // holds the bytes read before it.
  const PosixFile file(fd);
  char chunk[64 * 1024];
  while (true) {
    const ssize_t got = ::read(fd, chunk, sizeof chunk);
    if (got == 0) return ReadStatus::Ok;
    if (got < 0) {
      if (errno == EINTR) continue;
      error = Reason("cannot read", path);
      return ReadStatus::Failed;
    }
    out.append(chunk, static_cast<size_t>(got));
  }
}

bool PosixFile::SyncDirectory(const std::string& dir, std::string& error) {
  const int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) {
    error = Reason("cannot open folder", dir);
    return false;
  }
  const PosixFile folder(fd);
  // Uses a full fsync, because what matters in a folder is its entries and not file data.
  if (!SyncToDisk(fd, false)) {
    error = Reason("cannot sync folder", dir);
    return false;
  }
  return true;
}

std::string PosixFile::KeepDamagedCopy(const std::string& path, std::string_view bytes,
                                       std::string& error) {
  constexpr int kMostCopies = 100000;
  for (int n = 1; n < kMostCopies; ++n) {
    const std::string copy = path + ".damaged-" + std::to_string(n);
    // O_EXCL tests for the name and takes it in one step, so an earlier copy is never overwritten.
    // If damaged-1 and damaged-2 exist, both attempts fail with EEXIST and the third creates
    // damaged-3.
    const int fd = ::open(copy.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0 && errno == EEXIST) continue;
    if (fd < 0) {
      error = Reason("cannot create", copy);
      return {};
    }
    const PosixFile file(fd);
    if (file.WriteAll(bytes, error) && file.Sync(error))
      return copy;  // NOLINT(performance-no-automatic-move)
    // The write and sync messages carry no path, so it is added here. The partial copy is then
    // removed, which POSIX allows while its descriptor is still open.
    error = copy + ": " + error;
    RemoveIfPresent(copy);
    return {};
  }
  error = "too many damaged copies already";
  return {};
}

bool PosixFile::RemoveIfPresent(const std::string& path) {
  // errno is looked at only when unlink fails, and a file that was already gone counts as success.
  return ::unlink(path.c_str()) == 0 || errno == ENOENT;
}

// A write may take only part of the bytes: if 60 of 100 go out, the loop goes on with the last 40.
// After a failure the part already written stays in the file, and the caller has to deal with it.
// Empty input succeeds without a system call.
bool PosixFile::WriteAll(std::string_view bytes, std::string& error) const {
  while (!bytes.empty()) {
    const ssize_t put = ::write(fd_, bytes.data(), bytes.size());
    if (put < 0) {
      if (errno == EINTR) continue;
      error = Reason("write failed");
      return false;
    }
    bytes.remove_prefix(static_cast<size_t>(put));
  }
  return true;
}

bool PosixFile::Sync(std::string& error) const {
  if (!SyncToDisk(fd_, true)) {
    error = Reason("fdatasync failed");
    return false;
  }
  return true;
}

bool PosixFile::Truncate(size_t size, std::string& error) const {
  if (::ftruncate(fd_, static_cast<off_t>(size)) != 0) {
    error = Reason("ftruncate failed");
    return false;
  }
  return true;
}

bool PosixFile::TryLock(std::string& error) const {
#ifdef __EMSCRIPTEN__
  // flock does nothing here. Under node the files are the host's: the same lock as the desktop's,
  // through node. A page's files are its own copy: the save folder is guarded by the Web Lock
  // the page took before the game started.
  if (web::RunsInNode()) return web::LockInNode(fd_, error);
  if (!web::HoldsSaveLock()) {
    error = "in use by the game in another tab";
    return false;
  }
#endif
  // The lock lasts only while this descriptor stays open, so the owner must keep the object for as
  // long as it needs the folder. LOCK_NB turns waiting into EWOULDBLOCK, which is told apart from
  // real errors below.
  if (::flock(fd_, LOCK_EX | LOCK_NB) == 0) return true;
  error = errno == EWOULDBLOCK ? std::string("in use by another running copy of the game")
                               : Reason("cannot lock");
  return false;
}

void PosixFile::Close() {
  // Sets fd_ to -1 as it closes, so a second Close or the destructor does nothing.
  if (fd_ >= 0) ::close(std::exchange(fd_, -1));
}

}  // namespace platform
