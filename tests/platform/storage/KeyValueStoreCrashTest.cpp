// A value whose Set returned survives a SIGKILL of the process at any later moment, including
// in the middle of a background sync or log rewrite.
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstring>
#include <random>
#include <string>

#include "StoreTestSupport.h"
#include "platform/storage/KeyValueStore.h"

namespace {

using platform::KeyValueStore;

// Small thresholds so that kills often land during a rewrite or a sync.
const KeyValueStore::Tuning kBusyTuning{2048, 2, std::chrono::milliseconds(2)};
const std::string kKey = "_bulletCount";

// Child: counts up from the stored value, reporting each value whose Set has returned.
[[noreturn]] void RunCounter(const std::string& dir, int reportFd) {
  KeyValueStore store(kBusyTuning);
  if (!store.Open(dir)) ::_exit(3);
  int32_t value = store.Get(kKey);
  while (true) {
    ++value;
    store.Set(kKey, value);
    if (::write(reportFd, &value, sizeof value) != static_cast<ssize_t>(sizeof value)) ::_exit(4);
  }
}

// Reads whole reports from the pipe until `deadline` (or end of stream, or a report of at least
// `enough`), keeping the last one.
void ReadReports(int fd, std::chrono::steady_clock::time_point deadline, int32_t& last,
                 std::string& pending, int32_t enough = INT32_MAX) {
  while (last < enough) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    pollfd p{fd, POLLIN, 0};
    if (::poll(&p, 1, static_cast<int>(std::max<int64_t>(left.count(), 0))) <= 0) return;
    char buffer[4096];
    const ssize_t got = ::read(fd, buffer, sizeof buffer);
    if (got <= 0) return;
    pending.append(buffer, static_cast<size_t>(got));
    const size_t whole = pending.size() / sizeof(int32_t) * sizeof(int32_t);
    if (whole > 0) std::memcpy(&last, pending.data() + whole - sizeof(int32_t), sizeof last);
    pending.erase(0, whole);
  }
}

TEST(KeyValueStoreCrash, EveryReturnedSetSurvivesSigkill) {
  const storage_test::TempDir dir;
  std::mt19937 rng(20240611);
  std::uniform_int_distribution<int> killAfterUs(500, 12000);
  int32_t stored = 0;
  int roundsWithProgress = 0;
  for (int round = 0; round < 120; ++round) {
    int fds[2] = {-1, -1};
    ASSERT_EQ(::pipe(fds), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      ::close(fds[0]);
      RunCounter(dir.Path(), fds[1]);
    }
    ::close(fds[1]);
    int32_t last = stored;
    std::string pending;
    // The delay counts from the counter's first report, so kills land while it writes however
    // long the child takes to open the store (much longer in the sanitizer build).
    ReadReports(fds[0], std::chrono::steady_clock::now() + std::chrono::seconds(10), last, pending,
                stored + 1);
    const int delayUs = killAfterUs(rng);
    ReadReports(fds[0], std::chrono::steady_clock::now() + std::chrono::microseconds(delayUs), last,
                pending);
    ::kill(child, SIGKILL);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ReadReports(fds[0], std::chrono::steady_clock::time_point::max(), last, pending);
    ::close(fds[0]);
    ASSERT_TRUE(WIFSIGNALED(status)) << "the counter stopped by itself, status " << status;

    KeyValueStore store;
    testing::internal::CaptureStderr();  // a torn last record is reported; that is fine
    ASSERT_TRUE(store.Open(dir.Path()));
    testing::internal::GetCapturedStderr();
    const int32_t now = store.Get(kKey);
    ASSERT_TRUE(now == last || now == last + 1) << "round " << round << " after " << delayUs
                                                << " us: reported " << last << ", found " << now;
    ASSERT_EQ(store.Entries().size(), now == 0 ? 0u : 1u);
    roundsWithProgress += now > stored ? 1 : 0;
    stored = now;
  }
  // Most kills must land while the counter runs, or the test proves little.
  EXPECT_GT(roundsWithProgress, 60);
  EXPECT_GT(stored, 1000);
}

}  // namespace
