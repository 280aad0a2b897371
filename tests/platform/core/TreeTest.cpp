// The object tree's edits: re-parenting, sibling order, template roots, removal and copies each
// leave every parent's children and both root lists as they should be.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "platform/core/Engine.h"

namespace platform {
namespace {

// Names of a list of objects, joined by spaces.
std::string Names(const std::vector<GameObject*>& list) {
  // An empty list gives an empty string, which is what the cases expect when a has no children or
  // is gone.
  std::string out;
  for (const GameObject* o : list) out += (out.empty() ? "" : " ") + o->Name();
  return out;
}

// A scene of roots a and b, a's children a0 a1 a2, and a template t with child t0.
struct Scene {
  // Members are initialised in this order, so the world comes first and a parent before its
  // children; the order of creation is also the starting order of each list.
  World world;
  GameObject* a = world.CreateObject("a");
  GameObject* b = world.CreateObject("b");
  GameObject* a0 = world.CreateObject("a0", a);
  GameObject* a1 = world.CreateObject("a1", a);
  GameObject* a2 = world.CreateObject("a2", a);
  GameObject* t = world.CreateTemplateObject("t");
  GameObject* t0 = world.CreateTemplateObject("t0", t);
};

// The three strings are the expected lists, in order, after the edit and one frame. childrenOfA is
// empty when a itself was removed.
struct TreeCase {
  const char* name;
  std::function<void(Scene&)> edit;
  const char* roots;
  const char* childrenOfA;
  const char* templateRoots;
};

TEST(TreeTest, EditsKeepEveryListInOrder) {
  // A sibling index is the place after the object has been taken out of its list: a0 moved to 1
  // leaves a1 a2 and lands between them. Out-of-range values are clamped, so 9 means last and -4
  // means first.
  const TreeCase cases[] = {
      {"nothing", [](Scene&) {}, "a b", "a0 a1 a2", "t"},
      {"sibling index 0", [](Scene& s) { s.a2->SetSiblingIndex(0); }, "a b", "a2 a0 a1", "t"},
      {"sibling index in the middle", [](Scene& s) { s.a0->SetSiblingIndex(1); }, "a b", "a1 a0 a2",
       "t"},
      {"sibling index past the end", [](Scene& s) { s.a0->SetSiblingIndex(9); }, "a b", "a1 a2 a0",
       "t"},
      {"negative sibling index", [](Scene& s) { s.a1->SetSiblingIndex(-4); }, "a b", "a1 a0 a2",
       "t"},
      {"child made a root", [](Scene& s) { s.a1->SetParent(nullptr); }, "a b a1", "a0 a2", "t"},
      {"root made a child", [](Scene& s) { s.b->SetParent(s.a); }, "a", "a0 a1 a2 b", "t"},
      {"template child made a template root", [](Scene& s) { s.t0->SetParent(nullptr); }, "a b",
       "a0 a1 a2", "t t0"},
      {"middle child removed", [](Scene& s) { s.world.Destroy(s.a1); }, "a b", "a0 a2", "t"},
      {"root removed", [](Scene& s) { s.world.Destroy(s.a); }, "b", "", "t"},
      {"copy under a parent", [](Scene& s) { s.world.Instantiate(s.b, s.a); }, "a b",
       "a0 a1 a2 b(Clone)", "t"},
      {"copy of a template", [](Scene& s) { s.world.Instantiate(s.t); }, "a b t(Clone)", "a0 a1 a2",
       "t"},
  };
  for (const TreeCase& c : cases) {
    SCOPED_TRACE(c.name);
    Scene s;
    // Taken before the edit, because one case destroys a; the handle then turns false where the
    // raw pointer would dangle.
    const Handle<GameObject> a(s.a);
    c.edit(s);
    // Destroy takes effect at the end of a frame, so the lists are read only after one has run.
    s.world.RunFrame(1.0 / 60);
    EXPECT_EQ(Names(s.world.Roots()), c.roots);
    EXPECT_EQ(a ? Names(a->Children()) : "", c.childrenOfA);
    EXPECT_EQ(Names(s.world.TemplateRoots()), c.templateRoots);
    // A child must point back to the parent that lists it; a move that updates one side alone
    // would pass the name checks.
    for (GameObject* r : s.world.Roots()) {
      EXPECT_EQ(r->Parent(), nullptr);
      EXPECT_FALSE(r->IsTemplate());
      for (GameObject* child : r->Children()) EXPECT_EQ(child->Parent(), r);
    }
  }
}

// Indexes count within the object's own list: t is 0 because template roots are kept apart from a
// and b. Making a1 a root puts it after them at 2 and moves a2 up from 2 to 1, at once and without
// a frame.
TEST(TreeTest, SiblingIndexIsThePlaceInTheList) {
  Scene s;
  EXPECT_EQ(s.a1->SiblingIndex(), 1);
  EXPECT_EQ(s.b->SiblingIndex(), 1);
  EXPECT_EQ(s.t->SiblingIndex(), 0);
  s.a1->SetParent(nullptr);
  EXPECT_EQ(s.a1->SiblingIndex(), 2);
  EXPECT_EQ(s.a2->SiblingIndex(), 1);
}

}  // namespace
}  // namespace platform
