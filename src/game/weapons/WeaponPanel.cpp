// The weapons' shared panel steps.
#include "weapons/WeaponPanel.h"

#include "platform/ui/Button.h"

namespace barrage {

using platform::GameObject;
using platform::Handle;

namespace {
// Each function here checks the objects it needs first and does nothing, or returns false or
// nullptr, when one is absent. BlinkPanel is a coroutine that suspends twice, so it takes its
// handle by value and tests it again after each wait.
constexpr float kBlinkStep = 0.05f;
}  // namespace

bool BindPanelButton(GameObject* buttonObject, std::function<void()> onClick) {
  platform::Button* button =
      buttonObject ? buttonObject->GetComponent<platform::Button>() : nullptr;
  if (!button) return false;
  button->onClick.AddListener(std::move(onClick));
  return true;
}

platform::Routine BlinkPanel(Handle<GameObject> panel) {
  co_await platform::WaitForSeconds(kBlinkStep);
  if (!panel) co_return;
  panel->SetActive(false);
  co_await platform::WaitForSeconds(kBlinkStep);
  if (panel) panel->SetActive(true);
}

GameObject* OpenBuyingBulletUI(const Handle<GameObject>& dialogTemplate,
                               const Handle<GameObject>& panel, int32_t buyType) {
  if (!dialogTemplate || !panel) return nullptr;
  GameObject* dialog = platform::Instantiate(dialogTemplate.Get(), panel->Position(),
                                             platform::Quaternion::Identity());
  dialog->SetParent(panel->Root());
  // Set after SetParent because a local position is relative to the parent: zero is the root's
  // origin, whatever position Instantiate was given.
  dialog->SetLocalPosition(platform::Vector3::Zero());
  // The dialog's own class answers the operation; content that has none simply shows the copy.
  platform::SendMessage(dialog, "GetBuyType", platform::Value(buyType));
  return dialog;
}

}  // namespace barrage
