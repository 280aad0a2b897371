// The ion laser on the real game scene: 1 gold per shot, the 3.64 s refill, the no-gold blink,
// the drawing time, the gold text, and what the beam does to each kind of target.
#include <gtest/gtest.h>

#include "platform/anim/Animator.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Rigidbody.h"
#include "platform/render/Renderer.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "player/PlayerScene.h"
#include "targets/AIs.h"
#include "targets/Drums.h"
#include "targets/WoodenBox.h"
#include "weapons/LaserBarrel.h"

namespace barrage {
namespace {

using platform::GameObject;
using platform::Vector3;
using test::PlayerScene;

// Tests that need a working shot run the clock to this point first, because isFireing is still set
// while the weapon is being drawn and a press then costs no gold and starts no beam.
constexpr double kReady = 1.0;  // past the laser's drawing time

// Call this before scene.Start(), as both callers do, so that the scene comes up with the laser in
// hand and this much gold to spend.
void OwnTheLaser(PlayerScene& s, int32_t gold) {
  s.game.Prefs().Set("_isBuyIon laser cannon", 1);
  s.game.Prefs().Set("_WeaponsInx", 2);
  s.game.Prefs().Set("_Gold", gold);
}

class LaserTest : public testing::Test {
 protected:
  void Start(int32_t gold = 100) {
    OwnTheLaser(scene, gold);
    scene.Start();
    laser = scene.Weapon<LaserBarrel>();
    ASSERT_NE(laser, nullptr);
  }
  // Takes two frames, one with fire held and one with it released, so each call counts as a fresh
  // press. When it returns, the clock is already past the shot; tests that measure time must allow
  // for that.
  void Press() {
    scene.PressFire(true);
    scene.game.Frame();
    scene.PressFire(false);
    scene.game.Frame();
  }
  platform::Image* Button() { return scene.Controller()->LaserFireButIma.Get(); }
  // An object straight ahead, 8 units from the camera, inside the beam's volume.
  GameObject* Ahead(const std::string& tag, bool body = true) {
    GameObject* o = scene.game.World().CreateObject(tag + "Target");
    o->SetTag(tag);
    o->SetPosition({0, test::kEyeHeight, 8});
    o->AddComponent<platform::BoxCollider>();
    // Without gravity the target hangs at eye height until the shot instead of falling out of the
    // beam. Passing false for body leaves the Rigidbody out, as the vehicle test does.
    if (body) o->AddComponent<platform::Rigidbody>()->SetUseGravity(false);
    return o;
  }

  PlayerScene scene;
  // Null until Start() finds the weapon in the running scene, so a test calls Start() before it
  // reads anything through this pointer.
  LaserBarrel* laser = nullptr;
};

// Builds a new PlayerScene for each amount instead of using the fixture, since the gold is stored
// before the scene starts. The cases cover padding to two digits (5 gives 05) and one or two
// commas.
TEST(LaserGoldTextTest, GoldShowsInTheZeroCommaZeroPattern) {
  struct Case {
    int32_t gold;
    const char* text;
  };
  for (const Case& c : {Case{5, "$ 05"}, Case{1234, "$ 1,234"}, Case{0, "$ 00"}, Case{100, "$ 100"},
                        Case{1234567, "$ 1,234,567"}}) {
    PlayerScene s;
    OwnTheLaser(s, c.gold);
    s.Start();
    auto* laser = s.Weapon<LaserBarrel>();
    ASSERT_NE(laser, nullptr);
    EXPECT_EQ(laser->GoldShowText->text, c.text);
  }
}

TEST_F(LaserTest, StartWiresTheSpotTheButtonTheVolumeAndTheSpeed) {
  Start();
  Main_Camera* controller = scene.Controller();
  EXPECT_EQ(controller->LaserSpotT.Get(), laser->LaserSpotT.Get());
  ASSERT_NE(Button(), nullptr);
  EXPECT_TRUE(Button()->gameObject()->ActiveSelf());
  // The button is full right after Start() although isFireing is set at that moment, so the
  // drawing time locks the weapon without showing as a refill.
  EXPECT_FLOAT_EQ(Button()->FillAmount(), 1);
  EXPECT_EQ(laser->BoxColliderT->Parent(), controller->gameObject())
      << "the volume follows the view";
  EXPECT_EQ(laser->BoxColliderT->LocalPosition(), Vector3::Zero());
  EXPECT_FALSE(laser->BoxColliderT->ActiveSelf());
  EXPECT_FLOAT_EQ(scene.Mover()->m_MoveSpeed, 30);
  EXPECT_TRUE(scene.game.Find("Canvas/FireButton")->ActiveSelf()) << "the button itself stays";
}

TEST_F(LaserTest, PressesWhileDrawingOnlyPlayNewState) {
  Start();
  // Guards the premise: if drawing were already over, the press below would be a normal shot and
  // the test would prove nothing.
  ASSERT_TRUE(laser->isFireing);
  Press();
  EXPECT_EQ(Main_Camera::Gold, 100);
  EXPECT_FALSE(laser->ShootingEffectG->ActiveSelf());
  EXPECT_EQ(laser->idleAni->CurrentState(), "New State");
}

TEST_F(LaserTest, EachShotCostsOneGoldAndRunsTheBeamForTheClipLength) {
  // Five gold makes the label drop to a single digit, so the shot also checks that the text is
  // refreshed with its leading zero.
  Start(5);
  scene.game.RunUntil(kReady);
  ASSERT_FALSE(laser->isFireing);
  Press();
  EXPECT_EQ(Main_Camera::Gold, 4);
  EXPECT_EQ(scene.game.Prefs().Get("_Gold"), 4);
  EXPECT_EQ(laser->GoldShowText->text, "$ 04");
  EXPECT_TRUE(laser->ShootingEffectG->ActiveSelf());
  EXPECT_TRUE(laser->BoxColliderT->ActiveSelf());
  EXPECT_FALSE(laser->UIShowCloneT->Child(0)->ActiveSelf())
      << "the indicator goes while the beam is on";
  // Aiming falls to a fifth of its normal speed, 0.32 x 0.2 = 0.064, while the beam is on.
  EXPECT_NEAR(scene.Aim()->speedX, 0.32f * 0.2f, 1e-6) << "aiming slows down";
  EXPECT_TRUE(scene.Controller()->IsInvoking("LaserHitingEff"));

  // The beam's end is checked 0.05 s, or three frames, to either side of the clip length, which
  // leaves room for the frame between the press request and the shot.
  const double fired = scene.game.Now() - 2.0 / 60;  // the press request, two frames back
  const float beam = laser->laserAniClip->length;
  scene.game.RunUntil(fired + beam - 0.05);
  EXPECT_TRUE(laser->ShootingEffectG->ActiveSelf());
  scene.game.RunUntil(fired + beam + 0.05);
  EXPECT_FALSE(laser->ShootingEffectG->ActiveSelf());
  EXPECT_FALSE(laser->BoxColliderT->ActiveSelf());
  EXPECT_TRUE(laser->UIShowCloneT->Child(0)->ActiveSelf());
  EXPECT_FALSE(scene.Controller()->IsInvoking("LaserHitingEff"));
  EXPECT_EQ(laser->LaserFireEndAni->CurrentState(), "LaserFireEnd");
  // Aim speed is checked later than the beam's end, because the slowdown may last through the 0.87
  // s that follow it.
  scene.game.RunUntil(fired + beam + 0.87 + 0.05);
  EXPECT_FLOAT_EQ(scene.Aim()->speedX, 0.32f) << "aiming back to normal";
}

TEST_F(LaserTest, ButtonRefillsOverThreePointSixFourSecondsAndGatesTheNextShot) {
  Start();
  scene.game.RunUntil(kReady);
  // The press arrives in the next frame's input, at that frame's time.
  scene.PressFire(true);
  // Runs a single frame by hand rather than through Press(), whose second frame would shift the
  // start time that the narrow checks below are measured from.
  scene.game.Frame();
  const double fired = scene.game.Now();
  EXPECT_FLOAT_EQ(Button()->FillAmount(), 0);
  scene.PressFire(false);
  // Step 25 falls at 25 x 0.04 = 1.00 s, so stopping at 1.01 s catches the fill at 25 x 0.011 =
  // 0.275.
  scene.game.RunUntil(fired + 1.01);
  EXPECT_NEAR(Button()->FillAmount(), 25 * 0.011f, 1e-4) << "0.011 every 0.04 s";
  Press();  // one second after the first: refused
  EXPECT_EQ(Main_Camera::Gold, 99);
  // After 90 steps the fill is only 0.99; step 91 takes it past 1, at 91 x 0.04 = 3.64 s. The
  // checks at 3.63 s and 3.65 s sit on either side of that step, and the fill must end at exactly
  // 1.
  scene.game.RunUntil(fired + 3.63);
  EXPECT_TRUE(laser->isFireing);
  scene.game.RunUntil(fired + 3.65);
  EXPECT_FALSE(laser->isFireing) << "full after 91 steps";
  EXPECT_FLOAT_EQ(Button()->FillAmount(), 1);
  scene.game.RunUntil(fired + 3.7);
  Press();
  EXPECT_EQ(Main_Camera::Gold, 98) << "a press 3.7 s after the first fires again";
}

TEST_F(LaserTest, WithoutGoldAPressPlaysTheWeaponsSoundAndBlinksThePanel) {
  Start(1);
  scene.game.RunUntil(kReady);
  Press();
  EXPECT_EQ(Main_Camera::Gold, 0) << "the last gold is spent on a shot";
  // This press comes during the refill, yet the sound is expected, so the lack of gold has to be
  // noticed before the refill lock turns the press away.
  Press();
  EXPECT_EQ(scene.CountSounds("LaserNoGold"), 1) << "even while the refill runs";
  GameObject* panel = laser->UIShowCloneT.Get();
  scene.game.RunUntil(scene.game.Now() + 0.04);  // 0.05 s after the press, a frame ago
  EXPECT_FALSE(panel->ActiveSelf());
  // About 0.12 s after the press (one frame + 0.04 + 0.06) the panel must be showing again, which
  // bounds the blink from both sides.
  scene.game.RunUntil(scene.game.Now() + 0.06);
  EXPECT_TRUE(panel->ActiveSelf());
  // Four seconds outlast the 3.64 s refill, so only the missing gold can refuse the next press.
  // Gold must stay at 0 and not go negative.
  scene.game.RunUntil(scene.game.Now() + 4);
  Press();
  EXPECT_EQ(Main_Camera::Gold, 0);
  EXPECT_EQ(scene.CountSounds("LaserNoGold"), 2);
}

TEST_F(LaserTest, BeamBurnsBoxesAndLooseThingsBlackAndFreezesThem) {
  Start();
  scene.game.RunUntil(kReady);
  struct Case {
    const char* tag;
    // True puts the renderer on a child object, so the burn has to look below the tagged object to
    // find what to blacken.
    bool rendererOnChild;
  };
  std::vector<std::pair<GameObject*, platform::Renderer*>> targets;
  for (const Case& c :
       {Case{"WoodenBox", false}, Case{"Dynamics", true}, Case{"brokenBox", false}}) {
    GameObject* o = Ahead(c.tag);
    // Spreads the targets over x = -0.4, 0, 0.4 and z = 8, 11, 14. Small and apart, they don't
    // touch, and one beam reaches them all.
    o->SetPosition({targets.size() * 0.4f - 0.4f, test::kEyeHeight, 8.0f + 3 * targets.size()});
    o->SetLocalScale({0.3f, 0.3f, 0.3f});
    GameObject* drawn = o;
    if (c.rendererOnChild) drawn = scene.game.World().CreateObject("Model", o);
    auto* renderer = drawn->AddComponent<platform::MeshRenderer>();
    renderer->SetMaterials({platform::FindSharedMaterial("GunSteel")});
    if (std::string(c.tag) == "WoodenBox") o->AddComponent<WoodenBox>();
    o->GetComponent<platform::Rigidbody>()->SetVelocity({0, 0, 1});
    targets.emplace_back(o, renderer);
  }
  Press();
  scene.game.RunFrames(3);
  for (auto& [o, renderer] : targets) {
    SCOPED_TRACE(o->Tag());
    EXPECT_EQ(renderer->material()->color, platform::Color::Black());
    EXPECT_EQ(o->GetComponent<platform::Rigidbody>()->Constraints(),
              platform::RigidbodyConstraints::FreezePosition);
  }
  // Handles turn false once their object is removed, whereas the raw pointers in targets must not
  // be used after that.
  std::vector<platform::Handle<GameObject>> handles;
  for (auto& t : targets) handles.emplace_back(t.first);
  // Four frames, about 0.07 s, have passed since the shot, so the two checks fall near 0.47 s and
  // 0.57 s, around the 0.5 s removal.
  scene.game.RunUntil(scene.game.Now() + 0.4);
  for (const auto& h : handles) EXPECT_TRUE(h) << "still there 0.45 s after the burn";
  scene.game.RunUntil(scene.game.Now() + 0.1);
  for (const auto& h : handles) EXPECT_FALSE(h) << "removed 0.5 s after it";
}

TEST_F(LaserTest, BeamHitsDrumsAndVehiclesWithTwoThousand) {
  Start();
  scene.game.RunUntil(kReady);
  GameObject* drumObject = Ahead("Drums");
  auto* drum = drumObject->AddComponent<Drums>();
  // Life far below the damage makes repeated hits visible: one hit leaves -1990, a second would
  // leave -3990.
  drum->life = 10;
  GameObject* vehicle = Ahead("GameController", false);
  vehicle->SetPosition({0.3f, test::kEyeHeight, 14});
  auto* ai = vehicle->AddComponent<AIs>();
  // The boundary case: one hit of 2000 brings life to exactly 0, and that must already count as
  // dead.
  ai->life = 2000;
  GameObject* other = Ahead("Untagged");
  other->SetPosition({-0.3f, test::kEyeHeight, 11});
  Press();
  scene.game.RunFrames(3);
  EXPECT_EQ(drum->life, 10 - 2000) << "one hit of 2000";
  EXPECT_LE(ai->life, 0);
  EXPECT_TRUE(ai->isDie) << "a vehicle with life up to 2000 dies";
  EXPECT_FALSE(other->IsMarkedForRemoval()) << "other tags are left alone";
}

TEST_F(LaserTest, SwitchingAwayRemovesTheVolumeAndThePanelAndHidesTheRefill) {
  Start();
  // Taken before the switch so that the removal can be observed; nothing is read through laser
  // afterwards.
  const platform::Handle<GameObject> volume(laser->BoxColliderT.Get());
  const platform::Handle<GameObject> panel(laser->UIShowCloneT.Get());
  scene.Controller()->SwitchWeapons(1);
  scene.game.RunUntil(scene.game.Now() + 0.2);
  EXPECT_FALSE(volume);
  EXPECT_FALSE(panel);
  EXPECT_FALSE(Button()->gameObject()->ActiveSelf());
  EXPECT_TRUE(scene.game.Find("Canvas/FireButton")->ActiveSelf());
}

TEST_F(LaserTest, LevelEndSwitchesTheBeamOffButTheShotRunsToItsEnd) {
  Start();
  scene.game.RunUntil(kReady);
  Press();
  ASSERT_TRUE(laser->ShootingEffectG->ActiveSelf());
  // Ends the level in the middle of a shot. The effect and both animators stop by the next frame,
  // while the timed parts of the shot must still run, or the aim would stay slow and the button
  // half filled.
  scene.game.Get<FinishPlane>("LevelController")->ResultV(false);
  scene.game.Frame();
  EXPECT_FALSE(laser->ShootingEffectG->ActiveSelf());
  EXPECT_FALSE(laser->LaserFireEndAni->Enabled());
  EXPECT_FALSE(laser->idleAni->Enabled());
  EXPECT_TRUE(laser->BoxColliderT->ActiveSelf()) << "the volume stays until the beam's time is up";
  const float beam = laser->laserAniClip->length;
  scene.game.RunUntil(scene.game.Now() + beam + 0.87 + 0.1);
  EXPECT_FALSE(laser->BoxColliderT->ActiveSelf());
  EXPECT_FALSE(scene.Controller()->IsInvoking("LaserHitingEff"));
  EXPECT_FLOAT_EQ(scene.Aim()->speedX, 0.32f) << "aiming back to normal";
  // Counted from a moment well after the shot, a further 3.64 s is more than the whole refill
  // needs.
  scene.game.RunUntil(scene.game.Now() + 3.64);
  EXPECT_FALSE(laser->isFireing) << "the refill ran to its end";
  EXPECT_FLOAT_EQ(Button()->FillAmount(), 1);
}

}  // namespace
}  // namespace barrage
