// A row of screen elements that stays centred whatever is shown in it.
//
// The layout places the shown elements of `items` side by side, left to right in list order,
// `spacing` canvas units apart, the row's middle at `centerX` units right of the middle of this
// element's rectangle. The items are children of this element. An item that is hidden or gone
// takes no room, so the row closes up and stays centred when one goes (a rate button removed
// after rating). Only the x of each item's place changes: its anchors, size and vertical place
// stay as content gives them. One element may carry several rows (each lists its own items).
// The layout (UiSystem) calls Arrange with this element's rectangle before it places the
// children, so the row follows the screen's size and the items' show and hide at once.
#pragma once

#include <vector>

#include "platform/core/ClassInfo.h"
#include "platform/core/Component.h"
#include "platform/core/Handle.h"
#include "platform/ui/RectTransform.h"

namespace platform {

class RowLayout : public Component {
 public:
  std::vector<Handle<GameObject>> items;
  float spacing = 40;
  float centerX = 0;

  // Moves the shown items into their row inside `own`, this element's rectangle in its own space.
  void Arrange(const Rect& own) const;

  static void Describe(ClassBuilder<RowLayout>& c) {
    c.Field("items", &RowLayout::items)
        .Field("spacing", &RowLayout::spacing)
        .Field("centerX", &RowLayout::centerX);
  }
};

}  // namespace platform
