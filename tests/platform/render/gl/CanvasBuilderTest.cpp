// The screen canvas as triangles: where images and labels land in pixels, how much of an image
// a fill amount draws and from which side, sliced borders, batching and drawing order.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <memory>

#include "platform/render/gl/CanvasBuilder.h"
#include "platform/services/AppServices.h"
#include "platform/text/FontSet.h"
#include "platform/text/GlyphAtlas.h"
#include "platform/text/Typesetter.h"
#include "platform/ui/Button.h"
#include "platform/ui/UiTestSupport.h"

namespace platform::gl {
namespace {

using uitest::ElementSpec;
using uitest::MakeCanvas;
using uitest::MakeElement;

// Sums are kept in double so that adding many float triangles does not eat into the tolerances the
// tests use. With no triangles the centroid stays at 0, 0, which is no real position, so callers
// look at the area first.
struct Area {
  double area = 0;
  double cx = 0, cy = 0;  // centroid
};

// Total area and centroid of the frame's canvas triangles.
Area AreaOf(const RenderFrame& f) {
  Area a;
  // The canvas vertices are a plain triangle list, three per triangle with no indices. Writing the
  // bound as i + 2 < size keeps it right for an empty frame, where size - 2 would wrap around.
  for (size_t i = 0; i + 2 < f.uiVertices.size(); i += 3) {
    const float* p = f.uiVertices[i].position;
    const float* q = f.uiVertices[i + 1].position;
    const float* r = f.uiVertices[i + 2].position;
    // Half the cross product of two edges. The absolute value makes the winding irrelevant, and
    // overlapping triangles are counted twice, so an area that matches a rectangle inside the
    // right bounds also shows that nothing overlaps.
    const double t = std::fabs((q[0] - p[0]) * (r[1] - p[1]) - (r[0] - p[0]) * (q[1] - p[1])) * 0.5;
    a.area += t;
    // A triangle's centroid is the mean of its corners; weighting it by the triangle's area makes
    // the sum, once divided by the total below, the centroid of the whole shape.
    a.cx += t * (p[0] + q[0] + r[0]) / 3;
    a.cy += t * (p[1] + q[1] + r[1]) / 3;
  }
  // Skipped for an empty or degenerate frame, where the division would give NaN.
  if (a.area > 0) a.cx /= a.area, a.cy /= a.area;
  return a;
}

// Gives the screen and the canvas the same 800 by 400 size, so the numbers a test writes for an
// element are also its pixels. Tests place elements with MakeImage, call Build, then read the
// vertices, batches and stats out of frame.
class CanvasBuilderTest : public ::testing::Test {
 protected:
  World world;
  CanvasBuilder builder;
  RenderFrame frame;
  GameObject* canvas = nullptr;

  void SetUp() override {
    world.SetScreenSize(800, 400);
    canvas = MakeCanvas(world, "Canvas", {800, 400});
  }

  // An image of `size` whose lower-left corner is at `corner` in screen pixels.
  Image* MakeImage(Vector2 corner, Vector2 size, const std::string& sprite = "",
                   GameObject* parent = nullptr) {
    // Anchors and pivot are all at the lower left, so the position is the element's lower-left
    // corner, measured from the parent's. With a parent given, corner is therefore relative to
    // that parent and not to the screen.
    GameObject* o =
        MakeElement(parent ? parent : canvas, "Image", {{0, 0}, {0, 0}, {0, 0}, size, corner});
    Image* image = o->AddComponent<Image>();
    image->sprite = sprite;
    return image;
  }

  // Layout has to come first, since the builder places elements by the rectangles it works out.
  // The frame is reused between builds, so it is reset here; tests that build twice then see only
  // the latest picture.
  void Build() {
    world.GetSystem<UiSystem>()->Layout();
    frame.Reset();
    builder.Build(world, frame);
  }
};

TEST_F(CanvasBuilderTest, ASimpleImageCoversExactlyItsRectangle) {
  Image* image = MakeImage({100, 50}, {200, 80});
  image->color = {0.2f, 0.4f, 0.6f, 0.8f};
  Build();
  ASSERT_EQ(frame.uiVertices.size(), 6u);
  // Starts inside out, so the first vertex replaces both ends.
  float lo[2] = {1e9f, 1e9f}, hi[2] = {-1e9f, -1e9f};
  for (const UiVertex& v : frame.uiVertices) {
    for (int k = 0; k < 2; ++k)
      lo[k] = std::min(lo[k], v.position[k]), hi[k] = std::max(hi[k], v.position[k]);
    EXPECT_FLOAT_EQ(v.color[2], 0.6f);
    EXPECT_FLOAT_EQ(v.color[3], 0.8f);
    // Zero marks a picture vertex; text vertices carry a value above zero, which the text tests
    // use to pick them out.
    EXPECT_EQ(v.glyph, 0.0f);
  }
  EXPECT_FLOAT_EQ(lo[0], 100);
  EXPECT_FLOAT_EQ(lo[1], 50);
  EXPECT_FLOAT_EQ(hi[0], 300);
  EXPECT_FLOAT_EQ(hi[1], 130);
  // The bounds alone would also fit two triangles that overlap and leave a corner bare. Together
  // with an area of 16000, two halves of 8000, they leave room for nothing but the full rectangle.
  EXPECT_NEAR(AreaOf(frame).area, 200 * 80, 1e-3);
  EXPECT_EQ(frame.stats.uiTriangles, 2);
}

// The 100 by 50 image doubles to 200 by 100, hence the area of 20000, and the quarter turn then
// makes it 100 wide and 200 high. Comparing vertices with ScreenRect ties the drawing to the
// rectangle the rest of the UI sees.
TEST_F(CanvasBuilderTest, ScaledAndTurnedElementsAreDrawnAsTheirTransformPlacesThem) {
  Image* image = MakeImage({400, 200}, {100, 50});
  GameObject* o = image->gameObject();
  o->SetLocalScale({2, 2, 1});
  o->SetLocalRotation(Quaternion::Euler(0, 0, 90));
  Build();
  EXPECT_NEAR(AreaOf(frame).area, 200 * 100, 1e-2);
  const Rect bounds = o->GetComponent<RectTransform>()->ScreenRect();
  for (const UiVertex& v : frame.uiVertices) {
    EXPECT_GE(v.position[0], bounds.x - 1e-3f);
    EXPECT_LE(v.position[0], bounds.x + bounds.width + 1e-3f);
    EXPECT_GE(v.position[1], bounds.y - 1e-3f);
    EXPECT_LE(v.position[1], bounds.y + bounds.height + 1e-3f);
  }
  EXPECT_NEAR(bounds.width, 100, 1e-3f);  // turned a quarter: the tall side is now across
}

// Checks the drawn share by area and the side it grows from by centroid, which needs no knowledge
// of how the builder cuts the shape into triangles.
TEST_F(CanvasBuilderTest, AFillAmountDrawsThatShareOfTheImageFromItsOrigin) {
  struct Case {
    const char* what;
    FillMethod method;
    int origin;
    bool clockwise;
    float amount;
    Vector2 size;
    double share;  // of the rectangle's area
    int side[2];   // where the drawn part's centroid lies against the centre: -1, 0, +1 per axis
  };
  // The radial cases use sizes and amounts where the share of the angle is also the share of the
  // area. For 180 about the bottom of a 200 by 100 image, a quarter is 45 degrees from the left: a
  // triangle of 100 by 100 / 2 = 5000, a quarter of 20000, with its centroid left of and below the
  // centre.
  const Case cases[] = {
      {"left half", FillMethod::Horizontal, 0, true, 0.5f, {200, 100}, 0.5, {-1, 0}},
      {"right third", FillMethod::Horizontal, 1, true, 1 / 3.0f, {200, 100}, 1 / 3.0, {1, 0}},
      {"bottom quarter", FillMethod::Vertical, 0, true, 0.25f, {200, 100}, 0.25, {0, -1}},
      {"top fifth", FillMethod::Vertical, 1, true, 0.2f, {200, 100}, 0.2, {0, 1}},
      {"360 from the bottom, clockwise",
       FillMethod::Radial360,
       0,
       true,
       0.25f,
       {100, 100},
       0.25,
       {-1, -1}},
      {"360 from the bottom, counter-clockwise",
       FillMethod::Radial360,
       0,
       false,
       0.25f,
       {100, 100},
       0.25,
       {1, -1}},
      {"360 from the top, clockwise",
       FillMethod::Radial360,
       2,
       true,
       0.5f,
       {100, 100},
       0.5,
       {1, 0}},
      {"360 an eighth", FillMethod::Radial360, 1, false, 0.125f, {100, 100}, 0.125, {1, 1}},
      {"360 full", FillMethod::Radial360, 3, true, 1, {100, 100}, 1, {0, 0}},
      {"180 about the bottom, a quarter",
       FillMethod::Radial180,
       0,
       true,
       0.25f,
       {200, 100},
       0.25,
       {-1, -1}},
      {"180 about the bottom, half",
       FillMethod::Radial180,
       0,
       true,
       0.5f,
       {200, 100},
       0.5,
       {-1, 0}},
      {"90 about the lower left, half",
       FillMethod::Radial90,
       0,
       true,
       0.5f,
       {100, 100},
       0.5,
       {-1, 1}},
      {"90 about the lower left, half ccw",
       FillMethod::Radial90,
       0,
       false,
       0.5f,
       {100, 100},
       0.5,
       {1, -1}},
      {"nothing", FillMethod::Radial360, 0, true, 0, {100, 100}, 0, {0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Clearing the scene takes the fixture's canvas with it, so a new one must be stored before
    // MakeImage uses it as the parent.
    world.ClearScene();
    canvas = MakeCanvas(world, "Canvas", {800, 400});
    Image* image = MakeImage({300, 100}, c.size);
    image->type = ImageType::Filled;
    image->fillMethod = c.method;
    image->fillOrigin = c.origin;
    image->fillClockwise = c.clockwise;
    image->SetFillAmount(c.amount);
    Build();
    const Area a = AreaOf(frame);
    const double full = static_cast<double>(c.size.x) * c.size.y;
    EXPECT_NEAR(a.area / full, c.share, 1e-4);
    // With nothing drawn there is no centroid; the 0, 0 left by AreaOf would read as lower left
    // and fail the side check.
    if (a.area == 0) continue;
    const double centre[2] = {300 + c.size.x / 2.0, 100 + c.size.y / 2.0};
    const double at[2] = {a.cx, a.cy};
    for (int k = 0; k < 2; ++k) {
      const double d = at[k] - centre[k];
      // Within half a pixel of the centre counts as centred. For the left half of the image at
      // 300, 100 the centroid is 350, 150 against a centre of 400, 150, which gives -1 and 0.
      const int side = std::fabs(d) < 0.5 ? 0 : (d < 0 ? -1 : 1);
      EXPECT_EQ(side, c.side[k]) << "axis " << k;
    }
  }
}

TEST_F(CanvasBuilderTest, ASlicedPanelKeepsItsCornersAtTheirSize) {
  Image* image = MakeImage({100, 100}, {300, 100}, "panel");
  image->type = ImageType::Sliced;
  Build();
  // A sliced image is a grid of three by three quads with six vertices each, 54 in all.
  ASSERT_EQ(frame.uiVertices.size(), 9u * 6);
  const UiAtlas::Region& r = builder.Atlas().Find("panel");
  // With a border of zero the corner checks below would compare nothing with nothing.
  ASSERT_GT(r.border[0], 0);
  // The lower-left corner quad: border pixels wide and high, the picture's corner in the atlas.
  const float* p0 = frame.uiVertices[0].position;
  // Vertices 0 and 2 are opposite corners of the quad, so their difference is its width and
  // height.
  const float* p2 = frame.uiVertices[2].position;
  EXPECT_FLOAT_EQ(p2[0] - p0[0], static_cast<float>(r.border[0]));
  EXPECT_FLOAT_EQ(p2[1] - p0[1], static_cast<float>(r.border[1]));
  EXPECT_FLOAT_EQ(frame.uiVertices[0].uv[0], r.u0);
  // The lower edge on screen takes v1, not v0: v runs down the picture while screen y runs up.
  EXPECT_FLOAT_EQ(frame.uiVertices[0].uv[1], r.v1);
  EXPECT_NEAR(AreaOf(frame).area, 300 * 100, 1e-2);
  // Too small for its borders: they shrink to fit and nothing overlaps.
  image->gameObject()->GetComponent<RectTransform>()->SetSizeDelta({30, 20});
  Build();
  // Quads that kept their full borders would overlap, and AreaOf would add up to more than 600.
  EXPECT_NEAR(AreaOf(frame).area, 30 * 20, 1e-2);
}

// Three elements are left out for three different reasons: inactive object, disabled component,
// zero alpha. The four that remain overlap at the screen corner, so only their order in the vertex
// list decides which is seen on top.
TEST_F(CanvasBuilderTest, HiddenOrClearElementsDrawNothingAndLaterOnesDrawOnTop) {
  MakeImage({0, 0}, {10, 10})->gameObject()->SetActive(false);
  MakeImage({0, 0}, {10, 10})->SetEnabled(false);
  MakeImage({0, 0}, {10, 10})->color = {1, 1, 1, 0};
  Image* parent = MakeImage({0, 0}, {50, 50});
  parent->color = Color::Red();
  MakeImage({0, 0}, {20, 20}, "", parent->gameObject())->color = {0, 1, 0, 1};
  GameObject* top = MakeCanvas(world, "Overlay", {800, 400});
  top->GetComponent<Canvas>()->sortingOrder = 5;
  MakeImage({0, 0}, {30, 30}, "", top)->color = {0, 0, 1, 1};
  // A canvas later in the scene but sorted below.
  GameObject* below = MakeCanvas(world, "Below", {800, 400});
  below->GetComponent<Canvas>()->sortingOrder = -1;
  MakeImage({0, 0}, {40, 40}, "", below)->color = {1, 1, 0, 1};
  Build();
  ASSERT_EQ(frame.uiVertices.size(), 4u * 6);
  // Back to front: the canvas sorted at -1, then the parent, its child over it, and the canvas
  // sorted at 5. An image has six vertices, so element e starts at vertex e * 6.
  const float expected[4][3] = {{1, 1, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
  for (int e = 0; e < 4; ++e)
    for (int k = 0; k < 3; ++k)
      EXPECT_EQ(frame.uiVertices[static_cast<size_t>(e) * 6].color[k], expected[e][k]) << e;
  // Plain images share one texture, so even a change of canvas does not start a new batch.
  EXPECT_EQ(frame.uiBatches.size(), 1u);
}

TEST_F(CanvasBuilderTest, AnUnknownPictureDrawsPlainAndKnownOnesShareOnePage) {
  MakeImage({0, 0}, {10, 10}, "circle");
  MakeImage({0, 0}, {10, 10}, "no such picture");
  MakeImage({0, 0}, {10, 10}, "ring");
  Build();
  const UiAtlas::Region& white = builder.Atlas().White();
  // Images come out in the order they were made, six vertices apart: 0 is the circle, 6 the
  // unknown picture, 12 the ring. An unknown name falls back to the white region, so the image
  // shows as a plain coloured rectangle.
  EXPECT_FLOAT_EQ(frame.uiVertices[6].uv[0], white.u0);
  EXPECT_NE(frame.uiVertices[0].uv[0], frame.uiVertices[12].uv[0]);
  EXPECT_EQ(frame.uiBatches.size(), 1u);
}

// Adds real fonts to the canvas fixture. The typesetter refers to the fonts and the glyph atlas,
// so it is declared after them: members are destroyed in reverse order and it goes first. The
// builder gets plain pointers, and ownership stays here.
class CanvasTextTest : public CanvasBuilderTest {
 protected:
  std::unique_ptr<FontSet> fonts;
  std::unique_ptr<GlyphAtlas> atlas;
  std::unique_ptr<Typesetter> typesetter;

  void SetUp() override {
    CanvasBuilderTest::SetUp();
    std::string error;
    fonts = FontSet::Load(BARRAGE_FONT_DIR, error);
    // A fatal failure in SetUp keeps the test body from running, and it stops here before the null
    // fonts are dereferenced below.
    ASSERT_TRUE(fonts) << error;
    atlas = std::make_unique<GlyphAtlas>();
    typesetter = std::make_unique<Typesetter>(*fonts, atlas.get());
    builder.SetTypesetter(typesetter.get(), atlas.get());
  }

  Text* MakeLabel(Vector2 corner, Vector2 size, const std::string& s, TextAlignment align,
                  int fontSize = 24) {
    GameObject* o = MakeElement(canvas, "Label", {{0, 0}, {0, 0}, {0, 0}, size, corner});
    Text* t = o->AddComponent<Text>();
    t->text = s;
    t->alignment = align;
    t->fontSize = fontSize;
    return t;
  }

  // The bounds of the glyph triangles.
  Rect Ink() const {
    // Only glyph vertices count, so images in the same frame do not widen the result. With no
    // glyphs the start values remain and the width comes out hugely negative, which the callers'
    // lower bounds on size catch.
    float lo[2] = {1e9f, 1e9f}, hi[2] = {-1e9f, -1e9f};
    for (const UiVertex& v : frame.uiVertices)
      if (v.glyph > 0)
        for (int k = 0; k < 2; ++k)
          lo[k] = std::min(lo[k], v.position[k]), hi[k] = std::max(hi[k], v.position[k]);
    return {lo[0], lo[1], hi[0] - lo[0], hi[1] - lo[1]};
  }
};

TEST_F(CanvasTextTest, ALabelsInkSitsInItsRectangleAsTheAlignmentSays) {
  struct Case {
    TextAlignment align;
    int horizontal;  // -1 against the left edge, 0 centred, +1 against the right edge
    int vertical;    // +1 against the top, 0 middle, -1 bottom
  };
  const Case cases[] = {
      {TextAlignment::UpperLeft, -1, 1},  {TextAlignment::MiddleCenter, 0, 0},
      {TextAlignment::LowerRight, 1, -1}, {TextAlignment::UpperRight, 1, 1},
      {TextAlignment::MiddleLeft, -1, 0}, {TextAlignment::LowerCenter, 0, -1},
  };
  // Much wider and taller than the text, so the alignments give clearly different gaps and the
  // text has no need to wrap.
  const Rect box{200, 100, 400, 120};
  for (const Case& c : cases) {
    SCOPED_TRACE(TextAlignmentName(c.align));
    world.ClearScene();
    canvas = MakeCanvas(world, "Canvas", {800, 400});
    MakeLabel({box.x, box.y}, {box.width, box.height}, "Level 12", c.align);
    Build();
    const Rect ink = Ink();
    ASSERT_GT(ink.width, 40);
    EXPECT_GE(ink.x, box.x - 1);
    EXPECT_LE(ink.x + ink.width, box.x + box.width + 1);
    EXPECT_GE(ink.y, box.y - 1);
    EXPECT_LE(ink.y + ink.height, box.y + box.height + 1);
    // The gaps between ink and box on the four sides; alignment shows in which gap is small or
    // whether two opposite ones match. A few pixels are allowed, because glyphs do not fill their
    // advance width exactly.
    const float left = ink.x - box.x, right = box.x + box.width - (ink.x + ink.width);
    const float below = ink.y - box.y, above = box.y + box.height - (ink.y + ink.height);
    if (c.horizontal < 0) {
      EXPECT_LT(left, 6);
    } else if (c.horizontal > 0) {
      EXPECT_LT(right, 6);
    } else {
      EXPECT_NEAR(left, right, 3);
    }
    // The line box holds ascent and descent, so ink sits a little inside it vertically.
    if (c.vertical > 0) {
      EXPECT_LT(above, 14);
    } else if (c.vertical < 0) {
      EXPECT_LT(below, 14);
    } else {
      EXPECT_NEAR(above, below, 12);
    }
    EXPECT_EQ(frame.uiBatches.size(), 1u);
  }
}

TEST_F(CanvasTextTest, TextIsLaidOutAtThePixelSizeTheCanvasScaleGives) {
  MakeLabel({100, 100}, {600, 100}, "HHHH", TextAlignment::UpperLeft, 40);
  Build();
  const float small = Ink().height;
  // The screen stays 800 by 400, so half the reference size means a scale of 2 and 40 units of
  // font size become 80 pixels. The ratio is checked loosely, as ink heights need not double
  // exactly from one pixel size to the next.
  canvas->GetComponent<Canvas>()->referenceResolution = {400, 200};  // everything twice as large
  Build();
  EXPECT_NEAR(Ink().height / small, 2.0f, 0.1f);
}

TEST_F(CanvasTextTest, HanCharactersTakeTheFormsOfTheGamesLanguage) {
  MakeLabel({100, 100}, {300, 100}, "箱", TextAlignment::MiddleCenter, 48);
  // Rebuilds under the given language and returns the first glyph's atlas position. The same
  // character drawn from another face has another place in the atlas, so the coordinates tell the
  // forms apart without looking at pixels.
  auto glyphUv = [&](const std::string& language) {
    SetLanguageOverride(language);
    Build();
    for (const UiVertex& v : frame.uiVertices)
      if (v.glyph > 0) return std::array<float, 2>{v.uv[0], v.uv[1]};
    // ADD_FAILURE is used because the ASSERT macros return without a value, which a lambda
    // returning an array does not allow.
    ADD_FAILURE() << "no glyph drawn for " << language;
    return std::array<float, 2>{};
  };
  const auto japanese = glyphUv("Japanese"), chinese = glyphUv("ChineseSimplified");
  // Going back to the first language must find the glyph already in the atlas, at the same place.
  const auto japaneseAgain = glyphUv("Japanese");
  // The override is set through a free function and does not end with the fixture, so Japanese is
  // not left in force for later tests.
  SetLanguageOverride("");
  EXPECT_NE(japanese, chinese) << "a face of its own for each form";
  EXPECT_EQ(japanese, japaneseAgain);
  // Languages with Han forms of their own map to a tag; the others give an empty one.
  const struct {
    const char* language;
    const char* tag;
  } tags[] = {{"Japanese", "ja"},
              {"Korean", "ko"},
              {"ChineseTraditional", "zh-Hant"},
              {"ChineseSimplified", "zh-Hans"},
              {"Arabic", ""},
              {"Unknown", ""}};
  for (const auto& t : tags)
    EXPECT_EQ(CanvasBuilder::LanguageTagFor(t.language), t.tag) << t.language;
}

TEST_F(CanvasTextTest, LongTextWrapsInsideItsRectangle) {
  MakeLabel({100, 100}, {150, 200}, "one two three four five six seven", TextAlignment::UpperLeft);
  Build();
  const Rect ink = Ink();
  // The rectangle ends at 100 + 150 = 250; one pixel of slack is allowed.
  EXPECT_LE(ink.x + ink.width, 251);
  EXPECT_GT(ink.height, 24 * 2);  // more than one line
}

}  // namespace
}  // namespace platform::gl

namespace platform::gl {
namespace {

// A disabled button looks disabled: its image and its label's glyphs (and whatever else lies
// below it) come out grey and dimmer, everything beside it as it is; the graphics keep their
// colours, so switching the button back on brings the colours back.
TEST_F(CanvasTextTest, ADisabledButtonAndWhatLiesBelowItAreDrawnGrey) {
  // Ends at x = 300, while the image beside it starts at 400. The draw lambda below relies on that
  // gap to tell their vertices apart by position.
  Image* face = MakeImage({100, 100}, {200, 80});
  face->color = {0.2f, 0.55f, 0.3f, 1};
  // The button sits on the image's own object and the label is a child, so the test covers both
  // the button's own graphic and one further down the tree.
  Button* button = face->gameObject()->AddComponent<Button>();
  GameObject* label =
      MakeElement(face->gameObject(), "Label", {{0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0}});
  Text* text = label->AddComponent<Text>();
  text->text = "Next";
  text->fontSize = 30;
  text->alignment = TextAlignment::MiddleCenter;
  Image* beside = MakeImage({400, 100}, {50, 50});
  beside->color = {1, 0.5f, 0, 1};

  struct Drawn {
    std::vector<std::array<float, 4>> face, glyphs, beside;
  };
  // Copies the colours out by group, since the next Build resets the frame and the states before
  // and after have to be compared.
  auto draw = [&] {
    Build();
    Drawn d;
    for (const UiVertex& v : frame.uiVertices) {
      const std::array<float, 4> c{v.color[0], v.color[1], v.color[2], v.color[3]};
      if (v.glyph > 0)
        d.glyphs.push_back(c);
      else if (v.position[0] >= 400)
        d.beside.push_back(c);
      else
        d.face.push_back(c);
    }
    return d;
  };
  const Drawn on = draw();
  ASSERT_FALSE(on.face.empty());
  ASSERT_FALSE(on.glyphs.empty());
  EXPECT_FLOAT_EQ(on.face[0][1], 0.55f);
  EXPECT_FLOAT_EQ(on.glyphs[0][0], 1.0f);

  button->interactable = false;
  const Drawn off = draw();
  // Equal red, green and blue means grey. The face was green and opaque before, so both checks
  // show a change there.
  for (const auto* group : {&off.face, &off.glyphs}) {
    ASSERT_FALSE(group->empty());
    for (const auto& c : *group) {
      EXPECT_FLOAT_EQ(c[0], c[1]) << "grey";
      EXPECT_FLOAT_EQ(c[1], c[2]) << "grey";
      EXPECT_LT(c[3], 0.9f) << "dimmer";
    }
  }
  // White already has equal channels, so the grey check alone would pass on an untouched label;
  // this one shows that it got darker.
  EXPECT_LT(off.glyphs[0][0], 0.7f) << "the white label no longer stands out";
  EXPECT_EQ(off.beside, on.beside) << "an element beside the button is drawn as before";
  // The grey goes into the vertices only. Written into the component, it would be lost colour once
  // the button is switched on again.
  EXPECT_FLOAT_EQ(face->color.g, 0.55f) << "the image keeps its own colour";

  button->interactable = true;
  const Drawn again = draw();
  // Exact equality is meant: the colours are worked out afresh from the components, so no trace of
  // the disabled state may remain.
  EXPECT_EQ(again.face, on.face);
  EXPECT_EQ(again.glyphs, on.glyphs);
}

}  // namespace
}  // namespace platform::gl
