// The main-loop hand-over of the outside services and their on-screen display.
#include "platform/services/ServiceHub.h"
#include "platform/automation/EventLog.h"

#include <map>
#include <mutex>
#include <vector>

#include "platform/core/World.h"

namespace platform {
namespace services {
namespace {

// Kept for the whole process (never destroyed), so a service thread still running at exit never
// meets a destroyed queue.
struct Hub {
  std::mutex mutex;
  std::vector<std::function<void()>> posted;
  std::optional<ServiceOverlay> overlay;
  std::function<void()> onDismiss;
  // Goes up by one with each ShowOverlay, so the first display has token 1 and 0 stays free to
  // mean whichever is shown.
  uint64_t token = 0;
};

Hub& TheHub() {
  static Hub* hub = new Hub;
  return *hub;
}

}  // namespace

void PostToMainLoop(std::function<void()> fn) {
  Hub& hub = TheHub();
  const std::lock_guard<std::mutex> lock(hub.mutex);
  hub.posted.push_back(std::move(fn));
}

// No mutex guards this map, so it may be touched on the main loop alone.
std::map<std::string, std::function<void()>>& Rounds() {
  static std::map<std::string, std::function<void()>> rounds;
  return rounds;
}

void SetMainLoopRound(const std::string& name, std::function<void()> round) {
  if (round)
    Rounds()[name] = std::move(round);
  else
    Rounds().erase(name);
}

// The rounds run before the queue is taken, so what they post is still delivered in this same
// call.
void DeliverPosted() {
  const auto rounds = Rounds();  // a round may remove itself
  for (const auto& [name, round] : rounds) round();
  Hub& hub = TheHub();
  std::vector<std::function<void()>> run;
  {
    // The queue is taken out under the lock but run without it, so a handler may itself call
    // PostToMainLoop; what it posts waits for the next call.
    const std::lock_guard<std::mutex> lock(hub.mutex);
    run.swap(hub.posted);
  }
  for (auto& fn : run) fn();
}

void Record(const std::string& kind, const std::string& name, nlohmann::json args) {
  if (World* w = World::CurrentOrNull()) RecordEvent(*w, kind, nullptr, name, std::move(args));
}

// A display already on screen is replaced, and its dismiss action is dropped without running.
void ShowOverlay(ServiceOverlay overlay, std::function<void()> onDismiss) {
  Hub& hub = TheHub();
  const std::lock_guard<std::mutex> lock(hub.mutex);
  hub.overlay = std::move(overlay);
  hub.onDismiss = std::move(onDismiss);
  ++hub.token;
}

void ClearOverlay(uint64_t token) {
  Hub& hub = TheHub();
  const std::lock_guard<std::mutex> lock(hub.mutex);
  // If displays 1 and 2 were shown in turn, a late ClearOverlay(1) leaves display 2 alone.
  if (token != 0 && token != hub.token) return;
  hub.overlay.reset();
  hub.onDismiss = nullptr;
}

uint64_t OverlayToken() {
  Hub& hub = TheHub();
  const std::lock_guard<std::mutex> lock(hub.mutex);
  return hub.token;
}

}  // namespace services

std::optional<ServiceOverlay> CurrentServiceOverlay() {
  services::Hub& hub = services::TheHub();
  const std::lock_guard<std::mutex> lock(hub.mutex);
  return hub.overlay;
}

void DismissServiceOverlay() {
  // Moved out under the lock and called after it, because the action may show another overlay and
  // the mutex is not recursive.
  std::function<void()> action;
  {
    services::Hub& hub = services::TheHub();
    const std::lock_guard<std::mutex> lock(hub.mutex);
    if (!hub.overlay) return;
    hub.overlay.reset();
    action = std::move(hub.onDismiss);
    hub.onDismiss = nullptr;
  }
  if (action) action();
}

void ServicesSystem::BeforeUpdate() {
  services::DeliverPosted();
}

}  // namespace platform
