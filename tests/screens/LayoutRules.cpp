// Checking a dumped screen against the layout rules (LayoutRules.h).
#include "screens/LayoutRules.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <sstream>
#include <tuple>

#include "platform/core/World.h"
#include "platform/text/Typesetter.h"
#include "platform/ui/PointerEvents.h"

namespace barrage::test {
namespace {

using Json = nlohmann::json;

constexpr float kTolerance = 1;  // pixels a rectangle may reach past another
// Share of its light at or below which a label counts as hidden. CheckLabel then skips it, and
// CheckSeeThrough accepts the card that hides it.
constexpr float kReadable = 0.2f;
// Most light a control may keep at its centre when a dialog takes its presses without covering it
// whole.
constexpr float kDimmed = 0.6f;
// Serves two rules: the alpha from which an image counts as covering a control, and the light a
// panel must exceed to count as showing.
constexpr float kOpaque = 0.5f;
// Least alpha at which an image counts as a panel whose edge a control may not straddle.
constexpr float kPanel = 0.15f;

// A rectangle in screen pixels, with x and y at its lower left corner and y growing upwards.
struct Box {
  float x = 0, y = 0, w = 0, h = 0;
  float Right() const { return x + w; }
  float Top() const { return y + h; }
  // The right and top edges are left out, so of two boxes side by side only one contains a point
  // on their shared edge: x = 0, w = 10 contains 9.9 but not 10.
  bool Contains(float px, float py) const {
    return px >= x && py >= y && px < Right() && py < Top();
  }
  bool Holds(const Box& b) const {
    return b.x >= x - kTolerance && b.y >= y - kTolerance && b.Right() <= Right() + kTolerance &&
           b.Top() <= Top() + kTolerance;
  }
  // Boxes that do not meet give sides clamped to 0. Without the clamp, boxes apart in both
  // directions would have two negative sides and so a positive area. Check Area() before using the
  // centre of the result.
  Box Meet(const Box& b) const {
    const float l = std::max(x, b.x), r = std::min(Right(), b.Right());
    const float d = std::max(y, b.y), u = std::min(Top(), b.Top());
    return {l, d, std::max(0.0f, r - l), std::max(0.0f, u - d)};
  }
  float Area() const { return w * h; }
  float CentreX() const { return x + w * 0.5f; }
  float CentreY() const { return y + h * 0.5f; }
};

// What the rules need of one dumped screen element.
struct Element {
  std::string path;
  // Index into the screen's element list, or -1 when the dump holds no parent with a screen
  // rectangle.
  int parent = -1;
  Box rect;
  bool visible = false;
  std::tuple<int, int, int> drawKey;  // the canvas's sorting order, the canvas, the dump order
  float scaleY = 1;
  bool image = false, imageTakes = false;
  float imageAlpha = 0;
  bool text = false, textTakes = false;
  std::string label, font;
  int fontSize = 0;
  float textAlpha = 0;
  std::string alignment;
  bool control = false;
  bool canvas = false;
  int sortingOrder = 0;

  // Tells whether the element itself puts something on the screen; its children are not looked at.
  bool Drawn() const {
    return visible && ((image && imageAlpha > 0) || (text && !label.empty() && textAlpha > 0));
  }
  // Alpha plays no part here: a fully transparent image still catches a press, which is how a
  // touch area can work without drawing.
  bool TakesPresses() const { return visible && (imageTakes || textTakes); }
};

// A missing or malformed colour counts as opaque white, alpha 1. value() returns a copy, which the
// const reference keeps alive to the end of the function.
float Alpha(const Json& fields) {
  const Json& c = fields.value("color", Json::array({1, 1, 1, 1}));
  return c.is_array() && c.size() == 4 ? c[3].get<float>() : 1.0f;
}

Box BoxOf(const Json& r) {
  return {r[0].get<float>(), r[1].get<float>(), r[2].get<float>(), r[3].get<float>()};
}

class Screen {
 public:
  // Keeps a reference to the rules, which must outlive this object. All of the dump that the
  // checks need is copied into the element list here.
  Screen(const Json& dump, const LayoutRules& rules) : rules_(rules) {
    const Json& size = dump.at("screen");
    width_ = size[0].get<float>();
    height_ = size[1].get<float>();
    safe_ = BoxOf(dump.at("safeArea"));
    Read(dump.at("objects"));
  }

  // Adds to the stored list without clearing it, so call it once for each Screen. Hidden controls
  // and those without area are skipped.
  std::vector<std::string> Faults() {
    for (size_t i = 0; i < e_.size(); ++i) {
      if (e_[i].control && e_[i].visible && e_[i].rect.Area() > 0)
        CheckControl(static_cast<int>(i));
      if (e_[i].text && e_[i].Drawn()) CheckLabel(static_cast<int>(i));
    }
    return faults_;
  }

 private:
  // Works in two passes, because the drawing order needs the canvases of all ancestors to have
  // been read. A parent must come before its children in the dump to be found by path, so a
  // parent's index is always lower than its child's.
  void Read(const Json& objects) {
    std::map<std::string, int> byPath;
    for (const Json& o : objects) {
      if (!o.contains("screenRect")) continue;
      Element el;
      el.path = o.at("path").get<std::string>();
      const size_t slash = el.path.rfind('/');
      if (slash != std::string::npos) {
        const auto it = byPath.find(el.path.substr(0, slash));
        if (it != byPath.end()) el.parent = it->second;
      }
      el.rect = BoxOf(o.at("screenRect"));
      el.visible = o.at("visible").get<bool>();
      el.scaleY = std::fabs(o.at("scale")[1].get<float>());
      for (const Json& c : o.at("components")) ReadComponent(c, el);
      // The size before push_back is the index this element is about to get. When paths repeat,
      // the later element replaces the earlier one, and children that follow attach to the nearest
      // one before them.
      byPath[el.path] = static_cast<int>(e_.size());
      e_.push_back(std::move(el));
    }
    for (size_t i = 0; i < e_.size(); ++i) {
      int top = -1;
      // The walk goes on to the root, so the outermost canvas wins and a nested canvas's own
      // sorting order has no effect. Element 12 under canvas 9 of order 10 gets (10, 9, 12) and
      // lies above element 20 under canvas 15 of order 0, (0, 15, 20).
      for (int p = static_cast<int>(i); p >= 0; p = e_[p].parent)
        if (e_[p].canvas) top = p;
      e_[i].drawKey = {top >= 0 ? e_[top].sortingOrder : 0, top, static_cast<int>(i)};
    }
  }

  // Disabled images and texts are left out, as they neither draw nor take presses. Fields absent
  // from the dump fall back to the defaults given here. One element can be image, text and control
  // at once.
  void ReadComponent(const Json& c, Element& el) const {
    const std::string type = c.at("type").get<std::string>();
    const bool enabled = c.at("enabled").get<bool>();
    const Json& f = c.at("fields");
    if (type == "Image" && enabled) {
      el.image = true;
      el.imageAlpha = Alpha(f);
      el.imageTakes = f.value("raycastTarget", true);
    } else if (type == "Text" && enabled) {
      el.text = true;
      el.label = f.value("text", "");
      el.fontSize = f.value("fontSize", 14);
      el.textAlpha = Alpha(f);
      el.textTakes = f.value("raycastTarget", true);
      el.alignment = f.value("alignment", "UpperLeft");
      if (f.contains("font") && f["font"].is_string()) el.font = f["font"].get<std::string>();
    } else if (type == "Canvas") {
      el.canvas = true;
      el.sortingOrder = f.value("sortingOrder", 0);
    }
    if (enabled && rules_.pointerClasses.count(type)) el.control = true;
  }

  // An element counts as part of its own subtree.
  bool InSubtree(int i, int root) const {
    for (; i >= 0; i = e_[i].parent)
      if (i == root) return true;
    return false;
  }
  // Keys compare from left to right and end in the element's own index, so no two elements tie.
  bool Above(int a, int b) const { return e_[a].drawKey > e_[b].drawKey; }

  // The element that takes a press at the point: the topmost shown graphic that takes presses.
  int TakerAt(float x, float y) const {
    int best = -1;
    for (size_t i = 0; i < e_.size(); ++i)
      if (e_[i].TakesPresses() && e_[i].rect.Contains(x, y) &&
          (best < 0 || Above(static_cast<int>(i), best)))
        best = static_cast<int>(i);
    return best;
  }

  // The share of `of`'s light left at the point by the images drawn over it (its own subtree's
  // apart); `cardOver` tells whether one of them is a card (does not cover the whole screen).
  // With `below`, only the images drawn beneath that element count.
  float LightAt(int of, float x, float y, bool* cardOver = nullptr, int below = -1) const {
    // Each image lets through 1 minus its alpha and the shares multiply: alphas of 0.5 and 0.6
    // leave 0.5 * 0.4 = 0.2.
    float light = 1;
    for (size_t i = 0; i < e_.size(); ++i) {
      const Element& z = e_[i];
      const int k = static_cast<int>(i);
      if (!z.visible || !z.image || z.imageAlpha <= 0 || !Above(k, of) || InSubtree(k, of) ||
          (below >= 0 && !Above(below, k)) || !z.rect.Contains(x, y))
        continue;
      light *= 1 - std::clamp(z.imageAlpha, 0.0f, 1.0f);
      // The measure is the safe area, so a shade that stops at its borders is no card. The flag is
      // only ever raised, so the caller must start it at false.
      if (cardOver && !z.rect.Holds(safe_)) *cardOver = true;
    }
    return light;
  }

  // Starts at the element itself, since descendants have higher indices. One drawn descendant,
  // such as a label, is enough to make it an ordinary control.
  bool TouchArea(int i) const {
    for (size_t j = static_cast<size_t>(i); j < e_.size(); ++j)
      if (InSubtree(static_cast<int>(j), i) && e_[j].Drawn()) return false;
    return true;
  }

  // The press may land on a child, such as the label on a button, and still count as the control's
  // own.
  bool Live(int i) const {
    const Box& r = e_[i].rect;
    const int taker = TakerAt(r.CentreX(), r.CentreY());
    return taker >= 0 && InSubtree(taker, i);
  }

  void Fault(const std::string& rule, const std::string& text) {
    faults_.push_back(rule + ": " + text);
  }
  static std::string Rect(const Box& b) {
    std::ostringstream s;
    s << "[" << b.x << ", " << b.y << ", " << b.w << ", " << b.h << "]";
    return s.str();
  }

  void CheckControl(int i) {
    const Element& x = e_[i];
    const bool touch = TouchArea(i);
    // A control that cannot be pressed is judged only by how it looks beneath whatever takes its
    // presses. A touch area draws nothing, so it has nothing to dim.
    if (!Live(i)) {
      if (!touch) CheckBeneathDialog(i);
      return;
    }
    if (!safe_.Holds(x.rect))
      Fault("off screen", x.path + " " + Rect(x.rect) + " leaves " + Rect(safe_));
    for (size_t j = 0; j < e_.size(); ++j) {
      const int k = static_cast<int>(j);
      const Element& z = e_[j];
      // Contact of up to one square pixel is ignored, so neighbours that touch through rounding do
      // not count as overlapping. The control's own children are its parts and are skipped too.
      if (k == i || !z.visible || InSubtree(k, i) ||
          x.rect.Meet(z.rect).Area() <= kTolerance * kTolerance)
        continue;
      // Ancestors are included here, because a button must not hang over the edge of the panel it
      // belongs to. The panel has to be larger than the control, or a small decoration beneath it
      // would count.
      if (!touch && Above(i, k) && z.image && z.imageAlpha >= kPanel &&
          z.rect.Area() > x.rect.Area() && !z.rect.Holds(x.rect) && PanelShowsUnder(k, i))
        Fault("sticks out", x.path + " " + Rect(x.rect) + " straddles the edge of " + z.path + " " +
                                Rect(z.rect));
      if (InSubtree(i, k)) continue;  // the rest is about elements beside this one
      // k > i reports each pair once. A touch area may lie beneath the other control, whichever of
      // the two it is, but not on top of it.
      if (z.control && k > i && Live(k) && !(touch && Above(k, i)) &&
          !(TouchArea(k) && Above(i, k)))
        Fault("overlap", x.path + " " + Rect(x.rect) + " and " + z.path + " " + Rect(z.rect));
      // Runs for both orders of a pair, as only the lower control is the covered one.
      if (!touch && Above(k, i) && ((z.image && z.imageAlpha >= kOpaque) || z.TakesPresses()))
        Fault("covered", x.path + " lies under " + z.path);
    }
  }

  // Whether panel `p` shows (not dimmed to half) where it meets control `x`.
  bool PanelShowsUnder(int p, int x) const {
    const Box m = e_[p].rect.Meet(e_[x].rect);
    // Counts only images between the panel and the control, at the middle of where they meet. A
    // shade of alpha 0.6 over the panel leaves 0.4, so its edge no longer matters.
    return LightAt(p, m.CentreX(), m.CentreY(), nullptr, x) > kOpaque;
  }

  void CheckBeneathDialog(int i) {
    const Element& x = e_[i];
    const int taker = TakerAt(x.rect.CentreX(), x.rect.CentreY());
    // Nothing takes a press at the centre, so there is no dialog to judge against.
    if (taker < 0) return;
    // Either way out is enough: a taker that holds the whole control, or enough dimming at its
    // centre. A shade of alpha 0.5 leaves 0.5 and passes; one of 0.3 leaves 0.7 and is a fault.
    if (e_[taker].rect.Holds(x.rect) || LightAt(i, x.rect.CentreX(), x.rect.CentreY()) <= kDimmed)
      return;
    Fault("not dimmed",
          x.path + " shows undimmed beneath " + e_[taker].path + ", which covers part of it");
  }

  void CheckLabel(int i) {
    const Element& t = e_[i];
    // Only the part on the screen is judged, so a label wholly outside is skipped and the light is
    // sampled where the label can be seen.
    const Box on = t.rect.Meet({0, 0, width_, height_});
    if (on.Area() <= 0) return;
    if (LightAt(i, on.CentreX(), on.CentreY()) <= kReadable) return;
    // The dumped scale turns the font size into screen pixels: size 20 at scale 0.6 is 12, under
    // the default minimum of 14. Screens lower than minTextScreenHeight are exempt.
    const float pixels = static_cast<float>(t.fontSize) * t.scaleY;
    if (height_ >= static_cast<float>(rules_.minTextScreenHeight) && pixels < rules_.minTextPixels)
      Fault("small text", t.path + " '" + t.label + "' is " + std::to_string(pixels) + " px high");
    CheckSeeThrough(i, on);
    if (rules_.typesetter) CheckFit(i, pixels);
  }

  // Samples the label where each image drawn over it meets it.
  void CheckSeeThrough(int i, const Box& on) {
    // A card may cover one end of a label and miss its centre, so the light is sampled in the
    // middle of each overlap. A card of alpha 0.7 leaves 30% and is reported; one of 0.85 leaves
    // 15% and passes. The first fault ends the search.
    for (size_t j = 0; j < e_.size(); ++j) {
      const Element& z = e_[j];
      if (!z.visible || !z.image || z.imageAlpha <= 0 || !Above(static_cast<int>(j), i)) continue;
      const Box m = on.Meet(z.rect);
      if (m.Area() <= 0) continue;
      bool card = false;
      const float light = LightAt(i, m.CentreX(), m.CentreY(), &card);
      if (card && light > kReadable) {
        std::ostringstream s;
        s << e_[i].path << " '" << e_[i].label << "' shows through " << z.path << " at "
          << light * 100 << "%";
        Fault("see-through", s.str());
        return;
      }
    }
  }

  void CheckFit(int i, float pixels) {
    const Element& t = e_[i];
    platform::TextStyle style;
    style.sizePx = pixels;
    // Calling an empty std::function throws, so without a lookup the default face is used.
    style.font = rules_.fontFile ? rules_.fontFile(t.font) : std::string();
    // Wrapping at the box width means that long text normally shows up as too many lines; the
    // width test below catches a line that stays wider than the box.
    style.wrapWidth = t.rect.w;
    const platform::TextLayout layout = rules_.typesetter->Layout(t.label, style);
    float widest = 0;
    for (const platform::LayoutLine& line : layout.lines) widest = std::max(widest, line.width);
    std::ostringstream s;
    s << t.path << " '" << t.label << "' at " << pixels << " px: ";
    // A single line taller than its box is accepted; height counts only once the text has wrapped.
    if (layout.lines.size() > 1 && layout.height > t.rect.h + kTolerance) {
      s << layout.lines.size() << " lines, " << layout.height << " px in a box " << t.rect.h
        << " high";
      Fault("overflow", s.str());
    } else if (widest > t.rect.w + kTolerance) {
      s << widest << " px wide in a box " << t.rect.w << " wide";
      Fault("overflow", s.str());
    }
  }

  const LayoutRules& rules_;
  float width_ = 0, height_ = 0;
  Box safe_;
  std::vector<Element> e_;
  std::vector<std::string> faults_;
};

// A leading "//" matches the end of a path at a name boundary: "//PauseMenu" matches "PauseMenu"
// and "Canvas/PauseMenu" but not "Canvas/MyPauseMenu". Other paths must match exactly.
bool PathMatches(const std::string& path, const std::string& wanted) {
  if (wanted.rfind("//", 0) != 0) return path == wanted;
  const std::string tail = wanted.substr(2);
  return path == tail || (path.size() > tail.size() &&
                          path.compare(path.size() - tail.size(), tail.size(), tail) == 0 &&
                          path[path.size() - tail.size() - 1] == '/');
}

}  // namespace

std::set<std::string> PointerClasses(const platform::World& world) {
  std::set<std::string> names;
  // Walks the tree with its own stack and does not test whether objects are active, so the classes
  // on hidden ones are found as well.
  std::vector<const platform::GameObject*> stack(world.Roots().begin(), world.Roots().end());
  while (!stack.empty()) {
    const platform::GameObject* o = stack.back();
    stack.pop_back();
    for (const auto& c : o->Components())
      if (c->As<platform::PointerDownHandler>() || c->As<platform::PointerUpHandler>() ||
          c->As<platform::PointerClickHandler>() || c->As<platform::DragHandler>())
        names.insert(c->ClassName());
    for (const platform::GameObject* child : o->Children()) stack.push_back(child);
  }
  return names;
}

std::vector<std::string> LayoutFaults(const Json& dump, const LayoutRules& rules) {
  return Screen(dump, rules).Faults();
}

float RowOffCentre(const Json& dump, const std::vector<std::string>& paths,
                   const std::string& centreOf) {
  // lo and hi start crossed over, so lo > hi afterwards means that no element of the row was
  // shown.
  float lo = 1e30f, hi = -1e30f, centre = NAN;
  for (const Json& o : dump.at("objects")) {
    if (!o.contains("screenRect")) continue;
    const std::string path = o.at("path").get<std::string>();
    const Box r = BoxOf(o.at("screenRect"));
    // Read before the visibility test, so the element to centre on may itself be hidden.
    if (PathMatches(path, centreOf)) centre = r.CentreX();
    if (!o.at("visible").get<bool>()) continue;
    for (const std::string& p : paths)
      if (PathMatches(path, p)) {
        lo = std::min(lo, r.x);
        hi = std::max(hi, r.Right());
      }
  }
  if (lo > hi || std::isnan(centre)) return NAN;
  // Uses the outer edges of the whole row: shown elements from 100 to 200 and from 300 to 400 have
  // their middle at 250, which is 10 off a centre of 260.
  return std::fabs((lo + hi) * 0.5f - centre);
}

}  // namespace barrage::test
