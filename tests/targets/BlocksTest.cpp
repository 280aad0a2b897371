// Boxes, drums, crates and the nuclear hazards on the real levels: a box shot to pieces and its
// pickup roll, drums blowing up alone and in chains, the nuclear drum and bomb ending the level,
// heavy crates shaking the view, and the volume that clears what falls into it.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "core/Main_Camera.h"
#include "core/SavedProgress.h"
#include "level/FinishPlane.h"
#include "platform/automation/Paths.h"
#include "platform/content/Content.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Collision.h"
#include "platform/physics/Rigidbody.h"
#include "platform/render/Light.h"
#include "platform/render/gl/FrameBuilder.h"
#include "support/GameScene.h"
#include "targets/AIs.h"
#include "targets/BoxColliderDestroy.h"
#include "targets/Drums.h"
#include "targets/DrumsNuclear.h"
#include "targets/Model_Crate_12.h"
#include "targets/NuclearBomb.h"
#include "targets/WoodenBox.h"

namespace barrage {
namespace {

using platform::GameObject;
using platform::Handle;
using platform::Quaternion;
using platform::Rigidbody;
using platform::Vector3;
using test::GameScene;

// Runs each test on a freshly loaded GameScene. A test places a level with Start, picks its
// targets with Counted or Named, hits them, then steps game time with RunFor and looks at what is
// left. Objects that may be removed while time runs are kept as Handles, which turn false once the
// object is gone; raw component pointers are only good until their object's removal.
class BlocksTest : public testing::Test {
 protected:
  // The game scene with the stored level `lv` placed and running.
  void Start(int32_t lv) {
    // Stored before Load because loading places the level saved here. The number counts from zero:
    // 1 places level 2, whose objects stand under Models1(Clone).
    game.Prefs().Set(saved::kLv, lv);
    game.Load();
    game.RunUntil(0.1);
    ASSERT_TRUE(FinishPlane::isRuning);
  }
  void RunFor(double seconds) { game.RunUntil(game.Now() + seconds); }
  FinishPlane* Level() { return game.Get<FinishPlane>("LevelController"); }
  GameObject* Targets() { return Level()->ModelsDynamicObjectsT.Get(); }

  // Every object of the scene with this name, depth first.
  std::vector<Handle<GameObject>> Named(const std::string& name) {
    // Handles let a caller keep the result across frames and still ask later whether an object
    // exists.
    std::vector<Handle<GameObject>> out;
    // A std::function rather than plain auto, because the lambda has to call itself for the
    // children.
    std::function<void(GameObject*)> walk = [&](GameObject* o) {
      if (o->Name() == name) out.emplace_back(o);
      for (GameObject* child : o->Children()) walk(child);
    };
    for (GameObject* root : game.World().Roots()) walk(root);
    return out;
  }
  // Objects already marked for removal but still in the tree are counted too.
  int Count(const std::string& name) { return static_cast<int>(Named(name).size()); }
  // The total covers everything recorded so far, so a test with several cases subtracts a count
  // taken before each one.
  int CountEvents(const std::string& kind, const std::string& name) {
    const auto events = game.Events(kind);
    return static_cast<int>(
        std::count_if(events.begin(), events.end(), [&](const auto& e) { return e.name == name; }));
  }
  // The level's counted targets carrying T, nearest to the player first.
  template <class T>
  std::vector<T*> Counted() {
    // Only direct children of the targets' root are looked at. After the sort front() is the
    // nearest one and back() the farthest; an empty list must be ruled out before either is used.
    std::vector<T*> out;
    for (GameObject* o : Targets()->Children())
      if (T* t = o->GetComponent<T>()) out.push_back(t);
    const Vector3 player = game.Find("Player")->Position();
    std::sort(out.begin(), out.end(), [&](T* a, T* b) {
      return (a->gameObject()->Position() - player).Magnitude() <
             (b->gameObject()->Position() - player).Magnitude();
    });
    return out;
  }
  // One shot of the game controller's ray straight at `target`.
  void ShootAt(GameObject* target, int32_t power) {
    // The controller is turned first, since the shot follows its view. `power` is what a hit takes
    // off: a box with life 5 has 1 left after two shots of 2.
    Main_Camera* controller = Main_Camera::mCameraScr.Get();
    controller->gameObject()->LookAt(target->Position());
    controller->Fireing(Vector3::Zero(), power, 0, 0);
  }
  GameObject* Template(const std::string& name) {
    // The check is non-fatal because gtest's ASSERT macros cannot be used in a function that
    // returns a value; a missing template still comes back as null.
    GameObject* t = platform::ResourceStore::FindTemplate(name);
    EXPECT_NE(t, nullptr) << name;
    return t;
  }

  GameScene game;
};

TEST_F(BlocksTest, BoxShotToDeathBreaksIntoPiecesAndLeavesTheCount) {
  Start(0);
  WoodenBox* box = Counted<WoodenBox>().front();
  // The box is destroyed later in this test, so its removal is checked through this handle and
  // `box` is not read after that point.
  const Handle<GameObject> boxObject(box->gameObject());
  const int counted = Targets()->ChildCount();
  ShootAt(boxObject.Get(), 2);
  ShootAt(boxObject.Get(), 2);
  EXPECT_EQ(box->life, 1);
  EXPECT_EQ(Count("BrokenBox(Clone)"), 0);

  // The pose is saved before the breaking shot, to compare with where the pieces appear.
  const Vector3 at = boxObject->Position();
  const Quaternion turned = boxObject->Rotation();
  ShootAt(boxObject.Get(), 2);
  // Life is not held at zero: 1 - 2 leaves -1. The ignored hit of 5 below would otherwise bring it
  // to -6.
  EXPECT_EQ(box->life, -1);
  const auto broken = Named("BrokenBox(Clone)");
  ASSERT_EQ(broken.size(), 1u);
  EXPECT_LT((broken[0]->Position() - at).Magnitude(), 1e-4f);
  EXPECT_LT(Quaternion::Angle(broken[0]->Rotation(), turned), 0.01f);
  ASSERT_EQ(broken[0]->ChildCount(), 6);
  for (GameObject* piece : broken[0]->Children()) {
    EXPECT_EQ(piece->Tag(), "brokenBox");
    EXPECT_NE(piece->GetComponent<Rigidbody>(), nullptr);
  }
  ShootAt(boxObject.Get(), 5);  // the box stands until its removal: the hit is ignored
  EXPECT_EQ(Count("BrokenBox(Clone)"), 1);
  EXPECT_EQ(box->life, -1);

  RunFor(0.1);
  EXPECT_FALSE(boxObject) << "removed 0.05 s after it broke";
  EXPECT_EQ(Targets()->ChildCount(), counted - 1);
  EXPECT_EQ(CountEvents("sound", "BoxBreak"), 1);
}

TEST_F(BlocksTest, PiecesAndDropsAreClearedAfterAMinute) {
  Start(0);
  WoodenBox* box = Counted<WoodenBox>().front();
  // Exactly the full life of 5, so the box breaks at zero. No frame runs until the rolls are done,
  // which keeps `box` usable although it is about to be removed.
  box->Hiting(5);
  const Handle<GameObject> pieces = Named("BrokenBox(Clone)").at(0);
  Handle<GameObject> drop;
  // `clone` can still refer to the broken pieces, so the loop goes on until it names something
  // else. With 3 chances in 15 a roll, a hundred misses in a row have odds of about 2 in 10
  // billion.
  for (int i = 0; i < 100 && (!drop || drop == pieces); ++i) {
    box->GoldsDrop();
    drop = box->clone;
  }
  ASSERT_TRUE(drop && drop != pieces) << "no roll gave a pickup";
  // The two waits add up to 59.8 and 60.1 s, one on each side of the minute.
  RunFor(59.8);
  EXPECT_TRUE(pieces);
  EXPECT_TRUE(drop);
  RunFor(0.3);
  EXPECT_FALSE(pieces);
  EXPECT_FALSE(drop);
}

TEST_F(BlocksTest, BoxesDropFireAmmunitionOnceInFifteenAndCoinsTwiceInFifteen) {
  Start(0);
  WoodenBox* box = nullptr;
  // An unturned box would make the upright check below pass whatever rotation the pickup was
  // given, so one turned by more than 5 degrees is needed.
  for (WoodenBox* b : Counted<WoodenBox>())
    if (Quaternion::Angle(b->gameObject()->Rotation(), Quaternion::Identity()) > 5) box = b;
  ASSERT_NE(box, nullptr) << "a turned box";
  constexpr int kRolls = 3000;
  int fire = 0, gold = 0;
  for (int i = 0; i < kRolls; ++i) {
    // Cleared before each roll, so that a roll without a pickup reads as null and not as the drop
    // before it.
    box->clone = nullptr;
    box->GoldsDrop();
    GameObject* drop = box->clone.Get();
    if (!drop) continue;
    SCOPED_TRACE(drop->Name());
    EXPECT_LT((drop->Position() - box->gameObject()->Position()).Magnitude(), 1e-4f);
    EXPECT_LT(Quaternion::Angle(drop->Rotation(), Quaternion::Identity()), 0.01f) << "upright";
    if (drop->Name() == "PickupFire(Clone)")
      ++fire;
    else if (drop->Name() == "PickupGold(Clone)")
      ++gold;
    else
      ADD_FAILURE();
    platform::Destroy(drop);
  }
  // 200 and 400 expected; the bounds are over four standard deviations wide.
  EXPECT_NEAR(fire, kRolls / 15, 55);
  // The standard deviation is the root of 3000 * p * (1 - p): about 13.7 for fire with p = 1/15
  // and 18.6 for gold with p = 2/15. Four of them make 54.7 and 74.5, just inside 55 and 75.
  EXPECT_NEAR(gold, 2 * kRolls / 15, 75);
  EXPECT_EQ(box->life, 5) << "rolling does not break the box";
}

TEST_F(BlocksTest, LaserBurnRollsForThePickupAfterTheDelayAndLeavesTheBoxWhole) {
  Start(0);
  WoodenBox* box = Counted<WoodenBox>().front();
  // The laser reaches the box by the named message; each burn adds its own roll.
  for (int i = 0; i < 60; ++i)
    EXPECT_TRUE(platform::SendMessage(box->gameObject(), "HitingLaser", platform::Value{0.45f}));
  auto drops = [&] { return Count("PickupGold(Clone)") + Count("PickupFire(Clone)"); };
  // The burns carry a delay of 0.45 s, and the waits end at 0.43 and 0.47 s. Sixty rolls at 3 in
  // 15 give about 12 pickups, so none at all or 30 would be far out of line.
  RunFor(0.43);
  EXPECT_EQ(drops(), 0);
  RunFor(0.04);
  EXPECT_GT(drops(), 0);
  EXPECT_LT(drops(), 30);
  EXPECT_EQ(box->life, 5);
  EXPECT_EQ(Count("BrokenBox(Clone)"), 0);
}

// Level 2: the drum among the first boxes blows them up, and the other drum beside it, but not
// the groups farther down the field: a blast clears a group, never the level.
TEST_F(BlocksTest, DrumExplodesWhenItsHealthIsGoneAndItsBlastClearsItsGroupOnly) {
  Start(1);
  // These pointers stay usable through the checks below because no frame runs before the first
  // RunFor.
  std::vector<Drums*> drums = Counted<Drums>();
  ASSERT_GE(drums.size(), 2u);
  const Vector3 at = drums[0]->gameObject()->Position();
  const Handle<GameObject> first(drums[0]->gameObject());
  // The split at 65 lies inside the blast's reach of 70. A box standing between the two would be
  // put in `far` and could break the check that those keep their life of 5, so the level's layout
  // must leave that gap empty.
  std::vector<WoodenBox*> near, far;
  for (WoodenBox* box : Counted<WoodenBox>())
    ((box->gameObject()->Position() - at).Magnitude() < 65 ? near : far).push_back(box);
  ASSERT_GT(near.size(), 3u);
  ASSERT_GT(far.size(), 3u);
  const Handle<GameObject> bale = game.Find("Models1(Clone)/Scenery/HayBale");

  // A drum starts with life 10: this hit leaves 6, and the next one of 6 brings it to exactly 0,
  // which is enough to explode.
  drums[0]->Hiting(4);
  EXPECT_EQ(drums[0]->life, 6);
  EXPECT_FALSE(drums[0]->isExplosioned);
  EXPECT_EQ(Count("Explosion(Clone)"), 0);

  drums[0]->Hiting(6);
  EXPECT_TRUE(drums[0]->isExplosioned);
  // Other drums may have gone off in the same call, so there can be several effects; the first in
  // scene order is the one of the drum that was hit.
  const auto effects = Named("Explosion(Clone)");
  ASSERT_GE(effects.size(), 1u);
  EXPECT_LT((effects[0]->Position() - at).Magnitude(), 1e-4f);
  for (WoodenBox* box : near)
    EXPECT_LE(box->life, 0) << "every box near it breaks in the same frame";
  for (WoodenBox* box : far) EXPECT_EQ(box->life, 5) << "the blast reaches 70 units";
  // Distance is measured from the first drum only. A drum beyond 70 that was reached through a
  // second one would fail here, so the check also relies on how the group is laid out.
  for (Drums* d : drums)
    EXPECT_EQ(d->isExplosioned, (d->gameObject()->Position() - at).Magnitude() < 70)
        << "drums in reach go too";
  const int exploded = Count("Explosion(Clone)");
  drums[0]->Hiting(100);
  EXPECT_EQ(Count("Explosion(Clone)"), exploded) << "a drum explodes once";

  // Counted from the blast, the checks fall at 0.05, 0.15, 0.4 and 0.5 s, then at 1.5, 14.5 and
  // 15.1 s.
  RunFor(0.05);
  EXPECT_TRUE(bale) << "loose objects go 0.1 s after the blast";
  RunFor(0.1);
  EXPECT_FALSE(bale);
  RunFor(0.25);
  EXPECT_TRUE(first);
  RunFor(0.1);
  EXPECT_FALSE(first) << "removed 0.5 s after the explosion";
  EXPECT_EQ(CountEvents("sound", "Explosion"), exploded);

  RunFor(1.0);
  EXPECT_TRUE(FinishPlane::isRuning) << "the groups down the field are still there";
  EXPECT_GT(Targets()->ChildCount(), 0);
  RunFor(13.0);
  EXPECT_EQ(Count("Explosion(Clone)"), exploded);
  RunFor(0.6);
  EXPECT_EQ(Count("Explosion(Clone)"), 0) << "the effects go 15 s after the explosion";
}

// Level 4: the two drums of the west yard, set 60 units apart, go off in the same frame; the
// nuclear drum and the drums beside it, far from them, are spared.
TEST_F(BlocksTest, DrumChainRunsToItsEndWithinTheFrameAndSparesTheNuclearDrum) {
  Start(3);
  std::vector<Drums*> drums = Counted<Drums>();
  ASSERT_GE(drums.size(), 3u);
  auto* nuclear = game.Get<Drums>("Models3(Clone)/Scenery/DrumsNuclear");
  ASSERT_NE(nuclear, nullptr);
  // The two drums farthest from the nuclear drum, 60 units apart.
  std::sort(drums.begin(), drums.end(), [&](Drums* a, Drums* b) {
    // Greater-than puts the farthest first, replacing the order by distance to the player that
    // Counted gave.
    return (a->gameObject()->Position() - nuclear->gameObject()->Position()).Magnitude() >
           (b->gameObject()->Position() - nuclear->gameObject()->Position()).Magnitude();
  });
  Drums* one = drums[0];
  Drums* two = drums[1];
  // 60 units is within the blast's reach of 70. The drum is hit before another frame runs, so the
  // blast has to find it at its new place at once.
  two->gameObject()->SetPosition(one->gameObject()->Position() + Vector3(0, 0, 60));
  const Handle<GameObject> a(one->gameObject()), b(two->gameObject());
  // Drums standing directly under Scenery, without the nuclear one itself.
  std::vector<Drums*> spared;
  for (GameObject* o : game.Find("Models3(Clone)/Scenery")->Children())
    if (auto* d = o->GetComponent<Drums>(); d && d != nuclear) spared.push_back(d);
  ASSERT_FALSE(spared.empty());

  one->Hiting(10);
  EXPECT_TRUE(one->isExplosioned);
  EXPECT_TRUE(two->isExplosioned) << "60 units away, within the same frame";
  EXPECT_FALSE(nuclear->isExplosioned);
  for (Drums* d : spared) EXPECT_FALSE(d->isExplosioned);
  EXPECT_TRUE(FinishPlane::isRuning);

  // 0.45 and 0.55 s lie on either side of the removal 0.5 s after an explosion.
  RunFor(0.45);
  EXPECT_TRUE(a && b);
  RunFor(0.1);
  EXPECT_FALSE(a || b);
  RunFor(1.0);
  EXPECT_TRUE(FinishPlane::isRuning) << "more targets are left";
  EXPECT_FALSE(Level()->isNuclearBomb);
}

// A busy moment of the levels: the drums of a group exploding at once, the pieces of every box
// flying, still within a phone's frame budget of 150 draw calls.
TEST_F(BlocksTest, DrumChainDrawsWithinTheFrameBudget) {
  Start(1);
  Counted<Drums>().front()->Hiting(10);
  const double exploded = game.Now();
  // The times are measured from the explosion, not added up: the frames are taken 0.1, 0.5 and 2 s
  // after it.
  for (double after : {0.1, 0.5, 2.0}) {
    SCOPED_TRACE(after);
    game.RunUntil(exploded + after);
    // A new builder and frame for each moment, so no batches or counts carry over from the one
    // before.
    platform::gl::FrameBuilder builder;
    platform::gl::RenderFrame frame;
    builder.Build(game.World(), 2208, 1242, frame);
    EXPECT_LE(frame.stats.drawCalls, 150) << frame.meshBatches.size() << " mesh batches, "
                                          << frame.particleBatches.size() << " particle batches";
  }
}

TEST_F(BlocksTest, NuclearDrumLosesTheLevelWithTheFlashAtItsFirstHit) {
  Start(3);
  auto* nuclear = game.Get<Drums>("Models3(Clone)/Scenery/DrumsNuclear");
  ASSERT_NE(nuclear, nullptr);
  // The mark has done its work during Start: the drum is already nuclear and needs no DrumsNuclear
  // component any more.
  EXPECT_EQ(nuclear->gameObject()->GetComponent<DrumsNuclear>(), nullptr)
      << "the mark removed itself";
  platform::Light* sun = Level()->DirLig.Get();
  // Read before the hit, because the flash changes the same light.
  const float daylight = sun->intensity;

  nuclear->Hiting(1);
  EXPECT_FALSE(FinishPlane::isRuning);
  EXPECT_TRUE(Level()->isNuclearBomb);
  EXPECT_EQ(nuclear->life, 10) << "no damage counted";
  EXPECT_EQ(Count("Explosion(Clone)"), 0) << "no ordinary explosion";
  EXPECT_TRUE(game.Find("Player/MainCamera/NuclearBombing")->ActiveSelf());
  EXPECT_EQ(game.Prefs().Get(saved::kLv), 3) << "lost";
  // The flag is put back by hand, since it would otherwise stay true and a second explosion could
  // not be told from the first.
  Level()->isNuclearBomb = false;
  nuclear->Hiting(1);
  EXPECT_FALSE(Level()->isNuclearBomb) << "a second hit does nothing";
  RunFor(0.35);
  EXPECT_FLOAT_EQ(sun->intensity, daylight + 30);
}

TEST_F(BlocksTest, NuclearDrumInAnOrdinaryDrumsBlastLosesTheLevel) {
  Start(3);
  auto* nuclear = game.Get<Drums>("Models3(Clone)/Scenery/DrumsNuclear");
  Drums* drum = Counted<Drums>().back();
  // The farthest drum from the player is brought to 20 units from the nuclear one, well within the
  // reach of 70, and 100 damage is far more than its life of 10.
  drum->gameObject()->SetPosition(nuclear->gameObject()->Position() + Vector3(20, 0, 0));
  drum->Hiting(100);
  EXPECT_TRUE(nuclear->isExplosioned);
  EXPECT_TRUE(Level()->isNuclearBomb);
  EXPECT_FALSE(FinishPlane::isRuning);
}

TEST_F(BlocksTest, NuclearMarkMakesAnyDrumTheNuclearOne) {
  Start(0);
  GameObject* o = game.World().CreateObject("SpareDrum");
  auto* drum = o->AddComponent<Drums>();
  // Added after Drums, on the same object. The rename shows at once, while the component itself is
  // only expected to be gone after a frame.
  o->AddComponent<DrumsNuclear>();
  EXPECT_EQ(o->Name(), "DrumsNuclear");
  game.Frame();
  EXPECT_EQ(o->GetComponent<DrumsNuclear>(), nullptr);
  drum->Hiting(1);
  EXPECT_TRUE(Level()->isNuclearBomb);
}

TEST_F(BlocksTest, NuclearBombGoesOffOnTheGroundOrALooseObjectButNotOnThePlayer) {
  Start(0);
  struct Case {
    const char* touches;
    bool goesOff;
  };
  GameObject* bomb = game.World().CreateObject("Bomb");
  auto* script = bomb->AddComponent<NuclearBomb>();
  // Ground comes twice to show that nothing stops the bomb from going off again after its first
  // time.
  for (const Case& c : {Case{"Player", false}, Case{"Untagged", false}, Case{"Dynamics", true},
                        Case{"Ground", true}, Case{"Ground", true}}) {
    SCOPED_TRACE(c.touches);
    // Each case starts from false, or a flag left by an earlier one would hide a touch that does
    // nothing.
    Level()->isNuclearBomb = false;
    GameObject* other = game.World().CreateObject("Other");
    other->SetTag(c.touches);
    // The contact is made by hand and passed straight to the script, with only the touched object
    // filled in; no physics step takes part, and the tag is all that differs between cases.
    platform::Collision touch;
    touch.gameObject = other;
    script->OnCollisionEnter(touch);
    EXPECT_EQ(Level()->isNuclearBomb, c.goesOff) << "every touch of the ground goes off again";
  }
}

TEST_F(BlocksTest, FallingNuclearBombLosesTheLevelWhenItLands) {
  Start(0);
  const GameObject* bomb = Template("NuclearBomb");
  // At a gravity of 9.81 a fall of 5 units takes about 1 s, so the bomb is in the air at 0.5 s and
  // down by 1.5 s.
  platform::Instantiate(bomb, {30, 5, 0}, bomb->Rotation());
  RunFor(0.5);
  EXPECT_TRUE(FinishPlane::isRuning) << "still falling";
  RunFor(1.0);
  EXPECT_FALSE(FinishPlane::isRuning);
  EXPECT_TRUE(Level()->isNuclearBomb);
}

TEST_F(BlocksTest, CrateShakesTheViewOnceWhenItLandsHardFromHighUp) {
  Start(0);
  struct Case {
    float createdAt;
    float speed;
    bool reacts;
  };
  // The cases sit on both limits: a height of 60 is enough while 59.9 is not, and the speed must
  // be above 10, as 10 itself does not count.
  const Case cases[] = {{59.9f, 10.5f, false}, {60, 10, false}, {60, 10.5f, true}, {80, 30, true}};
  float x = 20;
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.createdAt << " at " << c.speed);
    // Taken before the crate exists, because the events of earlier cases stay in the record.
    const int shocks = CountEvents("anim", "shock"), thuds = CountEvents("sound", "CrateLand");
    // Each crate stands 6 units further along x, clear of those left by the cases before.
    GameObject* crate = platform::Instantiate(Template("HeavyCrate"), {x += 6, c.createdAt, 0},
                                              Quaternion::Identity());
    // The script needs this frame to judge the height it was created at; on a crate from below 60
    // it is gone afterwards.
    game.Frame();
    EXPECT_EQ(crate->GetComponent<Model_Crate_12>() != nullptr, c.createdAt >= 60);
    auto* body = crate->GetComponent<Rigidbody>();
    // Brought down to just above the ground and thrown at it at the case's speed.
    auto drop = [&] {
      crate->SetPosition({x, 0.85f, 0});
      // With gravity on, the crate thrown at exactly 10 would pick up speed on the way down and
      // land above the limit.
      body->SetUseGravity(false);
      body->SetVelocity({0, -c.speed, 0});
      RunFor(0.2);
    };
    drop();
    EXPECT_EQ(CountEvents("anim", "shock") - shocks, c.reacts ? 1 : 0);
    EXPECT_EQ(CountEvents("sound", "CrateLand") - thuds, c.reacts ? 1 : 0);
    if (c.reacts) {
      EXPECT_EQ(crate->GetComponent<Model_Crate_12>(), nullptr);
    }
    // The same hard landing again: the script left the crate after the first, so the totals must
    // not move.
    drop();
    EXPECT_EQ(CountEvents("anim", "shock") - shocks, c.reacts ? 1 : 0) << "once per crate";
  }
}

// Level 3: crates placed high over the quarry come down one after another, the higher the later,
// and each that lands hard on the ground shakes the view once.
TEST_F(BlocksTest, QuarrysCratesShakeTheViewAsTheyComeDown) {
  Start(2);
  // Kept as handles, since some crates may be removed before the last check.
  const auto crates = Named("HeavyCrate");
  ASSERT_GE(crates.size(), 10u);
  // The three waits end 3, 8 and 23 s after the level is running.
  RunFor(3.0);
  EXPECT_EQ(CountEvents("anim", "shock"), 0) << "the lowest is still falling";
  RunFor(5.0);
  const int early = CountEvents("anim", "shock");
  EXPECT_GT(early, 0);
  RunFor(15.0);
  const int all = CountEvents("anim", "shock");
  EXPECT_GT(all, early) << "the higher ones land later";
  EXPECT_LE(all, static_cast<int>(crates.size())) << "once per crate";
  // Whole-number division rounds down: with 10 crates at least 6 must have shaken the view.
  EXPECT_GE(all, static_cast<int>(crates.size()) * 2 / 3) << "most land on the ground itself";
  EXPECT_EQ(CountEvents("sound", "CrateLand"), all);
  int left = 0;
  for (const auto& crate : crates) {
    if (!crate) continue;  // one that bounced off the edge fell to the net below
    ++left;
    EXPECT_LT(crate->Position().y, 6.0f) << "down";
  }
  // No more than two crates may have been lost over the edge.
  EXPECT_GE(left, static_cast<int>(crates.size()) - 2);
}

TEST_F(BlocksTest, RemovingVolumeClearsWhatFallsIntoIt) {
  Start(0);
  GameObject* pit = game.World().CreateObject("Pit");
  pit->SetPosition({30, 0.5, 0});
  pit->SetLocalScale({4, 1, 4});
  pit->AddComponent<platform::BoxCollider>();
  pit->AddComponent<BoxColliderDestroy>();
  GameObject* loose = game.World().CreateObject("Loose");
  // Straight above the middle of the pit, so it drops in without any push.
  loose->SetPosition({30, 3, 0});
  loose->AddComponent<platform::BoxCollider>();
  loose->AddComponent<Rigidbody>();
  const Handle<GameObject> falling(loose);
  RunFor(1.0);
  EXPECT_FALSE(falling);
  // The volume removes what enters it and stays in place itself.
  EXPECT_NE(FindPath(game.World(), "Pit"), nullptr);
}

}  // namespace
}  // namespace barrage
