// Clips, controllers and the Animator: sampling, clip lengths, transitions on the boolean
// parameter, no restart of the playing state, a switched-off controller holding its pose, and
// the load faults of both formats.
#include <gtest/gtest.h>

#include "platform/anim/Animator.h"
#include "platform/automation/EventLog.h"
#include "platform/core/Engine.h"
#include "platform/render/Renderer.h"

namespace platform {
namespace {

// Loads small clips and controllers from JSON text, plays them on an object in a World and
// compares pose, state, clip time and logged events after a counted number of frames. The fixture
// loads the clips before the controller, since a state that names an unknown clip is refused, then
// attaches the Animator and runs one frame to start the clock. From there the tests give times as
// frame counts at this step: 15 frames are 0.25 s. Track sampling and the load faults need no
// world and run without the fixture.
constexpr double kFrame = 1.0 / 60;

// Loads `text` with `loader` as the asset `name`; the fault message, or "" on success.
template <class F>
std::string Load(F loader, const char* text, const std::string& name) {
  // This path heads the fault message, which is why the expected errors below start with
  // "content/x/Bad.json: ".
  LoadContext ctx("content/x/" + name + ".json");
  const bool ok = loader(Json::parse(text), name, ctx);
  // The loader's result and the context have to agree: a refusal without a recorded fault fails
  // here, and so does a success with one.
  EXPECT_EQ(ok, !ctx.Failed());
  return ctx.Error();
}

// The camera's shake: a 0.5 s clip that moves the object up and back, a resting state without a
// clip, and the way back to rest once "ToNewState" is true and the shake has run to its end.
class AnimatorTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // No "length" is given, so the clip ends at its last key, 0.5 s. A failed ASSERT in SetUp also
    // keeps the test body from running.
    ASSERT_EQ(Load(LoadAnimationClip, R"({"tracks": [{"property": "position", "keys": [
        {"time": 0, "value": [0, 0, 0]}, {"time": 0.25, "value": [0, 1, 0]},
        {"time": 0.5, "value": [0, 0, 0]}]}]})",
                   "TestShake"),
              "");
    ASSERT_EQ(
        Load(LoadAnimationClip, R"({"length": 2, "loop": true, "tracks": [{"property": "scale",
        "keys": [{"time": 0, "value": [1, 1, 1]}, {"time": 2, "value": [3, 3, 3]}]}]})",
             "TestGrow"),
        "");
    // Leaving "shockOnFire" takes both the parameter and the clip's end. The "*" transition starts
    // from any state and has no exit time. Both parameters start as false, so nothing moves until
    // a test sets one.
    ASSERT_EQ(Load(LoadAnimatorController, R"({"defaultState": "rest",
        "parameters": {"ToNewState": false, "Grow": false},
        "states": [{"name": "rest"}, {"name": "shockOnFire", "clip": "TestShake"},
                   {"name": "grow", "clip": "TestGrow", "speed": 2}],
        "transitions": [{"from": "shockOnFire", "to": "rest", "when": {"ToNewState": true}, "exitTime": true},
                        {"from": "*", "to": "grow", "when": {"Grow": true}}]})",
                   "TestCamera"),
              "");
    camera = world.CreateObject("Camera");
    animator = camera->AddComponent<Animator>();
    animator->controller = Assets<AnimatorController>::Find("TestCamera");
    Frames(1);  // the first frame has no time; from here each frame is 1/60 s
  }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) world.RunFrame(kFrame);
  }

  // Has to be declared before the event log, which is constructed from it; members are also
  // destroyed in reverse order, so the log goes first.
  World world;
  EventLog eventLog{world};  // the test reads what left the game
  GameObject* camera = nullptr;
  Animator* animator = nullptr;
};

TEST(AnimationTrack, SamplesHoldAtTheEndsAndInterpolateBetweenKeys) {
  AnimationTrack track;
  track.keys = {{0.5f, {2, 0, 0, 0}}, {1.5f, {4, -2, 10, 0}}};
  struct Case {
    float time;
    float x, y, z;
  };
  // The keys are 1 s apart, so 1.25 s is three quarters of the way: x = 2 + 0.75 * 2 = 3.5, y =
  // -1.5, z = 7.5. Times 0 and 9 lie outside the keys and give the first and the last value.
  const Case cases[] = {{0, 2, 0, 0},      {0.5f, 2, 0, 0},
                        {1.0f, 3, -1, 5},  {1.25f, 3.5f, -1.5f, 7.5f},
                        {1.5f, 4, -2, 10}, {9, 4, -2, 10}};
  for (const Case& c : cases) {
    const auto v = track.Sample(c.time);
    EXPECT_FLOAT_EQ(v[0], c.x) << "t=" << c.time;
    EXPECT_FLOAT_EQ(v[1], c.y) << "t=" << c.time;
    EXPECT_FLOAT_EQ(v[2], c.z) << "t=" << c.time;
  }
}

TEST_F(AnimatorTest, ClipLengthsAreReadableByClipAndByState) {
  EXPECT_FLOAT_EQ(ClipLength("TestShake"), 0.5f);  // from the last key
  EXPECT_FLOAT_EQ(ClipLength("TestGrow"), 2.0f);   // given
  // An unknown clip reads as length 0 and is not an error; a state without a clip, like "rest"
  // below, does the same.
  EXPECT_FLOAT_EQ(ClipLength("NoSuchClip"), 0.0f);
  EXPECT_FLOAT_EQ(animator->StateLength("shockOnFire"), 0.5f);
  EXPECT_FLOAT_EQ(animator->StateLength("rest"), 0.0f);
}

TEST_F(AnimatorTest, TransitionOnTheBoolWaitsForTheClipsEnd) {
  animator->SetBool("ToNewState", true);
  animator->Play("shockOnFire");
  Frames(15);  // 0.25 s: the top of the shake
  EXPECT_EQ(animator->CurrentState(), "shockOnFire");
  EXPECT_NEAR(camera->LocalPosition().y, 1.0f, 1e-4f);
  Frames(14);  // 0.483 s: still shaking although the parameter holds
  EXPECT_EQ(animator->CurrentState(), "shockOnFire");
  Frames(1);  // 0.5 s: the clip has reached its end
  EXPECT_EQ(animator->CurrentState(), "rest");
  // The end pose is still applied on the frame that leaves the state. At 29 frames y is about
  // 0.067, so stopping at that pose would miss the tolerance.
  EXPECT_NEAR(camera->LocalPosition().y, 0.0f, 1e-4f);
}

TEST_F(AnimatorTest, WithoutTheBoolTheShakeHoldsItsLastPose) {
  animator->Play("shockOnFire");
  // 0.75 s. The clip does not loop, so its time has run out and the object keeps the last key's
  // value.
  Frames(45);  // past the clip's end, but "ToNewState" is false
  EXPECT_EQ(animator->CurrentState(), "shockOnFire");
  EXPECT_NEAR(camera->LocalPosition().y, 0.0f, 1e-4f);
  animator->SetBool("ToNewState", true);
  // The end was passed long ago, so the parameter was the one condition still open and a single
  // frame is enough.
  Frames(1);
  EXPECT_EQ(animator->CurrentState(), "rest");
}

TEST_F(AnimatorTest, AnyStateTransitionsLeaveWhicheverStatePlays) {
  animator->Play("shockOnFire");
  Frames(3);
  animator->SetBool("Grow", true);
  Frames(1);  // no exit time: the condition alone decides
  EXPECT_EQ(animator->CurrentState(), "grow");
  Frames(30);  // the transition does not re-enter its own target
  // 30 frames are 0.5 s, and speed 2 makes that 1.0 s of state time. "Grow" is still true and "*"
  // matches "grow" as well, so entering it again on each frame would hold the time near 0.
  EXPECT_NEAR(animator->StateTime(), 1.0f, 1e-3f);
}

TEST_F(AnimatorTest, PlayingThePlayingStateDoesNotRestartIt) {
  animator->SetBool("ToNewState", true);
  animator->Play("shockOnFire");
  Frames(10);
  const float before = animator->StateTime();
  animator->Play("shockOnFire");
  EXPECT_FLOAT_EQ(animator->StateTime(), before);
  const auto& events = EventsOf(world);
  // Both Play calls are logged, the one without effect too. Setting the parameter and resting in
  // the default state add no event.
  ASSERT_EQ(events.size(), 2u);
  EXPECT_EQ(events[0].kind, "anim");
  EXPECT_EQ(events[0].object, "Camera");
  EXPECT_EQ(events[0].name, "shockOnFire");
  // The argument tells whether the call started the state: true for the first Play, false for the
  // repeated one.
  EXPECT_EQ(events[0].args, Json::array({true}));
  EXPECT_EQ(events[1].args, Json::array({false}));
}

TEST_F(AnimatorTest, StateSpeedAndLoopingDriveTheClipsTime) {
  animator->Play("grow");  // speed 2 over a 2 s looping clip: one loop a second
  Frames(30);
  // 0.5 s at speed 2 is clip time 1.0, halfway from scale 1 to scale 3.
  EXPECT_NEAR(camera->LocalScale().x, 2.0f, 1e-3f);
  Frames(45);  // 1.25 s: a quarter into the second loop
  // 75 frames in all give clip time 2.5, which wraps to 0.5 in the 2 s loop: 1 + 2 * 0.5 / 2 =
  // 1.5.
  EXPECT_NEAR(camera->LocalScale().x, 1.5f, 1e-3f);
}

TEST_F(AnimatorTest, ASwitchedOffControllerHoldsItsPose) {
  animator->SetBool("ToNewState", true);
  animator->Play("shockOnFire");
  Frames(9);  // 0.15 s
  const float held = camera->LocalPosition().y;
  // At 0.15 s y is 0.15 / 0.25 = 0.6, on the way up, so a return to rest or a further step would
  // both be seen.
  EXPECT_GT(held, 0.5f);
  animator->SetEnabled(false);
  // A whole second, twice the clip's length. "ToNewState" is true, so if time still ran the state
  // would have changed to "rest".
  Frames(60);
  EXPECT_FLOAT_EQ(camera->LocalPosition().y, held);
  EXPECT_EQ(animator->CurrentState(), "shockOnFire");
  animator->SetEnabled(true);
  Frames(6);  // goes on from where it stood: 0.25 s
  EXPECT_NEAR(camera->LocalPosition().y, 1.0f, 1e-4f);
}

TEST_F(AnimatorTest, UnknownStatesAndParametersChangeNothing) {
  animator->SetBool("ToNewState", true);
  animator->Play("shockOnFire");
  animator->Play("NoSuchState");
  animator->SetBool("NoSuchParameter", true);
  // Read without running a frame: Play takes effect at once, and the unknown name did not replace
  // the playing state.
  EXPECT_EQ(animator->CurrentState(), "shockOnFire");
  // Setting an unknown parameter does not create it, so reading it still gives false.
  EXPECT_FALSE(animator->GetBool("NoSuchParameter"));
}

TEST_F(AnimatorTest, ColourTracksTintTheRenderersOwnMaterial) {
  ASSERT_EQ(Load(LoadAnimationClip, R"({"tracks": [{"path": "Body", "property": "color", "keys": [
      {"time": 0, "value": [1, 1, 1, 1]}, {"time": 1, "value": [1, 0, 0, 0]}]}]})",
                 "TestFade"),
            "");
  // No "defaultState" and no Play call below: the single state plays from the start.
  ASSERT_EQ(Load(LoadAnimatorController, R"({"states": [{"name": "msgEnd", "clip": "TestFade"}]})",
                 "TestFader"),
            "");
  auto shared = std::make_unique<Material>();
  shared->name = "TestWhite";
  // Add takes over the material, so `shared` is empty afterwards; the returned pointer is what the
  // test goes on with.
  Material* white = Assets<Material>::Add(std::move(shared));
  // A child of the animated object, under the name that the track's "path" gives.
  GameObject* body = world.CreateObject("Body", camera);
  auto* renderer = body->AddComponent<MeshRenderer>();
  renderer->materials = {white};
  animator->controller = Assets<AnimatorController>::Find("TestFader");
  Frames(30);
  ASSERT_NE(renderer->InstanceOf(0), nullptr);
  // 30 frames are half of the 1 s fade, so green and alpha have gone from 1 to 0.5.
  EXPECT_NEAR(renderer->InstanceOf(0)->color.g, 0.5f, 1e-3f);
  EXPECT_NEAR(renderer->InstanceOf(0)->color.a, 0.5f, 1e-3f);
  // The fade goes to the renderer's own instance. Writing to the shared material would tint
  // whatever else uses it.
  EXPECT_EQ(white->color, Color::White());
}

TEST(AnimationContent, BadFilesAreRejectedWithFileAndPlace) {
  struct Case {
    bool controller;
    const char* text;
    const char* error;
  };
  // The messages are compared whole, with place and wording. Key times have to rise strictly, so a
  // second key at 0.5 is refused, and a transition needs a condition or an exit time.
  const Case cases[] = {
      {false, R"({"tracks": [{"property": "colour", "keys": [{"time": 0, "value": [1, 1, 1]}]}]})",
       "content/x/Bad.json: $.tracks[0].property: unknown property 'colour' (known: position, "
       "rotation, scale, color)"},
      {false, R"({"tracks": [{"property": "scale", "keys": [{"time": 0.5, "value": [1, 1, 1]},
                                                          {"time": 0.5, "value": [2, 2, 2]}]}]})",
       "content/x/Bad.json: $.tracks[0].keys[1].time: key times must increase (0.5 follows 0.5)"},
      {false, R"({"tracks": [{"property": "scale", "keys": []}]})",
       "content/x/Bad.json: $.tracks[0].keys: expected a non-empty array of keys"},
      {false, R"({"lenght": 1})",
       "content/x/Bad.json: $.lenght: unknown key 'lenght' (known: length, loop, tracks)"},
      {false, R"({"loop": true})",
       "content/x/Bad.json: $.loop: a looping clip needs a length above 0"},
      {true, R"({"states": [{"name": "a", "clip": "NoSuchClip"}]})",
       "content/x/Bad.json: $.states[0].clip: unknown animation clip 'NoSuchClip'"},
      {true, R"({"states": [{"name": "a"}, {"name": "a"}]})",
       "content/x/Bad.json: $.states[1].name: state 'a' is defined twice"},
      {true,
       R"({"states": [{"name": "a"}], "transitions": [{"from": "a", "to": "b", "exitTime": true}]})",
       "content/x/Bad.json: $.transitions[0].to: unknown state 'b'"},
      {true,
       R"({"states": [{"name": "a"}, {"name": "b"}], "transitions": [{"from": "a", "to": "b"}]})",
       "content/x/Bad.json: $.transitions[0]: a transition needs a condition (\"when\") or "
       "\"exitTime\": true"},
      {true, R"({"states": [{"name": "a"}, {"name": "b"}],
                 "transitions": [{"from": "a", "to": "b", "when": {"Go": true}}]})",
       "content/x/Bad.json: $.transitions[0].when.Go: unknown parameter 'Go'"},
      {true, R"({"defaultState": "b", "states": [{"name": "a"}]})",
       "content/x/Bad.json: $.defaultState: unknown state 'b'"},
      {true, R"({"states": []})", "content/x/Bad.json: $: a controller needs at least one state"},
  };
  for (const Case& c : cases) {
    // `controller` picks the loader, as the two formats have different keys; Load() also checks
    // that the loader itself reported the failure.
    const std::string error = c.controller ? Load(LoadAnimatorController, c.text, "Bad")
                                           : Load(LoadAnimationClip, c.text, "Bad");
    EXPECT_EQ(error, c.error) << c.text;
  }
}

}  // namespace
}  // namespace platform
