// The camera the scene is drawn from.
//
// Camera sits on the view's object: it looks along the object's +z with a vertical field of
// view. Camera::main() is the camera the renderer draws: the first enabled camera on an active
// object tagged "MainCamera", else the first enabled camera on an active object.
//   Content fields: fieldOfView (60), nearClipPlane (0.3), farClipPlane (1000),
//   clearFlags ("Skybox": the sky of the scene's RenderSettings, "SolidColor": backgroundColor),
//   backgroundColor.
#pragma once

#include <optional>

#include "platform/core/ClassInfo.h"
#include "platform/core/Component.h"
#include "platform/core/Math.h"

namespace platform {

class World;

enum class CameraClearFlags { Skybox, SolidColor };

// Written in content by name ("Skybox", "SolidColor"); any other text is a load error.
template <>
struct FieldCodec<CameraClearFlags> {
  static bool Load(const Json& j, CameraClearFlags& out, LoadContext& ctx);
  static Json Dump(const CameraClearFlags& v, const DumpContext&);
  static void Remap(CameraClearFlags&, const CloneMap&) {}
};

class Camera : public Component {
 public:
  float fieldOfView = 60;
  float nearClipPlane = 0.3f;
  float farClipPlane = 1000;
  CameraClearFlags clearFlags = CameraClearFlags::Skybox;
  Color backgroundColor{0.19f, 0.30f, 0.47f, 1};

  static Camera* main();
  // The camera main() picks, in `world`.
  static Camera* MainIn(const World& world);
  // Width over height of the screen the camera draws to.
  float aspect() const;
  // The pixel a world point falls on (origin bottom-left), z = its distance along the view;
  // nullopt for a point behind the camera.
  std::optional<Vector3> WorldToScreenPoint(const Vector3& world) const;

  static void Describe(ClassBuilder<Camera>& c);
};

}  // namespace platform
