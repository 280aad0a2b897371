// The transient message's text, colour and end.
#include "level/msgText.h"

#include "platform/anim/Animator.h"
#include "platform/ui/Text.h"

namespace barrage {

namespace {
constexpr float kShown = 2;
constexpr float kClosing = 1;
}  // namespace

void msgText::Describe(platform::ClassBuilder<msgText>& c) {
  c.Field("backText", &msgText::backText)
      .Field("showText", &msgText::showText)
      .Operation("OnEnd", &msgText::OnEnd);
}

void msgText::msg(const std::string& str, const platform::Color& color) {
  if (platform::Text* front = showText.Get()) {
    front->text = str;
    front->color = color;
  }
  if (platform::Text* back = backText.Get()) back->text = str;
  // The end is scheduled even when both labels are unset, so the object is still removed. The name
  // has to match the operation registered in Describe.
  Invoke("OnEnd", kShown);
}

void msgText::OnEnd() {
  if (auto* animation = gameObject()->GetComponent<platform::Animator>()) animation->Play("msgEnd");
  // The delay leaves the closing animation a second to play; without an Animator the object still
  // goes after the same second.
  platform::Destroy(gameObject(), kClosing);
}

}  // namespace barrage
