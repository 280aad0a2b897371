// Movement on the real game scene: the floating joystick's range and axes, the controller's choice
// of axes, dead band and speed, the jump at the weapon's speed, footsteps, head bob and pushes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <utility>

#include "platform/input/Input.h"
#include "platform/physics/CharacterController.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Rigidbody.h"
#include "platform/render/gl/Pictures.h"
#include "platform/ui/Image.h"
#include "player/MyJoystick.h"
#include "player/PlayerScene.h"

namespace barrage {
namespace {

using platform::GameObject;
using platform::Input;
using platform::Vector3;
using test::PlayerScene;

// A point well inside the joystick's touch area (the lower left of the screen) for a screen of
// `width` pixels.
platform::Vector2 JoystickPoint(int width) {
  return {width * 0.15f, width * 0.15f};
}

TEST(JoystickTest, RangeFollowsTheScreenWidthAndTheAxesSpanMinusOneToOne) {
  struct Case {
    int width, height;
    int range;
  };
  for (const Case& c : {Case{2208, 1242, 100}, Case{1104, 621, 50}}) {
    SCOPED_TRACE(c.width);
    PlayerScene scene;
    scene.Start(c.width, c.height);
    auto* joystick = scene.game.Get<MyJoystick>("Canvas/Joystick");
    ASSERT_NE(joystick, nullptr);
    EXPECT_EQ(joystick->MovementRange, c.range);

    const platform::Vector2 p = JoystickPoint(c.width);
    scene.Down(p.x, p.y);
    scene.game.Frame();
    GameObject* base = joystick->JoystickA.Get();
    ASSERT_NE(base, nullptr);
    EXPECT_TRUE(base->ActiveSelf()) << "the base appears where the finger went down";
    EXPECT_FLOAT_EQ(base->Position().x, p.x);
    EXPECT_FLOAT_EQ(base->Position().y, p.y);
    EXPECT_FALSE(scene.Mover()->m_IsWalking) << "the controller hears the finger";

    // Far beyond the range: the knob stops at the range on each axis.
    scene.Move(p.x + 400, p.y - 400);
    scene.game.Frame();
    EXPECT_FLOAT_EQ(joystick->JoystickB->Position().x - p.x, static_cast<float>(c.range));
    EXPECT_FLOAT_EQ(joystick->JoystickB->Position().y - p.y, static_cast<float>(-c.range));
    EXPECT_FLOAT_EQ(Input::GetAxis("Horizontal_1"), 1);
    EXPECT_FLOAT_EQ(Input::GetAxis("Vertical_1"), -1);

    // Half the range to the left; fractions of a pixel are dropped.
    scene.Move(p.x - c.range / 2.0f - 0.7f, p.y + 0.4f);
    scene.game.Frame();
    EXPECT_FLOAT_EQ(Input::GetAxis("Horizontal_1"), -0.5f);
    EXPECT_FLOAT_EQ(Input::GetAxis("Vertical_1"), 0);

    scene.Up(p.x - 10, p.y);
    scene.game.Frame();
    EXPECT_FLOAT_EQ(Input::GetAxis("Horizontal_1"), 0) << "zeroed at once on release";
    EXPECT_FLOAT_EQ(Input::GetAxis("Vertical_1"), 0);
    EXPECT_FALSE(base->ActiveSelf());
    EXPECT_TRUE(scene.Mover()->m_IsWalking);
  }
}

// How much of a picture covers the point (u, v) of its square, 0..1 (u right, v up).
float CoverAt(const platform::gl::Picture& p, float u, float v) {
  const int x = std::min(p.width - 1, static_cast<int>(u * p.width));
  const int y = std::min(p.height - 1, static_cast<int>((1 - v) * p.height));
  return p.rgba[(static_cast<size_t>(y) * p.width + x) * 4 + 3] / 255.0f;
}

// The joystick a finger brings up is round: a base disc with a rim and a round knob, each drawn
// from a picture that covers its circle and leaves the corners of its square clear.
TEST(JoystickTest, TheBaseAndTheKnobAreDrawnRound) {
  PlayerScene scene;
  scene.Start();
  auto* joystick = scene.game.Get<MyJoystick>("Canvas/Joystick");
  const platform::Vector2 p = JoystickPoint(2208);
  scene.Down(p.x, p.y);
  scene.game.Frame();
  for (GameObject* part : {joystick->JoystickA.Get(), joystick->JoystickB.Get()}) {
    SCOPED_TRACE(part->Name());
    ASSERT_TRUE(part->ActiveInHierarchy());
    const auto* image = part->GetComponent<platform::Image>();
    ASSERT_NE(image, nullptr);
    const platform::gl::Picture* picture = platform::gl::FindPicture(image->sprite);
    ASSERT_NE(picture, nullptr) << "a plain rectangle: \"" << image->sprite << "\"";
    EXPECT_EQ(picture->width, picture->height);
    for (const auto& [u, v] :
         {std::pair{0.02f, 0.02f}, {0.98f, 0.02f}, {0.02f, 0.98f}, {0.98f, 0.98f}, {0.12f, 0.12f}})
      EXPECT_EQ(CoverAt(*picture, u, v), 0) << "corner " << u << ", " << v;
    for (const auto& [u, v] : {std::pair{0.5f, 0.5f}, {0.5f, 0.04f}, {0.04f, 0.5f}, {0.8f, 0.8f}})
      EXPECT_GT(CoverAt(*picture, u, v), 0.2f) << "inside the circle " << u << ", " << v;
    EXPECT_GT(image->color.a, 0.3f) << "visible over a bright sky";
  }
  // The base's rim stands out from its inside.
  const platform::gl::Picture* base =
      platform::gl::FindPicture(joystick->JoystickA->GetComponent<platform::Image>()->sprite);
  EXPECT_GT(CoverAt(*base, 0.5f, 0.03f), CoverAt(*base, 0.5f, 0.3f) + 0.3f);
}

TEST(JoystickTest, HeldJoystickMovesAtTheWeaponSpeedAndReleaseStopsAtTheNextStep) {
  PlayerScene scene;
  scene.Start();
  const platform::Vector2 p = JoystickPoint(2208);
  scene.Down(p.x, p.y);
  scene.Move(p.x, p.y + 30);  // a small push forwards still runs at full speed
  scene.game.RunFrames(3);
  FirstPersonController* mover = scene.Mover();
  EXPECT_NEAR(mover->m_Input.y, 0.3f, 1e-6);
  EXPECT_NEAR(mover->m_MoveDir.z, 25, 1e-3) << "the Gatling gun's running speed";
  const float z0 = scene.Player()->Position().z;
  scene.game.RunUntil(scene.game.Now() + 0.5);
  EXPECT_NEAR(scene.Player()->Position().z - z0, 25 * 0.5f, 1.0f);

  scene.Up(p.x, p.y + 30);
  scene.game.RunFrames(2);
  EXPECT_EQ(mover->m_Input.x, 0);
  EXPECT_EQ(mover->m_Input.y, 0);
  const float z1 = scene.Player()->Position().z;
  scene.game.RunFrames(10);
  EXPECT_NEAR(scene.Player()->Position().z, z1, 1e-3) << "stands still once released";
}

// Keyboard or gamepad axes move the player only when pushed nearly all the way.
TEST(ControllerTest, KeyboardAxesHaveADeadBandOfNineTenths) {
  struct Case {
    float value;
    float input;
  };
  PlayerScene scene;
  scene.Start();
  for (const Case& c : {Case{0.5f, 0}, Case{0.89f, 0}, Case{-0.899f, 0}, Case{0.9f, 0.9f},
                        Case{-0.95f, -0.95f}, Case{1, 1}}) {
    SCOPED_TRACE(c.value);
    // A virtual axis of the same name stands in for a half-tilted gamepad stick.
    platform::VirtualAxis stick("Vertical");
    stick.Update(c.value);
    scene.game.RunFrames(2);
    EXPECT_FLOAT_EQ(scene.Mover()->m_Input.y, c.input);
    EXPECT_FLOAT_EQ(scene.Mover()->m_MoveDir.z, c.input == 0 ? 0.0f : std::copysign(20.0f, c.input))
        << "the walking speed of the scene";
  }
}

TEST(ControllerTest, KeysWalkAtTheWalkingSpeed) {
  PlayerScene scene;
  scene.Start();
  scene.Key("D", true);
  scene.game.RunFrames(3);
  EXPECT_FLOAT_EQ(scene.Mover()->m_Input.x, 1);
  EXPECT_NEAR(scene.Mover()->m_MoveDir.x, scene.Mover()->m_WalkSpeed, 1e-4);
  scene.Key("D", false);
  scene.game.RunFrames(2);
  EXPECT_EQ(scene.Mover()->m_MoveDir.x, 0);
}

TEST(ControllerTest, JumpRisesAtTheSpeedTheWeaponInHandSet) {
  struct Case {
    int weapon;
    float speed;
  };
  for (const Case& c : {Case{1, 25}, Case{0, 35}, Case{2, 30}}) {
    SCOPED_TRACE(c.weapon);
    PlayerScene scene;
    scene.game.Prefs().Set("_isBuy.800 Shotgun", 1);
    scene.game.Prefs().Set("_isBuyIon laser cannon", 1);
    scene.game.Prefs().Set("_WeaponsInx", c.weapon);
    scene.Start();
    FirstPersonController* mover = scene.Mover();
    ASSERT_FLOAT_EQ(mover->m_MoveSpeed, c.speed);
    ASSERT_TRUE(mover->m_CharacterController->IsGrounded());
    const int landings = scene.CountSounds("PlayerLand");
    scene.Key("Space", true);
    // The press is seen in the frame's update; the next physics step starts the jump.
    float rise = 0;
    for (int i = 0; i < 5 && !mover->m_Jumping; ++i) {
      const float before = scene.Player()->Position().y;
      scene.game.Frame();
      rise = scene.Player()->Position().y - before;
    }
    ASSERT_TRUE(mover->m_Jumping);
    EXPECT_FALSE(mover->m_Jump) << "the request is used up";
    EXPECT_FLOAT_EQ(mover->m_MoveDir.y, c.speed);
    EXPECT_NEAR(rise, c.speed * 0.02f, 1e-3) << "one physics step at the jump speed";
    scene.Key("Space", false);
    scene.game.RunUntil(scene.game.Now() + 3);
    EXPECT_FALSE(mover->m_Jumping) << "landed again";
    EXPECT_TRUE(mover->m_CharacterController->IsGrounded());
    EXPECT_EQ(scene.CountSounds("PlayerJump"), 1);
    EXPECT_EQ(scene.CountSounds("PlayerLand"), landings + 1);
  }
}

TEST(ControllerTest, FootstepsNeverRepeatAClipAndTheCameraBobsOnlyWhileWalking) {
  PlayerScene scene(3);
  scene.Start();
  GameObject* camera = scene.Camera();
  const float restHeight = scene.Mover()->m_OriginalCameraPosition.y;
  scene.Key("W", true);
  float lowest = restHeight, highest = restHeight;
  for (int i = 0; i < 240; ++i) {
    scene.game.Frame();
    lowest = std::min(lowest, camera->LocalPosition().y);
    highest = std::max(highest, camera->LocalPosition().y);
  }
  scene.Key("W", false);
  scene.game.RunFrames(5);
  EXPECT_GT(highest - lowest, 0.05f) << "the head bobs while walking";
  EXPECT_FLOAT_EQ(camera->LocalPosition().y, restHeight) << "and rests at its height when standing";

  std::vector<std::string> steps;
  for (const std::string& s : scene.Sounds("Player"))
    if (s.rfind("Footstep", 0) == 0) steps.push_back(s);
  ASSERT_GE(steps.size(), 5u) << "4 s of walking at 20 units a second";
  for (size_t i = 1; i < steps.size(); ++i) EXPECT_NE(steps[i], steps[i - 1]) << "step " << i;
}

TEST(ControllerTest, WalkingIntoALooseBodyPushesIt) {
  PlayerScene scene;
  scene.Start();
  GameObject* crate = scene.game.World().CreateObject("Crate");
  crate->SetPosition({0, 0.5f, 3});
  crate->AddComponent<platform::BoxCollider>();
  auto* body = crate->AddComponent<platform::Rigidbody>();
  body->SetMass(2);
  scene.Key("W", true);
  // The capsule stops at the crate; the touch shoves the crate with a tenth of its velocity.
  float fastest = 0;
  for (int i = 0; i < 30; ++i) {
    scene.game.Frame();
    fastest = std::max(fastest, body->Velocity().z);
  }
  EXPECT_GT(fastest, 0.4f) << "an impulse of 0.1 x 16 on a body of mass 2, less friction";
  EXPECT_GT(crate->Position().z, 3.05f) << "the crate was shoved along";
  EXPECT_NEAR(crate->Position().x, 0, 0.05f);
}

TEST(ControllerTest, WalkingOnTopOfALooseBodyDoesNotPushIt) {
  PlayerScene scene;
  scene.Start();
  GameObject* slab = scene.game.World().CreateObject("Slab");
  slab->SetPosition({0, 0.5f, 4});
  slab->SetLocalScale({6, 1, 6});
  slab->AddComponent<platform::BoxCollider>();
  auto* body = slab->AddComponent<platform::Rigidbody>();
  body->SetMass(2);
  scene.Player()->SetPosition({0, 2.05f, 2});
  scene.game.RunFrames(30);
  ASSERT_TRUE(scene.Mover()->m_CharacterController->IsGrounded()) << "standing on the slab";
  ASSERT_GT(scene.Player()->Position().y, 1.9f);
  const Vector3 start = slab->Position();
  scene.Key("W", true);
  float fastest = 0;
  for (int i = 0; i < 9; ++i) {  // 0.15 s at 20 units a second: 3 units, still on the slab
    scene.game.Frame();
    fastest = std::max(fastest, std::abs(body->Velocity().z));
  }
  scene.Key("W", false);
  EXPECT_GT(scene.Player()->Position().z, 4) << "walked along the top";
  EXPECT_LT(fastest, 0.05f) << "what the player stands on is not shoved";
  EXPECT_NEAR(slab->Position().z, start.z, 0.01f);
}

}  // namespace
}  // namespace barrage
