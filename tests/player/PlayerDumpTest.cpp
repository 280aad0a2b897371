// The player's classes in the dump: every field of their data models under its code name, in
// declaration order, run-time state included; the values they start with; and the joystick's
// published axes and the controller's camera sway and view kick as they stand in the game scene.
#include <gtest/gtest.h>

#include <string>
#include <typeindex>
#include <vector>

#include "platform/core/ClassInfo.h"
#include "platform/render/Camera.h"
#include "player/MyJoystick.h"
#include "player/PlayerScene.h"
#include "support/Reflection.h"

namespace barrage {
namespace {

using platform::ClassInfo;
using platform::ClassRegistry;
using platform::Json;

using testsupport::FieldNames;
using testsupport::NoNames;

// Reads one field through the class registry, the way a dump does. A class or field that is not
// registered comes back as a marker string instead of crashing, so the comparison in the test
// fails with a message that names what is absent.
Json Dumped(const platform::Component& c, const char* field) {
  // typeid of a reference to a polymorphic object gives its run-time class, so callers can pass a
  // plain Component and still reach the fields of the derived class.
  const ClassInfo* info = ClassRegistry::Find(std::type_index(typeid(c)));
  if (!info) return "<unregistered>";
  const platform::FieldInfo* f = info->FindField(field);
  if (!f) return "<no field " + std::string(field) + ">";
  return f->dump(c, NoNames());
}

// The lists are compared whole, so a field added, removed, renamed or moved in a data model fails
// here until its row is changed to match. Order counts as much as the names do.
TEST(PlayerDump, EveryFieldOfTheDataModelsUnderItsCodeNameInDeclarationOrder) {
  struct Case {
    const ClassInfo* info;
    std::vector<std::string> fields;
  };
  const Case cases[] = {
      {&ClassRegistry::Of<FPSPlayer>(), {"fin", "fpController", "left", "FirstPersonCharacterT"}},
      {&ClassRegistry::Of<DragingPanl>(),
       {"fp", "moveX", "moveY", "movSpeedX", "movSpeedY", "speedX", "speedY", "tmpVec"}},
      {&ClassRegistry::Of<MyJoystick>(),
       {"MovementRange", "axesToUse", "horizontalAxisName", "verticalAxisName", "m_StartPos",
        "m_UseX", "m_UseY", "m_HorizontalVirtualAxis", "m_VerticalVirtualAxis", "JoystickA",
        "JoystickB"}},
      {&ClassRegistry::Of<FirstPersonController>(),
       {"m_IsWalking",
        "m_WalkSpeed",
        "m_RunSpeed",
        "m_RunstepLenghten",
        "m_StickToGroundForce",
        "m_GravityMultiplier",
        "m_MoveSpeed",
        "m_UseHeadBob",
        "m_StepInterval",
        "m_FootstepSounds",
        "m_JumpSound",
        "m_LandSound",
        "isRuning",
        "MyJoystickG",
        "m_Jump",
        "m_Jumping",
        "m_Input",
        "m_MoveDir",
        "m_PreviouslyGrounded",
        "m_StepCycle",
        "m_NextStep",
        "m_OriginalCameraPosition",
        "m_Camera",
        "m_CharacterController",
        "m_AudioSource",
        "m_HeadBob",
        "m_JumpBob",
        "m_FovKick"}},
  };
  for (const Case& c : cases) {
    // Names the class in the failure message, since the rows share one expectation.
    SCOPED_TRACE(c.info->name);
    EXPECT_EQ(FieldNames(*c.info), c.fields);
  }
}

// Looks at components straight from create(), with no scene loaded, so these are the defaults of
// the classes and not the values a scene gives them.
TEST(PlayerDump, ValuesWhenTheComponentIsConstructed) {
  struct Case {
    const ClassInfo* info;
    const char* field;
    // Held as Json so that one table can mix numbers, names, null and arrays. An enum such as
    // axesToUse is expected as its name, "Both", and an axis not yet published as null.
    Json value;
  };
  const Case cases[] = {
      {&ClassRegistry::Of<FPSPlayer>(), "left", 100},
      {&ClassRegistry::Of<DragingPanl>(), "moveX", 0.0},
      {&ClassRegistry::Of<DragingPanl>(), "moveY", 0.0},
      {&ClassRegistry::Of<DragingPanl>(), "movSpeedX", 0.25},
      {&ClassRegistry::Of<DragingPanl>(), "movSpeedY", 0.25},
      {&ClassRegistry::Of<MyJoystick>(), "MovementRange", 100},
      {&ClassRegistry::Of<MyJoystick>(), "axesToUse", "Both"},
      {&ClassRegistry::Of<MyJoystick>(), "horizontalAxisName", "Horizontal"},
      {&ClassRegistry::Of<MyJoystick>(), "verticalAxisName", "Vertical"},
      {&ClassRegistry::Of<MyJoystick>(), "m_HorizontalVirtualAxis", nullptr},
      {&ClassRegistry::Of<FirstPersonController>(), "m_MoveDir", Json::array({0.0, 0.0, 0.0})},
      {&ClassRegistry::Of<FirstPersonController>(), "m_Jump", false},
      {&ClassRegistry::Of<FirstPersonController>(), "m_Jumping", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.info->name + "." + c.field);
    // A new component for each row keeps the rows independent of each other.
    const auto component = c.info->create();
    EXPECT_EQ(Dumped(*component, c.field), c.value);
  }
}

TEST(PlayerDump, JoystickAxesShowTheirSceneNamesAndValuesWhileSwitchedOn) {
  test::PlayerScene s;
  s.Start();
  auto* joystick = s.game.Get<MyJoystick>("Canvas/Joystick");
  ASSERT_NE(joystick, nullptr);
  // Both coordinates come from the width, 2208 * 0.15 = 331.2 pixels, which fits the default 2208
  // by 1242 screen that Start() sets.
  const platform::Vector2 p{2208 * 0.15f, 2208 * 0.15f};  // on the joystick's touch area
  s.Down(p.x, p.y, 3);
  // Finger events are only queued until the next frame's input, so the press gets its own frame
  // before the move. The same pointer id, 3, runs through press, move and release to make them one
  // touch.
  s.game.Frame();
  s.Move(p.x + 50, p.y - 150, 3);
  s.game.Frame();
  // A move of 50 pixels right reads 0.5, as a reach of 100 pixels gives. The 150 pixels down would
  // be -1.5 but must stop at -1. The names carry the scene's "_1" ending, unlike the constructed
  // defaults tested above.
  EXPECT_EQ(Dumped(*joystick, "m_HorizontalVirtualAxis"),
            (Json{{"name", "Horizontal_1"}, {"value", 0.5}}));
  EXPECT_EQ(Dumped(*joystick, "m_VerticalVirtualAxis"),
            (Json{{"name", "Vertical_1"}, {"value", -1.0}}));

  s.Up(p.x + 50, p.y - 150, 3);
  s.game.Frame();
  // Letting go brings the value back to 0 while the axis itself stays published; only switching
  // the joystick off below turns the dumped axis into null.
  EXPECT_EQ(Dumped(*joystick, "m_HorizontalVirtualAxis")["value"], 0.0);
  // No frame runs between this call and the checks, so both axes must be gone as soon as the
  // component is disabled.
  joystick->SetEnabled(false);
  EXPECT_EQ(Dumped(*joystick, "m_HorizontalVirtualAxis"), nullptr);
  EXPECT_EQ(Dumped(*joystick, "m_VerticalVirtualAxis"), nullptr);
}

TEST(PlayerDump, ControllerShowsTheSwayAndTheViewKickItSetUpOnTheCamera) {
  test::PlayerScene s;
  s.Start();
  FirstPersonController* mover = s.Mover();
  const auto* camera = s.Camera()->GetComponent<platform::Camera>();
  ASSERT_NE(camera, nullptr);
  const Json sway = Dumped(*mover, "m_HeadBob");
  // Compared with the controller's live field and not a fixed number, so the scene's step interval
  // can be tuned without touching this test.
  EXPECT_EQ(sway["m_BobBaseInterval"], mover->m_StepInterval)
      << "the sway's cycle is the step interval";
  EXPECT_EQ(sway["m_OriginalCameraPosition"], Dumped(*mover, "m_OriginalCameraPosition"));
  // Holds because the player stands still after Start(): with no kick under way, the camera's
  // present field of view is still the one the kick remembers.
  EXPECT_EQ(Dumped(*mover, "m_FovKick")["originalFov"], camera->fieldOfView);
  EXPECT_EQ(Dumped(*mover, "m_JumpBob")["m_Offset"], 0.0) << "standing still, no dip";
}

}  // namespace
}  // namespace barrage
