// Canvas triangles: images (simple, sliced, filled) and labels, in screen pixels.
#include "platform/render/gl/CanvasBuilder.h"

#include <algorithm>
#include <cmath>

#include "platform/core/FloatMath.h"
#include "platform/core/GameObject.h"
#include "platform/core/World.h"
#include "platform/render/Material.h"
#include "platform/services/AppServices.h"
#include "platform/text/Typesetter.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiSystem.h"

namespace platform::gl {
namespace {

struct Point {
  float x = 0, y = 0;
};

// Maps points of an element's local rectangle to screen pixels and atlas coordinates.
struct ElementSpace {
  const GameObject* object = nullptr;
  Rect rect;
  UiAtlas::Region region;
  Color color;

  UiVertex At(Point local) const { return At(local, Uv(local)); }
  // The transform yields screen pixels and z is dropped. The glyph mark of 0 is provisional, since
  // Triangle sets it again.
  UiVertex At(Point local, Point uv) const {
    const Vector3 p = object->TransformPoint({local.x, local.y, 0});
    return {{p.x, p.y}, {uv.x, uv.y}, {color.r, color.g, color.b, color.a}, 0};
  }
  // The atlas point for a local point, the picture stretched over the rectangle.
  Point Uv(Point local) const {
    // A rectangle with no width or height maps to fraction 0 instead of dividing by zero.
    const float fx = rect.width != 0 ? (local.x - rect.x) / rect.width : 0;
    const float fy = rect.height != 0 ? (local.y - rect.y) / rect.height : 0;
    // v runs against local y: the bottom edge (fy 0) takes v1 and the top edge takes v0.
    return {region.u0 + (region.u1 - region.u0) * fx, region.v1 + (region.v0 - region.v1) * fy};
  }
};

// The point where a ray from `c` at `degrees` leaves the rectangle.
Point RayExit(const Rect& r, Point c, float degrees) {
  const float dx = Cos(degrees * kDeg2Rad), dy = Sin(degrees * kDeg2Rad);
  float t = 1e30f;
  // On each axis only the edge the ray heads towards is tested, and the nearest crossing is the
  // exit. Directions within 1e-6 of parallel to an edge skip it, which avoids a huge or undefined
  // quotient. From the middle of a 100 by 100 rectangle at 45 degrees both axes give about 70.7,
  // so the ray leaves at the corner.
  if (dx > 1e-6f) t = std::min(t, (r.x + r.width - c.x) / dx);
  if (dx < -1e-6f) t = std::min(t, (r.x - c.x) / dx);
  if (dy > 1e-6f) t = std::min(t, (r.y + r.height - c.y) / dy);
  if (dy < -1e-6f) t = std::min(t, (r.y - c.y) / dy);
  return {c.x + dx * t, c.y + dy * t};
}

// Centre, start angle and signed sweep (negative is clockwise) of a radial fill.
void RadialFill(const Image& image, const Rect& r, Point& center, float& start, float& sweep) {
  // The remainder of a negative number is negative in C++, so 4 is added and the remainder taken
  // again: -1 becomes 3. The tables below are therefore indexed from 0 to 3.
  const int origin = ((image.fillOrigin % 4) + 4) % 4;
  const bool cw = image.fillClockwise;
  const float f = image.FillAmount();
  if (image.fillMethod == FillMethod::Radial360) {
    static constexpr float kStart[4] = {-90, 0, 90, 180};  // bottom, right, top, left
    center = {r.x + r.width * 0.5f, r.y + r.height * 0.5f};
    start = kStart[origin];
    // Clockwise from the top with a quarter filled, start is 90 and sweep is -90, which covers the
    // upper right quarter.
    sweep = (cw ? -360.0f : 360.0f) * f;
    return;
  }
  if (image.fillMethod == FillMethod::Radial180) {
    // The sweep turns about the middle of the origin edge: bottom, left, top, right.
    static constexpr float kInward[4] = {90, 0, -90, 180};
    static constexpr Point kAt[4] = {{0.5f, 0}, {0, 0.5f}, {0.5f, 1}, {1, 0.5f}};
    center = {r.x + r.width * kAt[origin].x, r.y + r.height * kAt[origin].y};
    // The inward angle points from the edge into the rectangle, and a quarter turn to one side
    // lays the start along that edge. From the bottom, clockwise, the sweep goes from 180 through
    // 90 to 0 when full.
    start = kInward[origin] + (cw ? 90.0f : -90.0f);
    sweep = (cw ? -180.0f : 180.0f) * f;
    return;
  }
  // Radial90 turns about a corner: bottom-left, top-left, top-right, bottom-right.
  static constexpr float kInward[4] = {45, -45, -135, 135};
  static constexpr Point kAt[4] = {{0, 0}, {0, 1}, {1, 1}, {1, 0}};
  center = {r.x + r.width * kAt[origin].x, r.y + r.height * kAt[origin].y};
  // Here the inward angle is the corner's diagonal, so 45 degrees to one side lies along an edge.
  // From the bottom left, clockwise, a full sweep goes from 90 to 0.
  start = kInward[origin] + (cw ? 45.0f : -45.0f);
  sweep = (cw ? -90.0f : 90.0f) * f;
}

// The outline of the swept part of the rectangle, as seen from `c`: the start exit, the
// corners inside the sweep in sweep order, the end exit.
std::vector<Point> SweptOutline(const Rect& r, Point c, float start, float sweep) {
  // Each corner is kept with its angular distance from the start, which is the sorting key.
  std::vector<std::pair<float, Point>> corners;
  for (const Point p : {Point{r.x, r.y}, Point{r.x + r.width, r.y},
                        Point{r.x + r.width, r.y + r.height}, Point{r.x, r.y + r.height}}) {
    // In a Radial90 fill the centre is itself a corner, and that corner has no direction from the
    // centre.
    if (Hypot(p.x - c.x, p.y - c.y) < 1e-4f) continue;
    const float angle = Atan2(p.y - c.y, p.x - c.x) * kRad2Deg;
    // Measures degrees from the start in the direction of the sweep, wrapped into 0 to 360. With
    // start 90 and sweep -180, a corner at 45 degrees gives 45 and is kept; one at 135 gives -45,
    // wraps to 315 and falls outside.
    float rel = std::fmod((sweep < 0 ? start - angle : angle - start), 360.0f);
    if (rel < 0) rel += 360.0f;
    // Corners within a thousandth of a degree of either end are left out because the two ray exits
    // already supply those points, and a repeat would add an empty triangle.
    if (rel > 1e-3f && rel < std::fabs(sweep) - 1e-3f) corners.emplace_back(rel, p);
  }
  std::sort(corners.begin(), corners.end(),
            [](const auto& a, const auto& b) { return a.first < b.first; });
  std::vector<Point> outline{RayExit(r, c, start)};
  for (const auto& [rel, p] : corners) outline.push_back(p);
  outline.push_back(RayExit(r, c, start + sweep));
  return outline;
}

TextAlign HorizontalOf(TextAlignment a) {
  switch (a) {
    case TextAlignment::UpperLeft:
    case TextAlignment::MiddleLeft:
    case TextAlignment::LowerLeft:
      return TextAlign::Left;
    case TextAlignment::UpperRight:
    case TextAlignment::MiddleRight:
    case TextAlignment::LowerRight:
      return TextAlign::Right;
    default:
      return TextAlign::Center;
  }
}

// 0 top, 1 middle, 2 bottom.
int VerticalOf(TextAlignment a) {
  // Holds only while the enumerators stay in rows of three, upper row first: a value of 4 gives 1.
  return static_cast<int>(a) / 3;
}

}  // namespace

// The tag that picks the Han forms of the game's language; empty lets the text decide.
std::string CanvasBuilder::LanguageTagFor(const std::string& language) {
  if (language == "Japanese") return "ja";
  if (language == "Korean") return "ko";
  if (language == "ChineseTraditional") return "zh-Hant";
  if (language == "ChineseSimplified" || language == "Chinese") return "zh-Hans";
  return "";
}

namespace {}  // namespace

void CanvasBuilder::Build(const World& world, RenderFrame& out) {
  // Advanced before drawing: LayoutOf stamps each layout it uses with this number, and the
  // clean-up at the end keeps just those stamped with it.
  ++frame_;
  // Read once per build, so all labels of a frame agree; a change of language makes LayoutOf lay
  // cached labels out again.
  language_ = LanguageTagFor(SystemLanguage());
  const UiSystem* ui = world.GetSystem<UiSystem>();
  if (ui) {
    for (const Canvas* canvas : ui->RootCanvasesInOrder())
      if (canvas->IsActiveAndEnabled()) DrawTree(*canvas->gameObject(), out);
  }
  // Forget the layouts of labels that were not drawn this frame.
  for (auto it = layouts_.begin(); it != layouts_.end();)
    it = it->second.frame == frame_ ? std::next(it) : layouts_.erase(it);
}

// The outermost disabled button greys everything below it; its tint holds for the whole subtree.
void CanvasBuilder::DrawTree(const GameObject& o, RenderFrame& out) {
  if (!o.ActiveInHierarchy()) return;
  // A disabled nested canvas hides its whole subtree, while another disabled component, skipped in
  // the loop below, hides only itself.
  if (const Canvas* nested = o.GetComponent<Canvas>(); nested && !nested->Enabled()) return;
  // Saved here and put back at the end, so that a disabled button does not grey its siblings.
  const Color* tintAbove = disabledTint_;
  // Looked up only when no tint is in force, which is what lets the outermost disabled button win.
  // The pointer refers to the button's own colour, so the button must outlive the walk of its
  // subtree.
  if (!disabledTint_)
    if (const Button* button = o.GetComponent<Button>(); button && !button->interactable)
      disabledTint_ = &button->disabledColor;
  // An object's own components are emitted before its children, so the children come later in the
  // vertex list.
  for (const auto& c : o.Components()) {
    if (!c->Enabled()) continue;
    if (const auto* image = c->As<Image>()) {
      const Material* m = image->material;
      // -1 stands for no blur. A negative "_Size" is raised to 0, which still counts as a blurred
      // image and gets its own batch.
      blurImage_ = m && m->shader == "ui/blur" ? std::max(0.0f, m->GetFloat("_Size")) : -1.0f;
      newImage_ = blurImage_ >= 0;  // each blurred image sees the ones before it
      DrawImage(o, *image, out);
      blurImage_ = -1;
    } else if (const auto* text = c->As<Text>())
      DrawText(o, *text, out);
  }
  for (const GameObject* child : o.Children()) DrawTree(*child, out);
  disabledTint_ = tintAbove;
}

Color CanvasBuilder::Shown(const Color& c) const {
  if (!disabledTint_) return c;
  // The weights add up to 1, so white stays at 1 before tinting. Pure red under a tint of 0.5 in
  // each channel becomes 0.1495 in red, green and blue, with its alpha halved.
  const float grey = 0.299f * c.r + 0.587f * c.g + 0.114f * c.b;
  const Color& t = *disabledTint_;
  return {grey * t.r, grey * t.g, grey * t.b, c.a * t.a};
}

void CanvasBuilder::Triangle(const UiVertex& a, const UiVertex& b, const UiVertex& c, int page,
                             RenderFrame& out) {
  // A negative page marks an image triangle. Images never split a batch over pages, and a batch
  // without glyphs takes the page of the first glyph it meets. An image, glyphs of page 0, another
  // image and more page 0 glyphs share one batch when none is blurred; a glyph of page 1 then
  // opens a second.
  const bool glyph = page >= 0;
  if (out.uiBatches.empty() || out.uiBatches.back().blur != blurImage_ ||
      (blurImage_ >= 0 && newImage_) ||
      (glyph && batchHasGlyphs_ && out.uiBatches.back().glyphPage != page)) {
    UiBatch batch;
    batch.firstVertex = static_cast<uint32_t>(out.uiVertices.size());
    batch.blur = blurImage_;
    out.uiBatches.push_back(batch);
    // Until a glyph arrives the batch's page is not binding, so the page test above must not look
    // at it.
    batchHasGlyphs_ = false;
  }
  // Cleared after the first triangle, so the rest of the same blurred image joins its batch
  // instead of opening one per triangle.
  newImage_ = false;
  UiBatch& batch = out.uiBatches.back();
  // The bounds are kept as least x, least y, greatest x, greatest y.
  for (const UiVertex* v : {&a, &b, &c}) {
    batch.bounds[0] = std::min(batch.bounds[0], v->position[0]);
    batch.bounds[1] = std::min(batch.bounds[1], v->position[1]);
    batch.bounds[2] = std::max(batch.bounds[2], v->position[0]);
    batch.bounds[3] = std::max(batch.bounds[3], v->position[1]);
  }
  if (glyph) {
    batch.glyphPage = page;
    batchHasGlyphs_ = true;
  }
  // The vertices are copied so that the glyph mark can be set from the page, whatever value the
  // caller gave.
  for (UiVertex v : {a, b, c}) {
    v.glyph = glyph ? 1.0f : 0.0f;
    out.uiVertices.push_back(v);
  }
  batch.vertexCount += 3;
  ++out.stats.uiTriangles;
}

void CanvasBuilder::DrawImage(const GameObject& o, const Image& image, RenderFrame& out) {
  const RectTransform* rt = o.GetComponent<RectTransform>();
  if (!rt || image.color.a <= 0) return;
  ElementSpace s{&o, rt->DrawnLocalRect(), atlas_.Find(image.sprite), Shown(image.color)};
  const Rect& r = s.rect;
  if (r.width <= 0 || r.height <= 0) return;
  auto quad = [&](Point a, Point b, Point ua, Point ub) {  // a: lower-left, b: upper-right
    // Corners are named by x then y, and the two triangles below share the diagonal from v00 to
    // v11.
    const UiVertex v00 = s.At(a, ua), v10 = s.At({b.x, a.y}, {ub.x, ua.y});
    const UiVertex v11 = s.At(b, ub), v01 = s.At({a.x, b.y}, {ua.x, ub.y});
    Triangle(v00, v10, v11, -1, out);
    Triangle(v00, v11, v01, -1, out);
  };
  const Point lo{r.x, r.y}, hi{r.x + r.width, r.y + r.height};
  const auto& region = s.region;
  const bool bordered =
      region.border[0] + region.border[1] + region.border[2] + region.border[3] > 0;

  // A sliced image whose region has no border falls through to the plain stretched quad further
  // down.
  if (image.type == ImageType::Sliced && bordered) {
    // Border sizes in canvas units, shrunk together when the rectangle is too small for them.
    float L = static_cast<float>(region.border[0]), B = static_cast<float>(region.border[1]);
    float R = static_cast<float>(region.border[2]), T = static_cast<float>(region.border[3]);
    // Opposite borders shrink by one factor and keep their proportion. With borders of 30 and 30
    // in a width of 40 the factor is 2/3, so each becomes 20 and the middle column has no width.
    const float kx = L + R > r.width ? r.width / (L + R) : 1.0f,
                ky = B + T > r.height ? r.height / (B + T) : 1.0f;
    L *= kx, R *= kx, B *= ky, T *= ky;
    // Atlas units per region pixel. The atlas cuts below use the full border sizes, not the shrunk
    // ones, so a small rectangle squeezes the whole border picture and does not crop it.
    const float du = (region.u1 - region.u0) / static_cast<float>(region.width);
    const float dv = (region.v1 - region.v0) / static_cast<float>(region.height);
    const float xs[4] = {lo.x, lo.x + L, hi.x - R, hi.x};
    const float ys[4] = {lo.y, lo.y + B, hi.y - T, hi.y};
    const float us[4] = {region.u0, region.u0 + region.border[0] * du,
                         region.u1 - region.border[2] * du, region.u1};
    // Listed from v1 down to v0 to match the rows of `ys`, which go from the bottom up.
    const float vs[4] = {region.v1, region.v1 - region.border[1] * dv,
                         region.v0 + region.border[3] * dv, region.v0};
    // The size test drops cells that have collapsed, such as the middle ones when the borders take
    // up the whole rectangle.
    for (int j = 0; j < 3; ++j)
      for (int i = 0; i < 3; ++i)
        if (xs[i + 1] > xs[i] && ys[j + 1] > ys[j])
          quad({xs[i], ys[j]}, {xs[i + 1], ys[j + 1]}, {us[i], vs[j]}, {us[i + 1], vs[j + 1]});
    return;
  }
  if (image.type != ImageType::Filled) {
    quad(lo, hi, s.Uv(lo), s.Uv(hi));
    return;
  }
  const float f = image.FillAmount();
  if (f <= 0) return;
  if (image.fillMethod == FillMethod::Horizontal || image.fillMethod == FillMethod::Vertical) {
    Point a = lo, b = hi;
    // Any origin other than 1 fills from the left or the bottom.
    const bool fromEnd = image.fillOrigin == 1;  // right, or top
    if (image.fillMethod == FillMethod::Horizontal) {
      if (fromEnd)
        a.x = hi.x - r.width * f;
      else
        b.x = lo.x + r.width * f;
    } else {
      if (fromEnd)
        a.y = hi.y - r.height * f;
      else
        b.y = lo.y + r.height * f;
    }
    // The atlas points are those of the cut corners within the whole rectangle, so the fill
    // uncovers the picture without squeezing it: at 0.25 of a 200-wide image, the first 50 units
    // show the first quarter.
    quad(a, b, s.Uv(a), s.Uv(b));
    return;
  }
  Point center;
  float start = 0, sweep = 0;
  RadialFill(image, r, center, start, sweep);
  const std::vector<Point> outline = SweptOutline(r, center, start, sweep);
  // The outline is drawn as a fan about the centre, one triangle for each pair of neighbouring
  // points. A clockwise quarter from the top of a square has the points top middle, top right
  // corner and right middle, hence two triangles.
  const UiVertex c = s.At(center);
  for (size_t i = 0; i + 1 < outline.size(); ++i)
    Triangle(c, s.At(outline[i]), s.At(outline[i + 1]), -1, out);
}

const TextLayout& CanvasBuilder::LayoutOf(const Text& text, float sizePx, float wrap) {
  CachedLayout& cached = layouts_[&text];
  const std::string font = text.font ? text.font->file : std::string();
  const int align = static_cast<int>(text.alignment);
  // Every value that goes into the style, and the text itself, is compared here. A new style input
  // must be added to this test and stored below, or labels would keep a stale layout. Colour is
  // not part of it, so recolouring a label costs no new layout.
  if (cached.frame == 0 || cached.text != text.text || cached.font != font ||
      cached.sizePx != sizePx || cached.wrap != wrap || cached.align != align ||
      cached.language != language_) {
    TextStyle style;
    style.sizePx = sizePx;
    style.font = font;
    style.language = language_;
    style.align = HorizontalOf(text.alignment);
    style.wrapWidth = wrap;
    cached.layout = typesetter_->Layout(text.text, style);
    cached.text = text.text;
    cached.font = font;
    cached.sizePx = sizePx;
    cached.wrap = wrap;
    cached.align = align;
    cached.language = language_;
  }
  // Stamped on a cache hit too, otherwise Build would discard the layout at the end of the frame.
  cached.frame = frame_;
  return cached.layout;
}

void CanvasBuilder::DrawText(const GameObject& o, const Text& text, RenderFrame& out) {
  const RectTransform* rt = o.GetComponent<RectTransform>();
  if (!rt || !typesetter_ || text.text.empty() || text.color.a <= 0 || text.fontSize <= 0) return;
  const Rect box = rt->ScreenRect();
  // The font is laid out at its final pixel size: size 20 at scale 1.5 becomes 30 pixels. The
  // absolute value keeps that size positive for a mirrored label.
  const float scale = std::fabs(o.LossyScale().y);
  if (box.width <= 0 || scale <= 0) return;
  const TextLayout& layout = LayoutOf(text, static_cast<float>(text.fontSize) * scale, box.width);
  // Layout pixels run down from the top-left of the text's box; the box sits in the rectangle by
  // the vertical alignment.
  const int vertical = VerticalOf(text.alignment);
  // This is the y of the layout's upper edge, with screen y growing upwards. For a box at y 100
  // with height 60 and a layout 20 high, it is 160 for upper, 140 for middle and 120 for lower.
  const float top = vertical == 0 ? box.y + box.height
                                  : (vertical == 1 ? box.y + (box.height + layout.height) * 0.5f
                                                   : box.y + layout.height);
  const float left = box.x;
  const Color c = Shown(text.color);
  for (const LayoutGlyph& g : layout.glyphs) {
    // Glyphs without ink add no triangles; their advance is already in the positions of the
    // others.
    if (!g.HasInk()) continue;
    // Only one edge is rounded and the other follows from the glyph's own size. Rounding both
    // could make the quad a pixel wider or narrower than its picture in the atlas.
    const float x0 = std::round(left + g.x0), x1 = x0 + (g.x1 - g.x0);
    // Layout y grows downwards, so it is subtracted, and g.y0 gives the upper edge y1.
    const float y1 = std::round(top - g.y0), y0 = y1 - (g.y1 - g.y0);
    // The lower corners take g.v1 and the upper ones g.v0, following the same flip.
    const UiVertex a{{x0, y0}, {g.u0, g.v1}, {c.r, c.g, c.b, c.a}, 1};
    const UiVertex b{{x1, y0}, {g.u1, g.v1}, {c.r, c.g, c.b, c.a}, 1};
    const UiVertex d{{x1, y1}, {g.u1, g.v0}, {c.r, c.g, c.b, c.a}, 1};
    const UiVertex e{{x0, y1}, {g.u0, g.v0}, {c.r, c.g, c.b, c.a}, 1};
    Triangle(a, b, d, g.page, out);
    Triangle(a, d, e, g.page, out);
  }
}

}  // namespace platform::gl
