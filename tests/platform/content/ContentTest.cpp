// Content folders, overlays, the object builder's errors, templates, clones and the resource store.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "platform/automation/Paths.h"
#include "platform/content/Content.h"
#include "platform/core/ClassInfo.h"
#include "platform/core/Engine.h"

namespace fs = std::filesystem;

namespace platform {
namespace {

// Each test writes JSON into a throwaway folder, builds a Content over one or more folder paths,
// calls Load and then LoadScene on a World, and checks the objects, the ResourceStore or the text
// of Error(). Load comes first because it reads the settings, resources and templates; a scene,
// which may place those templates, is parsed by LoadScene. Crate is the component the JSON
// describes, and its registered fields cover numbers, text, a colour, object references and a list
// of them. The fixture gives a test one folder and one world that share its lifetime.
class Crate : public Component {
 public:
  int life = 5;
  float speed = 1.5f;
  std::string label;
  Color tint;
  Handle<GameObject> target;
  Handle<GameObject> prefab;
  std::vector<Handle<GameObject>> parts;
  int hits = 0;  // run-time state

  // Reached by its registered name through SendMessage, so the string in Describe and the one in
  // the clone test must stay the same.
  void Hiting(int damage) { life -= damage; }

  // The strings given here are the keys that JSON uses and that faults quote. State registers a
  // name that content may not set: "hits" is refused as run-time state, while the unregistered
  // "lives" is refused as no field at all.
  static void Describe(ClassBuilder<Crate>& c) {
    c.Field("life", &Crate::life)
        .Field("speed", &Crate::speed)
        .Field("label", &Crate::label)
        .Field("tint", &Crate::tint)
        .Field("target", &Crate::target)
        .Field("prefab", &Crate::prefab)
        .Field("parts", &Crate::parts)
        .State("hits", &Crate::hits)
        .Operation("Hiting", &Crate::Hiting);
  }
};

// A throwaway content folder with a file writer.
class ContentFolder {
 public:
  // The process id keeps test processes running side by side out of each other's folders. Within
  // one process the name alone tells folders apart, so two that are alive together need different
  // names, as "base" and "mod" have. Removing the path first clears what an interrupted run with
  // the same id left behind.
  explicit ContentFolder(const std::string& name)
      : root_(fs::temp_directory_path() /
              ("barrage-content-" + name + "-" + std::to_string(::getpid()))) {
    fs::remove_all(root_);
    fs::create_directories(root_);
  }
  ~ContentFolder() { fs::remove_all(root_); }
  // Writing a path again replaces its text, which lets one test load several versions of a file in
  // turn. The stream is a temporary, so it is flushed and closed at the end of the statement,
  // before a Content reads the file.
  void Write(const std::string& relative, const std::string& text) const {
    fs::create_directories((root_ / relative).parent_path());
    std::ofstream(root_ / relative) << text;
  }
  std::string Root() const { return root_.string(); }
  // Gives the full path as text, in the form the expected errors begin with.
  std::string File(const std::string& relative) const { return (root_ / relative).string(); }

 private:
  fs::path root_;
};

class ContentTest : public ::testing::Test {
 protected:
  // Runs before each test of the fixture, so the class is known by the time content names it. The
  // plain TEST below has no fixture and registers Crate itself.
  void SetUp() override { ClassRegistry::Register<Crate>("Crate"); }

  // Declared before the world, so it is destroyed after it: the files outlast the objects built
  // from them.
  ContentFolder base{"base"};
  World world;

  // Loads `base` with a scene "Main" holding `objects` and returns the load error, or "".
  std::string LoadScene(const std::string& objects) {
    // The argument is spliced in as raw JSON and must be a whole array, brackets included.
    base.Write("scenes/Main.json", "{\"objects\": " + objects + "}");
    // This Content ends with the function, while callers go on to use the world and the
    // ResourceStore, so loaded objects and resources must not depend on it.
    Content content({base.Root()});
    // A failed Load skips LoadScene, so Error() still tells of the first step that went wrong.
    if (!content.Load(world) || !content.LoadScene(world, "Main")) return content.Error();
    return "";
  }
};

TEST_F(ContentTest, BuildsObjectsWithFieldsAndForwardReferences) {
  // Box comes first but refers to Yard and Yard/Spot, which stand later in the file, so references
  // can be resolved only once the objects exist. Spot is also inactive, and both the reference and
  // FindPath must still find it.
  ASSERT_EQ(LoadScene(R"([
    {"name": "Box", "tag": "WoodenBox", "layer": 8, "position": [1, 2, 3], "rotation": [0, 90, 0],
     "components": [{"type": "Crate", "fields": {"life": 9, "speed": 2, "label": "big",
                      "tint": "#ff000080", "target": "Yard/Spot", "parts": ["Yard", "Yard/Spot"]}}]},
    {"name": "Yard", "children": [{"name": "Spot", "active": false}]}
  ])"),
            "");
  GameObject* box = FindPath(world, "Box");
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(box->Tag(), "WoodenBox");
  EXPECT_EQ(box->Layer(), 8);
  EXPECT_NEAR(box->Position().z, 3, 1e-6);
  EXPECT_NEAR(box->EulerAngles().y, 90, 1e-3);
  const Crate* crate = box->GetComponent<Crate>();
  ASSERT_NE(crate, nullptr);
  EXPECT_EQ(crate->life, 9);
  EXPECT_FLOAT_EQ(crate->speed, 2);
  EXPECT_EQ(crate->label, "big");
  // The last two digits of "#ff000080" are alpha: hex 80 is 128, and 128 / 255 is about 0.502.
  EXPECT_NEAR(crate->tint.a, 128 / 255.0, 1e-3);
  EXPECT_EQ(crate->target.Get(), FindPath(world, "Yard/Spot"));
  ASSERT_EQ(crate->parts.size(), 2u);
  EXPECT_EQ(crate->parts[0].Get(), FindPath(world, "Yard"));
  EXPECT_FALSE(FindPath(world, "Yard/Spot")->ActiveSelf());
}

// Each bad input stops the load with one line naming the file, the JSON path and the fault.
// Each case in a world of its own (one world exists at a time, so not beside the fixture's).
TEST(ContentFaults, BadInputNamesFilePlaceAndFault) {
  ClassRegistry::Register<Crate>("Crate");
  // The expected error is the scene file's path, then `where`, then `fault`, joined by ": ".
  struct Case {
    const char* objects;
    const char* where;
    const char* fault;
  };
  // Some neighbours differ in one point to fix which check answers. An unknown template "Ghost"
  // with a valid "name" is reported as unknown, but with a "children" key the key is reported
  // instead, so keys are checked before the template is looked up. A life of 1.5 is refused, not
  // cut to 1, and layer 32 is the first value past the top of 0..31.
  const Case cases[] = {
      {R"([{"name": "A", "components": [{"type": "Nope"}]}])", "$.objects[0].components[0].type",
       "unknown class 'Nope'"},
      {R"([{"name": "A", "components": [{"type": "Crate", "fields": {"lives": 1}}]}])",
       "$.objects[0].components[0].fields.lives", "class 'Crate' has no field 'lives'"},
      {R"([{"name": "A", "components": [{"type": "Crate", "fields": {"hits": 1}}]}])",
       "$.objects[0].components[0].fields.hits",
       "field 'hits' of 'Crate' is run-time state, not content"},
      {R"([{"name": "A", "components": [{"type": "Crate", "fields": {"life": "ten"}}]}])",
       "$.objects[0].components[0].fields.life", "expected an integer, found a string"},
      {R"([{"name": "A", "components": [{"type": "Crate", "fields": {"life": 1.5}}]}])",
       "$.objects[0].components[0].fields.life", "expected an integer, found a number"},
      {R"([{"name": "A", "components": [{"type": "Crate", "fields": {"target": "B/C"}}]}])",
       "$.objects[0].components[0].fields.target", "no object at path 'B/C' in this file"},
      {R"([{"name": "A", "components": [{"type": "Crate", "fields": {"prefab": {"template": "Ghost"}}}]}])",
       "$.objects[0].components[0].fields.prefab", "unknown template 'Ghost'"},
      {R"([{"name": "A", "components": [{"type": "Crate", "fields": {"tint": "#12"}}]}])",
       "$.objects[0].components[0].fields.tint",
       "expected a colour \"#rrggbb\" or \"#rrggbbaa\", found \"#12\""},
      {R"([{"name": "A", "colour": 1}])", "$.objects[0].colour",
       "unknown key (an object has name, tag, layer, active, position, rotation, scale, "
       "components, children)"},
      {R"([{"name": "A", "layer": 32}])", "$.objects[0].layer", "a layer is 0..31, found 32"},
      {R"([{"tag": "x"}])", "$.objects[0]", "an object needs a \"name\" string"},
      {R"([{"name": "A", "children": [{"name": "B", "position": [1, 2]}]}])",
       "$.objects[0].children[0].position", "expected [x, y, z], found an array of 2"},
      {R"([{"name": "A", "components": [{"type": "Crate", "enable": false}]}])",
       "$.objects[0].components[0].enable", "unknown key (a component has type, enabled, fields)"},
      {R"([{"template": "Ghost", "name": "A"}])", "$.objects[0].template",
       "unknown template 'Ghost'"},
      {R"([{"template": 7}])", "$.objects[0].template",
       "expected a template name, found an integer"},
      {R"([{"template": "Ghost", "children": []}])", "$.objects[0].children",
       "unknown key (a placed template has template, name, tag, layer, active, position, rotation, "
       "scale)"},
  };
  for (const Case& c : cases) {
    World fresh;
    // The same folder name serves each pass: the destructor at the end of the pass removes the
    // files before the next one is made.
    ContentFolder folder("bad");
    folder.Write("scenes/Main.json", std::string("{\"objects\": ") + c.objects + "}");
    Content content({folder.Root()});
    // The folder holds nothing but a scene, so Load has to succeed; this shows that the fault
    // comes from LoadScene.
    ASSERT_TRUE(content.Load(fresh)) << content.Error();
    EXPECT_FALSE(content.LoadScene(fresh, "Main")) << c.objects;
    // Compares the whole message, so extra text before or after the fault fails the case too.
    EXPECT_EQ(content.Error(), folder.File("scenes/Main.json") + ": " + c.where + ": " + c.fault)
        << c.objects;
    EXPECT_TRUE(fresh.Roots().empty()) << "a failed scene is not half-loaded: " << c.objects;
  }
}

TEST_F(ContentTest, SyntaxErrorNamesLineAndColumn) {
  base.Write("scenes/Main.json", "{\"objects\": [\n  {\"name\": \"A\",}\n]}");
  Content content({base.Root()});
  // Load succeeds although the scene is malformed, because scene files are not parsed until they
  // are asked for.
  ASSERT_TRUE(content.Load(world));
  EXPECT_FALSE(content.LoadScene(world, "Main"));
  EXPECT_EQ(content.Error().rfind(
                base.File("scenes/Main.json") + ": $: parse error at line 2, column 16", 0),
            0u)
      << content.Error();
}

TEST_F(ContentTest, OverlayReplacesAndAddsFiles) {
  ContentFolder mod("mod");
  base.Write("settings.json", R"({"scenes": ["Main", "Other"]})");
  base.Write("scenes/Main.json", R"({"objects": [{"name": "Original"}]})");
  mod.Write("scenes/Main.json", R"({"objects": [{"name": "Modded"}]})");
  mod.Write("resources/Models9.json", R"({"object": {"name": "Models9"}})");
  // Order matters: a later folder wins where both hold the same relative path. Here mod replaces
  // scenes/Main.json and adds Models9, while settings.json, which mod lacks, still comes from
  // base.
  Content content({base.Root(), mod.Root()});
  ASSERT_TRUE(content.Load(world)) << content.Error();
  ASSERT_TRUE(content.LoadScene(world, "Main")) << content.Error();
  EXPECT_NE(FindPath(world, "Modded"), nullptr);
  EXPECT_EQ(FindPath(world, "Original"), nullptr);
  EXPECT_EQ(ResourceStore::Count(), 1);
  EXPECT_NE(ResourceStore::Load("Models9"), nullptr);
  // "Other" has no scene file, yet Load accepts the list: it does not check that listed scenes
  // exist.
  EXPECT_EQ((std::vector<std::string>{"Main", "Other"}), world.SceneList());
}

TEST_F(ContentTest, CloneIsNamedAndReferencesPointIntoIt) {
  // Two kinds of reference: "Level/Inner" is a path that starts at the resource's own root, and
  // the "template" form points at an object outside the tree. Cloning has to treat them
  // differently.
  base.Write("resources/Level.json", R"({"object": {"name": "Level", "components": [
      {"type": "Crate", "fields": {"life": 3, "target": "Level/Inner", "prefab": {"template": "Shard"}}}],
      "children": [{"name": "Inner"}]}})");
  base.Write("templates/Shard.json", R"({"object": {"name": "Shard"}})");
  base.Write("scenes/Main.json", R"({"objects": [{"name": "Here"}]})");
  Content content({base.Root()});
  ASSERT_TRUE(content.Load(world)) << content.Error();
  ASSERT_TRUE(content.LoadScene(world, "Main"));
  EXPECT_EQ(ResourceStore::Count(), 1) << "only resources count, not templates";
  GameObject* level = ResourceStore::Load("Level");
  ASSERT_NE(level, nullptr);
  // The stored Level is a pattern and not part of the scene, so it has to be instantiated before
  // anything appears in the world.
  GameObject* clone = world.Instantiate(level, Vector3{5, 0, 0}, Quaternion::Identity());
  EXPECT_EQ(clone->Name(), "Level(Clone)");
  const Crate* crate = clone->GetComponent<Crate>();
  EXPECT_EQ(crate->life, 3);
  EXPECT_EQ(crate->target.Get(), clone->Find("Inner"))
      << "a reference inside the tree points into the clone";
  EXPECT_EQ(crate->prefab.Get(), ResourceStore::FindTemplate("Shard"))
      << "a reference outside stays";
  // Inner has no position of its own, so it sits where its parent was placed, at x = 5.
  EXPECT_NEAR(clone->Find("Inner")->Position().x, 5, 1e-6);
  // The template itself is not in the scene and takes no hits.
  SendMessage(clone, "Hiting", Value(int32_t{2}));
  // The message carries 2 damage, so the clone's life goes from 3 to 1. The stored Level keeps 3,
  // which shows that the clone has a Crate of its own.
  EXPECT_EQ(clone->GetComponent<Crate>()->life, 1);
  EXPECT_EQ(level->GetComponent<Crate>()->life, 3);
}

// A file places a copy of a template by name; templates place each other in any file order.
TEST_F(ContentTest, PlacedTemplateIsCopiedWithItsReferences) {
  // The target is written with the template's own root name, "Fence/Post". It must follow each
  // copy even when the copy is renamed, so for F it becomes F/Post.
  base.Write("templates/Fence.json", R"({"object": {"name": "Fence", "tag": "Hazard", "layer": 3,
      "scale": [2, 2, 2], "components": [{"type": "Crate", "fields": {"life": 7, "target": "Fence/Post"}}],
      "children": [{"name": "Post", "position": [0, 1, 0]}]}})");
  // One placement sets a name and a position, the other just a tag, so the second copy keeps the
  // name Fence and can be told from FenceA by path.
  base.Write("templates/Arena.json", R"({"object": {"name": "Arena", "children": [
      {"template": "Fence", "name": "FenceA", "position": [1, 0, 0]},
      {"template": "Fence", "tag": "Marked"}]}})");
  // This path runs through two levels of placed copies, West (an Arena) and FenceA inside it, so
  // it can be resolved only after both have been expanded.
  base.Write("resources/Level.json", R"({"object": {"name": "Level",
      "components": [{"type": "Crate", "fields": {"target": "Level/West/FenceA/Post"}}],
      "children": [{"template": "Arena", "name": "West", "position": [5, 0, 0]}]}})");
  ASSERT_EQ(
      LoadScene(R"([{"template": "Fence", "name": "F", "active": false, "position": [0, 0, 9]}])"),
      "");

  GameObject* f = FindPath(world, "F");
  ASSERT_NE(f, nullptr);
  EXPECT_FALSE(f->ActiveSelf());
  EXPECT_EQ(f->Tag(), "Hazard") << "settings the file leaves out come from the template's root";
  EXPECT_EQ(f->Layer(), 3);
  EXPECT_NEAR(f->LocalScale().x, 2, 1e-6);
  EXPECT_NEAR(f->Position().z, 9, 1e-6);
  ASSERT_NE(f->GetComponent<Crate>(), nullptr);
  EXPECT_EQ(f->GetComponent<Crate>()->life, 7);
  EXPECT_EQ(f->GetComponent<Crate>()->target.Get(), FindPath(world, "F/Post"));

  GameObject* level =
      world.Instantiate(ResourceStore::Load("Level"), Vector3{0, 0, 0}, Quaternion::Identity());
  GameObject* post = FindPath(world, "Level(Clone)/West/FenceA/Post");
  ASSERT_NE(post, nullptr);
  // Offsets add up along the parents: 5 for West, 1 for FenceA and 0 for Post make x = 6. Post's
  // local y of 1 is doubled by the fence's scale, giving 2.
  EXPECT_NEAR(post->Position().x, 6, 1e-6);
  EXPECT_NEAR(post->Position().y, 2, 1e-6) << "the fence's scale applies to its post";
  EXPECT_EQ(level->GetComponent<Crate>()->target.Get(), post)
      << "the level points into its placed copy";
  EXPECT_EQ(FindPath(world, "Level(Clone)/West/FenceA")->GetComponent<Crate>()->target.Get(), post);
  GameObject* second = FindPath(world, "Level(Clone)/West/Fence");
  ASSERT_NE(second, nullptr) << "a placed copy without a name takes the template's";
  EXPECT_EQ(second->Tag(), "Marked");
  // The two fences in one arena must each point at their own Post, not share the first one's.
  EXPECT_EQ(second->GetComponent<Crate>()->target.Get(), second->Find("Post"));
}

TEST_F(ContentTest, TemplatesPlacingEachOtherInALoopAreReported) {
  // Expanding A leads into B, whose second child asks for A again. The error therefore names
  // B.json, where the loop closes, and index 1, since X takes index 0; the chain lists the names
  // in the order they were entered.
  base.Write("templates/A.json", R"({"object": {"name": "A", "children": [{"template": "B"}]}})");
  base.Write("templates/B.json",
             R"({"object": {"name": "B", "children": [{"name": "X"}, {"template": "A"}]}})");
  Content content({base.Root()});
  // No scene is needed to find the loop: templates are expanded during Load.
  EXPECT_FALSE(content.Load(world));
  EXPECT_EQ(
      content.Error(),
      base.File("templates/B.json") +
          ": $.object.children[1].template: templates place each other in a loop: A -> B -> A");

  // Both files are overwritten, so B no longer takes part and A places itself, the shortest loop
  // there is. A new Content then reads the folder again.
  base.Write("templates/A.json", R"({"object": {"name": "A", "children": [{"template": "A"}]}})");
  base.Write("templates/B.json", R"({"object": {"name": "B"}})");
  Content self({base.Root()});
  EXPECT_FALSE(self.Load(world));
  EXPECT_EQ(self.Error(),
            base.File("templates/A.json") +
                ": $.object.children[0].template: templates place each other in a loop: A -> A");
}

// A scene, with the copies it places, builds at most kMaxObjectsPerLoad objects; the library
// of templates counts as one load of its own.
// T00 is one object; each next template places the one before twice: T14 is 32,767 objects.
void WriteDoublingTemplates(ContentFolder& folder) {
  // Each size is twice the one before plus one for the root: 1, 3, 7, and so on up to 2^15 - 1 =
  // 32,767 for T14.
  for (int k = 0; k <= 14; ++k) {
    const std::string name = (k < 10 ? "T0" : "T") + std::to_string(k);
    // The bound is k <= 10 here and k < 10 above because this name is one lower: for k = 10 the
    // name is T10 but the one before is T09. At k = 0 the value is not used.
    const std::string before = (k <= 10 ? "T0" : "T") + std::to_string(k - 1);
    folder.Write("templates/" + name + ".json",
                 k == 0 ? R"({"object": {"name": "T00"}})"
                        : R"({"object": {"name": ")" + name + R"(", "children": [{"template": ")" +
                              before + R"("}, {"template": ")" + before + R"("}]}})");
  }
}

TEST_F(ContentTest, AnObjectBudgetHoldsForEachLoad) {
  WriteDoublingTemplates(base);
  // Three copies make 98,301 objects, just under the limit of 100,000. Expanded one by one, the
  // fifteen templates add up to 65,519 more, so the scene fits only if its count starts afresh
  // after Load.
  EXPECT_EQ(LoadScene(R"([{"template": "T14"}, {"template": "T14"}, {"template": "T14"}])"), "");
  // A number in brackets picks one among siblings of the same name. T12 also has a twin here, but
  // a path without a number still finds one.
  EXPECT_EQ(FindPath(world, "T14[2]/T13[1]/T12")->Name(), "T12");
}

TEST_F(ContentTest, ASceneOverTheObjectBudgetIsReportedAndNotHalfLoaded) {
  WriteDoublingTemplates(base);
  base.Write("scenes/Main.json",
             R"({"objects": [{"template": "T14"}, {"template": "T14"}, {"template": "T14"},
                                                 {"template": "T14"}]})");
  Content content({base.Root()});
  ASSERT_TRUE(content.Load(world)) << content.Error();
  // The fourth copy would bring the count to 131,068, so the fault is placed at objects[3]. The
  // three before it fit, yet none of them may remain in the world.
  EXPECT_FALSE(content.LoadScene(world, "Main"));
  EXPECT_EQ(
      content.Error(),
      base.File("scenes/Main.json") +
          ": $.objects[3].template: placing 'T14' here makes more than 100000 objects in one load "
          "(templates that place each other multiply)");
  EXPECT_TRUE(world.Roots().empty()) << "a scene over budget is not half-loaded";
}

TEST_F(ContentTest, MissingSceneAndBadSettingsAreReported) {
  // A single scene name still has to be in an array; a bare string is not taken as a list of one.
  base.Write("settings.json", R"({"scenes": "Main"})");
  Content bad({base.Root()});
  EXPECT_FALSE(bad.Load(world));
  EXPECT_EQ(bad.Error(),
            base.File("settings.json") + ": $.scenes: expected an array of scene names");

  // The same world is used for each attempt, so a failed Load must leave it fit for the next
  // Content.
  base.Write("settings.json", R"({"services": {"leaderboardId": 7}})");
  Content badService({base.Root()});
  EXPECT_FALSE(badService.Load(world));
  EXPECT_EQ(badService.Error(), base.File("settings.json") +
                                    ": $.services.leaderboardId: expected text, found an integer");

  base.Write("settings.json", R"({"scenes": ["Main"]})");
  Content content({base.Root()});
  ASSERT_TRUE(content.Load(world));
  EXPECT_FALSE(content.LoadScene(world, "Main"));
  // This error begins with the relative path: the file is in none of the folders, so there is no
  // full path to name.
  EXPECT_EQ(content.Error(), "scenes/Main.json: file not found in the content folders");
}

}  // namespace
}  // namespace platform
