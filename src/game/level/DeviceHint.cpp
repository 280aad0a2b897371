// Texts by the device in use.
#include "level/DeviceHint.h"

#include "platform/input/Input.h"
#include "platform/ui/Text.h"

namespace barrage {

// Keeps a label's text in step with the input device, since Show runs on enable and again on each
// update.
void DeviceHint::Describe(platform::ClassBuilder<DeviceHint>& c) {
  c.Field("touch", &DeviceHint::touch)
      .Field("mouseAndKeys", &DeviceHint::mouseAndKeys)
      .Field("gamepad", &DeviceHint::gamepad)
      .Operation("Show", &DeviceHint::Show);
}

void DeviceHint::Show() {
  auto* label = gameObject()->GetComponent<platform::Text>();
  const auto* input = GetWorld().GetSystem<platform::InputSystem>();
  if (!label || !input) return;
  // Touch is the starting choice, so a device other than the two tested below gets the touch text.
  const std::string* text = &touch;
  if (input->LastDevice() == platform::InputDevice::MouseAndKeys) text = &mouseAndKeys;
  if (input->LastDevice() == platform::InputDevice::Gamepad) text = &gamepad;
  // An empty text leaves the label as it is, and an equal one is not assigned again.
  if (!text->empty() && label->text != *text) label->text = *text;
}

}  // namespace barrage
