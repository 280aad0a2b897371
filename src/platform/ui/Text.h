// A text label: its text, colour, font by name, size and alignment inside its rectangle.
#pragma once

#include <string>

#include "platform/core/FieldCodec.h"
#include "platform/ui/Font.h"
#include "platform/ui/Graphic.h"

namespace platform {

// Where the text sits in the label's rectangle; content writes the names ("MiddleCenter").
enum class TextAlignment {
  UpperLeft,
  UpperCenter,
  UpperRight,
  MiddleLeft,
  MiddleCenter,
  MiddleRight,
  LowerLeft,
  LowerCenter,
  LowerRight,
};
const char* TextAlignmentName(TextAlignment a);

template <>
struct FieldCodec<TextAlignment> {
  static bool Load(const Json& j, TextAlignment& out, LoadContext& ctx);
  static Json Dump(const TextAlignment& v, const DumpContext&) { return TextAlignmentName(v); }
  static void Remap(TextAlignment&, const CloneMap&) {}
};

class Text : public Graphic {
 public:
  std::string text;
  int fontSize = 14;
  const Font* font = nullptr;  // nullptr: the default font
  TextAlignment alignment = TextAlignment::UpperLeft;

  // The font's name ("" for the default font).
  std::string FontName() const { return font ? font->name : std::string(); }

  static void Describe(ClassBuilder<Text>& c) {
    c.Field("text", &Text::text)
        .Field("color", &Text::color)
        .Field("fontSize", &Text::fontSize)
        .Field("font", &Text::font)
        .Field("alignment", &Text::alignment)
        .Field("raycastTarget", &Text::raycastTarget);
  }
};

}  // namespace platform
