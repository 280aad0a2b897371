// The floating joystick: base at the touch, knob within range, axes from the knob's offset.
#include "player/MyJoystick.h"

#include <algorithm>
#include <cmath>

#include "platform/content/JsonReader.h"

namespace platform {

namespace {
// Turns a finger's drag into two axis values between -1 and 1. OnEnable makes the axes and
// OnDisable removes them; Start scales the range to the screen and finds the base and its knob. A
// touch then sets m_StartPos, each drag measures the knob's offset from it and divides by
// MovementRange, and lifting the finger returns the axes to 0. The codecs above the class handle
// the axis option by name and let the axes be dumped but not loaded.
const EnumNames<barrage::MyJoystick::AxisOption> kAxisOptions[] = {
    {barrage::MyJoystick::AxisOption::Both, "Both"},
    {barrage::MyJoystick::AxisOption::OnlyHorizontal, "OnlyHorizontal"},
    {barrage::MyJoystick::AxisOption::OnlyVertical, "OnlyVertical"}};
}  // namespace

bool FieldCodec<barrage::MyJoystick::AxisOption>::Load(const Json& j,
                                                       barrage::MyJoystick::AxisOption& out,
                                                       LoadContext& ctx) {
  return ReadEnum(j, out, kAxisOptions, "axis option", ctx, true);
}

Json FieldCodec<barrage::MyJoystick::AxisOption>::Dump(const barrage::MyJoystick::AxisOption& v,
                                                       const DumpContext&) {
  return EnumName(v, kAxisOptions);
}

bool FieldCodec<std::shared_ptr<VirtualAxis>>::Load(const Json&, std::shared_ptr<VirtualAxis>&,
                                                    LoadContext& ctx) {
  ctx.Fail("a joystick's axes are made when it is switched on, not set in content");
  return false;
}

// An axis that is not in use, or whose joystick is switched off, dumps as null.
Json FieldCodec<std::shared_ptr<VirtualAxis>>::Dump(const std::shared_ptr<VirtualAxis>& v,
                                                    const DumpContext&) {
  if (!v) return nullptr;
  return Json{{"name", v->Name()}, {"value", v->GetValue()}};
}

}  // namespace platform

namespace barrage {

using platform::Vector3;

void MyJoystick::Describe(platform::ClassBuilder<MyJoystick>& c) {
  c.Field("MovementRange", &MyJoystick::MovementRange)
      .Field("axesToUse", &MyJoystick::axesToUse)
      .Field("horizontalAxisName", &MyJoystick::horizontalAxisName)
      .Field("verticalAxisName", &MyJoystick::verticalAxisName)
      .State("m_StartPos", &MyJoystick::m_StartPos)
      .State("m_UseX", &MyJoystick::m_UseX)
      .State("m_UseY", &MyJoystick::m_UseY)
      .State("m_HorizontalVirtualAxis", &MyJoystick::m_HorizontalVirtualAxis)
      .State("m_VerticalVirtualAxis", &MyJoystick::m_VerticalVirtualAxis)
      .State("JoystickA", &MyJoystick::JoystickA)
      .State("JoystickB", &MyJoystick::JoystickB);
}

void MyJoystick::OnEnable() {
  CreateVirtualAxes();
}

void MyJoystick::OnDisable() {
  // Remove has to come before reset, which gives up the pointer it is called through.
  if (m_HorizontalVirtualAxis) m_HorizontalVirtualAxis->Remove();
  if (m_VerticalVirtualAxis) m_VerticalVirtualAxis->Remove();
  m_HorizontalVirtualAxis.reset();
  m_VerticalVirtualAxis.reset();
}

// An unused direction keeps a null axis, which the other methods check for. The names come from
// the scene data; FirstPersonController looks for its joystick input under "Horizontal_1" and
// "Vertical_1".
void MyJoystick::CreateVirtualAxes() {
  m_UseX = axesToUse == AxisOption::Both || axesToUse == AxisOption::OnlyHorizontal;
  m_UseY = axesToUse == AxisOption::Both || axesToUse == AxisOption::OnlyVertical;
  if (m_UseX) m_HorizontalVirtualAxis = std::make_shared<platform::VirtualAxis>(horizontalAxisName);
  if (m_UseY) m_VerticalVirtualAxis = std::make_shared<platform::VirtualAxis>(verticalAxisName);
}

void MyJoystick::Start() {
  const float width = static_cast<float>(GetWorld().ScreenWidth());
  // Scaled in place, so running this twice would scale twice. The cast drops the fraction: on a
  // screen half the reference width, 101 becomes 50.
  MovementRange = static_cast<int>(width / kReferenceWidth * static_cast<float>(MovementRange));
  JoystickA = gameObject()->Child(0);
  JoystickB = JoystickA ? JoystickA->Child(0) : nullptr;
}

void MyJoystick::OnPointerDown(const platform::PointerEventData& e) {
  // Stored before the check for a base, so drags are still measured correctly without one. The z
  // comes from the base to keep its depth when it moves.
  m_StartPos = {e.position.x, e.position.y, 0};
  if (!JoystickA) return;
  m_StartPos.z = JoystickA->Position().z;
  JoystickA->SetActive(true);
  JoystickA->SetPosition(m_StartPos);
  if (JoystickB) JoystickB->SetPosition(m_StartPos);
}

void MyJoystick::OnDrag(const platform::PointerEventData& e) {
  const float range = static_cast<float>(MovementRange);
  Vector3 offset;
  // The offset is cut to whole units, then clamped per axis, so the knob's area is a square and a
  // corner gives (1, 1). With range 100 and a start at 300, a touch at 350.7 gives 50 and an axis
  // of 0.5; one at 450 is held at 100 and gives 1.
  if (m_UseX) offset.x = std::clamp(std::trunc(e.position.x - m_StartPos.x), -range, range);
  if (m_UseY) offset.y = std::clamp(std::trunc(e.position.y - m_StartPos.y), -range, range);
  Vector3 knob = m_StartPos + offset;
  if (JoystickB) {
    JoystickB->SetPosition(knob);
    // Read back so that the axes follow where the knob really is; without a knob the computed
    // position serves.
    knob = JoystickB->Position();
  }
  UpdateVirtualAxes(knob);
}

void MyJoystick::OnPointerUp(const platform::PointerEventData& e) {
  if (JoystickB && JoystickA) JoystickB->SetPosition(JoystickA->Position());
  if (JoystickA) JoystickA->SetActive(false);
  // Without this the axes would keep the last drag's value after the finger has gone.
  if (m_HorizontalVirtualAxis) m_HorizontalVirtualAxis->Update(0);
  if (m_VerticalVirtualAxis) m_VerticalVirtualAxis->Update(0);
}

void MyJoystick::UpdateVirtualAxes(const Vector3& knob) {
  // Avoids dividing by zero, which a small range cut to 0 in Start would cause; the axes then keep
  // their values.
  if (MovementRange <= 0) return;
  const Vector3 delta = knob - m_StartPos;
  const float range = static_cast<float>(MovementRange);
  if (m_UseX && m_HorizontalVirtualAxis) m_HorizontalVirtualAxis->Update(delta.x / range);
  if (m_UseY && m_VerticalVirtualAxis) m_VerticalVirtualAxis->Update(delta.y / range);
}

// Reads 0 while the joystick is off or the direction is unused.
float MyJoystick::HorizontalValue() const {
  return m_HorizontalVirtualAxis ? m_HorizontalVirtualAxis->GetValue() : 0.0f;
}

float MyJoystick::VerticalValue() const {
  return m_VerticalVirtualAxis ? m_VerticalVirtualAxis->GetValue() : 0.0f;
}

}  // namespace barrage
