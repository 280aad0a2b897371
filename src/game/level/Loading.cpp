// The waiting panel's close button, offered after 3 s.
#include "level/Loading.h"

namespace barrage {

namespace {
// Start launches a routine that waits, then activates the close button, whose press destroys the
// panel.
constexpr float kCloseAfter = 3;
}  // namespace

void Loading::Describe(platform::ClassBuilder<Loading>& c) {
  c.Operation("close", &Loading::close);
}

void Loading::Start() {
  StartCoroutine(OfferClose());
}

platform::Routine Loading::OfferClose() {
  co_await platform::WaitForSeconds(kCloseAfter);
  // Looks only at direct children and stops at the first match; with no match, nothing is shown.
  for (platform::GameObject* child : gameObject()->Children())
    if (child->Name() == "close") {
      child->SetActive(true);
      break;
    }
}

void Loading::close() {
  platform::Destroy(gameObject());
}

}  // namespace barrage
