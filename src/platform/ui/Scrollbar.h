// A scroll bar used as a progress bar: value 0..1 is the filled part of the bar.
//
// The handle (handleRect, an element inside the bar) is stretched by its anchors from the bar's
// start to `value` along `direction`; SetValue clamps to 0..1, content outside 0..1 is a load
// error.
#pragma once

#include "platform/core/ClassInfo.h"
#include "platform/core/Component.h"
#include "platform/core/Handle.h"
#include "platform/ui/Image.h"

namespace platform {

enum class ScrollDirection { LeftToRight, RightToLeft, BottomToTop, TopToBottom };

template <>
struct FieldCodec<ScrollDirection> {
  static bool Load(const Json& j, ScrollDirection& out, LoadContext& ctx);
  static Json Dump(const ScrollDirection& v, const DumpContext&);
  static void Remap(ScrollDirection&, const CloneMap&) {}
};

class Scrollbar : public Component {
 public:
  ScrollDirection direction = ScrollDirection::LeftToRight;
  Handle<GameObject> handleRect;

  float Value() const { return value_.value; }
  void SetValue(float value);
  // Sets the handle's anchors from the value (also done at creation).
  void UpdateHandle();

  void Awake() override { UpdateHandle(); }

  static void Describe(ClassBuilder<Scrollbar>& c) {
    c.Field("value", &Scrollbar::value_)
        .Field("direction", &Scrollbar::direction)
        .Field("handleRect", &Scrollbar::handleRect);
  }

 private:
  UnitInterval value_{0};
};

}  // namespace platform
