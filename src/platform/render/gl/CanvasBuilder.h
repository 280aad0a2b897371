// The screen canvas of a frame: every active canvas in drawing order, each element's images and
// labels as triangles in screen pixels, batched so that a whole screen takes a few draw calls.
//
// Images: Simple draws the picture over the rectangle; Sliced keeps the picture's border pixels
// at their size (one canvas unit per picture pixel); Filled draws the part the fill amount gives,
// horizontally, vertically or as a sweep about a corner (90), an edge's middle (180) or the
// centre (360). Labels are laid out by the Typesetter (wrapped to the rectangle's width, Han
// characters in the forms of the game's language) and drawn from the glyph atlas; layouts are
// kept while a label's text and size stay the same.
#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/render/gl/RenderFrame.h"
#include "platform/render/gl/Textures.h"
#include "platform/text/TextLayout.h"

namespace platform {
class World;
class GameObject;
class Image;
class Text;
class Typesetter;
class GlyphAtlas;
struct Rect;
}  // namespace platform

namespace platform::gl {

class CanvasBuilder {
 public:
  // Labels are drawn once a typesetter is given (its atlas is the one the renderer uploads).
  void SetTypesetter(const Typesetter* typesetter, GlyphAtlas* atlas) {
    typesetter_ = typesetter;
    glyphs_ = atlas;
    layouts_.clear();
  }
  GlyphAtlas* Glyphs() const { return glyphs_; }
  UiAtlas& Atlas() { return atlas_; }

  // Appends the canvases of `world` to `out` (uiVertices, uiBatches, stats.uiTriangles).
  void Build(const World& world, RenderFrame& out);

  // "ja", "ko", "zh-Hant", "zh-Hans" for the game's CJK language names, else "".
  static std::string LanguageTagFor(const std::string& language);

 private:
  struct CachedLayout {
    std::string text, font;
    float sizePx = 0, wrap = 0;
    int align = 0;
    std::string language;
    TextLayout layout;
    int64_t frame = 0;
  };

  void DrawTree(const GameObject& o, RenderFrame& out);
  // A graphic's colour as drawn: greyed below a button that is not interactable.
  Color Shown(const Color& c) const;
  void DrawImage(const GameObject& o, const Image& image, RenderFrame& out);
  void DrawText(const GameObject& o, const Text& text, RenderFrame& out);
  const TextLayout& LayoutOf(const Text& text, float sizePx, float wrap);
  // Adds a triangle; `page` < 0 for picture triangles, else the glyph page they sample. The
  // triangles of a blurred image (blurImage_ >= 0) make a batch of their own.
  void Triangle(const UiVertex& a, const UiVertex& b, const UiVertex& c, int page,
                RenderFrame& out);

  UiAtlas atlas_;
  const Typesetter* typesetter_ = nullptr;
  GlyphAtlas* glyphs_ = nullptr;
  std::unordered_map<const Text*, CachedLayout> layouts_;
  int64_t frame_ = 0;
  std::string language_;
  bool batchHasGlyphs_ = false;
  float blurImage_ = -1;
  const Color* disabledTint_ = nullptr;  // set while drawing below a disabled button
  bool newImage_ = false;
};

}  // namespace platform::gl
