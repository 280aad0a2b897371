// A canvas: the root of a tree of screen elements, sized to the screen's safe area.
//
// The canvas's own object is placed by the layout: its rectangle is the screen's safe area
// (World::SafeArea: the whole screen unless a phone's notch or rounded corners cover its edges)
// in canvas units (pixels / scale factor), its transform sits at the safe area's centre with the
// scale factor as its scale, so every element below it has its pivot's world position in pixels.
// With scaleWithScreen the scale factor follows the safe area's size from referenceResolution,
// by screenMatchMode:
//   MatchWidthOrHeight  2 ^ lerp(log2(width / ref.x), log2(height / ref.y), match)
//                       (match 0: the width decides, 1: the height decides)
//   Expand              min(width / ref.x, height / ref.y): the canvas is at least the reference
//                       size both ways, so whatever fits the reference fits every screen shape
//   Shrink              max(width / ref.x, height / ref.y): at most the reference size
// otherwise it is scaleFactor.
// Canvases draw and take presses in sortingOrder, later in the scene on top for equal orders; a
// canvas below another canvas is drawn as part of that one. The object needs a RectTransform.
#pragma once

#include "platform/core/ClassInfo.h"
#include "platform/core/Component.h"
#include "platform/core/FieldCodec.h"
#include "platform/core/Math.h"
#include "platform/ui/RectTransform.h"

namespace platform {

class World;

// The part of the screen the safe-area insets leave, in pixels (origin bottom-left).
Rect SafeScreenRect(const World& world);

enum class ScreenMatchMode { MatchWidthOrHeight, Expand, Shrink };

// Written in content by name ("MatchWidthOrHeight", "Expand", "Shrink").
template <>
struct FieldCodec<ScreenMatchMode> {
  static bool Load(const Json& j, ScreenMatchMode& out, LoadContext& ctx);
  static Json Dump(const ScreenMatchMode& v, const DumpContext&);
  static void Remap(ScreenMatchMode&, const CloneMap&) {}
};

class Canvas : public Component {
 public:
  bool scaleWithScreen = true;
  Vector2 referenceResolution{2208, 1242};
  ScreenMatchMode screenMatchMode = ScreenMatchMode::MatchWidthOrHeight;
  float match = 0;
  float scaleFactor = 1;  // used when scaleWithScreen is off
  int sortingOrder = 0;

  // The factor from canvas units to pixels for the current safe area.
  float ScaleFactor() const;
  // Whether this canvas is the top of its tree (no canvas above it).
  bool IsRootCanvas() const;
  // Sizes and places the canvas object for the current screen size.
  void PlaceOnScreen();

  void Awake() override;
  void OnDestroy() override;

  static void Describe(ClassBuilder<Canvas>& c) {
    c.Field("scaleWithScreen", &Canvas::scaleWithScreen)
        .Field("referenceResolution", &Canvas::referenceResolution)
        .Field("screenMatchMode", &Canvas::screenMatchMode)
        .Field("match", &Canvas::match)
        .Field("scaleFactor", &Canvas::scaleFactor)
        .Field("sortingOrder", &Canvas::sortingOrder);
  }
};

}  // namespace platform
