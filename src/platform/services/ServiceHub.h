// Inside the services: what outside threads hand to the main loop, the display a service has
// on screen, and recording the calls as events. Not for game code.
#pragma once

#include <functional>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "platform/core/Handle.h"
#include "platform/core/System.h"
#include "platform/services/Services.h"

namespace platform {

class Component;

namespace services {

// Runs `fn` on the main loop at the next frame boundary (the services system's BeforeUpdate).
// Safe from any thread.
void PostToMainLoop(std::function<void()> fn);
// Runs what was posted, in posting order (main loop only).
void DeliverPosted();
// Builds without threads (the web): a service's worker round under `name`, run by the main loop
// at the start of each frame's updates, before what was posted is delivered. An empty `round`
// removes it. Main loop only.
void SetMainLoopRound(const std::string& name, std::function<void()> round);

// A handler that belongs to a component: it runs only while that component exists. Without an
// owner it always runs.
template <class... A>
struct OwnedHandler {
  Handle<Component> owner;
  bool hasOwner = false;
  std::function<void(A...)> fn;

  OwnedHandler(Component* o, std::function<void(A...)> f)
      : owner(o), hasOwner(o != nullptr), fn(std::move(f)) {}
  bool Alive() const { return fn && (!hasOwner || owner); }
  void operator()(A... args) const {
    if (Alive()) fn(args...);
  }
};

// Records a call as an event of `kind` ("ads" or "services") when a World runs.
void Record(const std::string& kind, const std::string& name,
            nlohmann::json args = nlohmann::json::array());

// The display on screen; thread-safe.
void ShowOverlay(ServiceOverlay overlay, std::function<void()> onDismiss = {});
// Clears the display if it is still the one shown with `token` (0: whichever is shown) without
// running its dismiss action.
void ClearOverlay(uint64_t token = 0);
uint64_t OverlayToken();

}  // namespace services

// Hands what the services' threads posted to the game at the start of each frame's updates.
class ServicesSystem final : public System {
 public:
  using System::System;
  void BeforeUpdate() override;
};

}  // namespace platform
