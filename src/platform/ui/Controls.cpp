// Buttons, pointer-event bindings and scroll bars.
#include "platform/content/JsonReader.h"
#include "platform/core/GameObject.h"
#include "platform/ui/Button.h"
#include "platform/ui/EventTrigger.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Scrollbar.h"

namespace platform {

// --- buttons ---

bool Button::IsInteractable() const {
  return interactable && IsActiveAndEnabled();
}

void Button::OnPointerDown(const PointerEventData&) {
  // Presses are counted rather than flagged, so with two fingers down the button stays pressed
  // until both have lifted.
  if (IsInteractable()) ++pressCount_;
}

void Button::OnPointerUp(const PointerEventData&) {
  // A release can arrive with nothing counted, because the press came while the button was not
  // interactable or OnDisable reset the count in between. The guard keeps the count from going
  // negative.
  if (pressCount_ > 0) --pressCount_;
}

void Button::OnPointerClick(const PointerEventData&) {
  // The state is tested again here because the button may have been switched off between press and
  // click.
  if (IsInteractable()) onClick.Invoke();
}

// --- scroll bars ---

namespace {
const EnumNames<ScrollDirection> kDirections[] = {{ScrollDirection::LeftToRight, "LeftToRight"},
                                                  {ScrollDirection::RightToLeft, "RightToLeft"},
                                                  {ScrollDirection::BottomToTop, "BottomToTop"},
                                                  {ScrollDirection::TopToBottom, "TopToBottom"}};
}  // namespace

bool FieldCodec<ScrollDirection>::Load(const Json& j, ScrollDirection& out, LoadContext& ctx) {
  return ReadEnum(j, out, kDirections, "direction", ctx);
}

Json FieldCodec<ScrollDirection>::Dump(const ScrollDirection& v, const DumpContext&) {
  return EnumName(v, kDirections);
}

void Scrollbar::SetValue(float value) {
  // The order of the comparisons sends NaN to 0, since it fails both of them.
  value_.value = value >= 1.0f ? 1.0f : (value > 0.0f ? value : 0.0f);
  UpdateHandle();
}

void Scrollbar::UpdateHandle() {
  GameObject* handle = handleRect.Get();
  RectTransform* rt = handle ? handle->GetComponent<RectTransform>() : nullptr;
  // Without a handle object or a RectTransform on it the value is still stored; only the drawing
  // part is skipped.
  if (!rt) return;
  const float v = value_.value;
  // The value sets how much of the bar the handle covers, measured from the side where the
  // direction starts. At 0.25, LeftToRight spans x from 0 to 0.25, and RightToLeft spans 0.75 to
  // 1; the vertical cases do the same with y.
  switch (direction) {
    case ScrollDirection::LeftToRight:
      rt->SetAnchorMin({0, 0});
      rt->SetAnchorMax({v, 1});
      break;
    case ScrollDirection::RightToLeft:
      rt->SetAnchorMin({1 - v, 0});
      rt->SetAnchorMax({1, 1});
      break;
    case ScrollDirection::BottomToTop:
      rt->SetAnchorMin({0, 0});
      rt->SetAnchorMax({1, v});
      break;
    case ScrollDirection::TopToBottom:
      rt->SetAnchorMin({0, 1 - v});
      rt->SetAnchorMax({1, 1});
      break;
  }
}

}  // namespace platform
