/*
 * Times frames by the steady-clock gap between successive calls of a frame hook and holds the gaps
 * in memory, so no file is written while frames run. The hook's lambda shares ownership of the
 * recorder, whose destructor writes everything once the hook is gone.
 */
#include "app/FrameTimes.h"

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/Log.h"
#include "platform/core/World.h"

namespace barrage {
namespace {

// Kept by the hook; written out when the world drops its hooks.
class FrameTimes {
 public:
  explicit FrameTimes(std::string path) : path_(std::move(path)) { micros_.reserve(1 << 16); }
  FrameTimes(const FrameTimes&) = delete;
  FrameTimes& operator=(const FrameTimes&) = delete;
  ~FrameTimes() {
    std::ofstream out(path_);
    for (const uint32_t us : micros_) out << us << '\n';
    // A failed open leaves the stream failed too, so one test after the loop covers both.
    if (!out) platform::LogError("BARRAGE_FRAME_TIMES: cannot write " + path_);
  }
  void Frame() {
    const auto now = std::chrono::steady_clock::now();
    // The first call only sets the starting point: 100 frames give 99 lines.
    if (started_)
      micros_.push_back(static_cast<uint32_t>(
          std::chrono::duration_cast<std::chrono::microseconds>(now - last_).count()));
    last_ = now;
    started_ = true;
  }

 private:
  std::string path_;
  std::vector<uint32_t> micros_;
  std::chrono::steady_clock::time_point last_;
  bool started_ = false;
};

}  // namespace

void RecordFrameTimesIfAsked(platform::World& world) {
  const char* path = std::getenv("BARRAGE_FRAME_TIMES");
  if (!path || !*path) return;
  auto times = std::make_shared<FrameTimes>(path);
  world.AddFrameHook([times](platform::World&) { times->Frame(); });
}

}  // namespace barrage
