// The floating movement joystick: its base appears where a finger goes down on the touch area,
// the knob follows the finger within MovementRange pixels on each axis, and the offset is
// published as virtual axes (-1..1) that FirstPersonController reads.
//
// MovementRange is given for a 2208-pixel-wide screen and scaled to the real width once, when
// the joystick starts. The axes exist while the component is switched on.
#pragma once

#include <memory>
#include <string>

#include "platform/core/Engine.h"
#include "platform/input/Input.h"
#include "platform/ui/PointerEvents.h"

namespace barrage {

class MyJoystick : public platform::Component,
                   public platform::PointerDownHandler,
                   public platform::DragHandler,
                   public platform::PointerUpHandler {
 public:
  enum class AxisOption { Both = 0, OnlyHorizontal = 1, OnlyVertical = 2 };
  static constexpr float kReferenceWidth = 2208;

  // --- scene data ---
  int MovementRange = 100;
  AxisOption axesToUse = AxisOption::Both;
  std::string horizontalAxisName = "Horizontal";
  std::string verticalAxisName = "Vertical";

  // --- run-time state ---
  platform::Vector3 m_StartPos;
  bool m_UseX = false;
  bool m_UseY = false;
  // The published axes: only the used ones, while the component is switched on.
  std::shared_ptr<platform::VirtualAxis> m_HorizontalVirtualAxis;
  std::shared_ptr<platform::VirtualAxis> m_VerticalVirtualAxis;
  platform::Handle<platform::GameObject> JoystickA;  // the base: the first child
  platform::Handle<platform::GameObject> JoystickB;  // the knob: the base's first child

  void OnEnable() override;
  void Start() override;
  void OnDisable() override;

  void OnPointerDown(const platform::PointerEventData& e) override;
  void OnDrag(const platform::PointerEventData& e) override;
  void OnPointerUp(const platform::PointerEventData& e) override;

  // The axes as published now (0 for an axis not in use).
  float HorizontalValue() const;
  float VerticalValue() const;

  static void Describe(platform::ClassBuilder<MyJoystick>& c);

 private:
  void CreateVirtualAxes();
  void UpdateVirtualAxes(const platform::Vector3& knob);
};

}  // namespace barrage

namespace platform {

// Written in content as 0..2 or by name ("Both", "OnlyHorizontal", "OnlyVertical").
template <>
struct FieldCodec<barrage::MyJoystick::AxisOption> {
  static bool Load(const Json& j, barrage::MyJoystick::AxisOption& out, LoadContext& ctx);
  static Json Dump(const barrage::MyJoystick::AxisOption& v, const DumpContext&);
  static void Remap(barrage::MyJoystick::AxisOption&, const CloneMap&) {}
};

// A published axis, in the dump only: {"name", "value"}, or null while there is none.
template <>
struct FieldCodec<std::shared_ptr<VirtualAxis>> {
  static bool Load(const Json&, std::shared_ptr<VirtualAxis>&, LoadContext& ctx);
  static Json Dump(const std::shared_ptr<VirtualAxis>& v, const DumpContext&);
  static void Remap(std::shared_ptr<VirtualAxis>&, const CloneMap&) {}
};

}  // namespace platform
