// The camera component.
#include "platform/render/Camera.h"

#include <cmath>

#include "platform/content/JsonReader.h"
#include "platform/core/FloatMath.h"
#include "platform/core/GameObject.h"
#include "platform/core/World.h"
#include "platform/render/SceneSearch.h"

namespace platform {
namespace {
// Reads and writes how a camera clears the screen, picks the camera to draw with, and maps world
// points to pixels. Load and Dump share one table of names, so each name written can be read back.
// main() hands the current world to MainIn, which does the search. WorldToScreenPoint depends on
// aspect(), and both take the screen size from the camera's own world at the time of the call.
const EnumNames<CameraClearFlags> kClearNames[] = {{CameraClearFlags::Skybox, "Skybox"},
                                                   {CameraClearFlags::SolidColor, "SolidColor"}};
}  // namespace

bool FieldCodec<CameraClearFlags>::Load(const Json& j, CameraClearFlags& out, LoadContext& ctx) {
  return ReadEnum(j, out, kClearNames, "clear mode", ctx);
}
Json FieldCodec<CameraClearFlags>::Dump(const CameraClearFlags& v, const DumpContext&) {
  return EnumName(v, kClearNames);
}

// Null when there is no current world, as well as when the world has no fitting camera.
Camera* Camera::main() {
  const World* world = World::CurrentOrNull();
  return world ? MainIn(*world) : nullptr;
}

Camera* Camera::MainIn(const World& world) {
  // The tagged search must come first: the second accepts any object, so it would hide the tag's
  // priority.
  if (Camera* c = FindEnabledInScene<Camera>(
          world, [](const GameObject& o) { return o.CompareTag("MainCamera"); }))
    return c;
  return FindEnabledInScene<Camera>(world, [](const GameObject&) { return true; });
}

float Camera::aspect() const {
  const World& w = GetWorld();
  // Both sides are cast before dividing to keep the fraction: 1920 by 1080 gives about 1.78.
  return static_cast<float>(w.ScreenWidth()) / static_cast<float>(w.ScreenHeight());
}

std::optional<Vector3> Camera::WorldToScreenPoint(const Vector3& world) const {
  const GameObject* o = gameObject();
  // Undoes the object's position, then its rotation; its scale plays no part.
  const Vector3 local = o->Rotation().Inverse() * (world - o->Position());
  // Also keeps the divisions by local.z below away from zero. The near and far planes are not
  // tested.
  if (local.z <= 0) return std::nullopt;
  // At 60 degrees f is about 1.73, so a point 10 ahead and 5.77 up gets ndcY = 1, the top edge of
  // the screen.
  const float f = 1.0f / Tan(fieldOfView * kDeg2Rad * 0.5f);
  const float ndcX = f / aspect() * local.x / local.z;
  const float ndcY = f * local.y / local.z;
  const World& w = GetWorld();
  return Vector3{(ndcX + 1) * 0.5f * static_cast<float>(w.ScreenWidth()),
                 (ndcY + 1) * 0.5f * static_cast<float>(w.ScreenHeight()), local.z};
}

void Camera::Describe(ClassBuilder<Camera>& c) {
  c.Field("fieldOfView", &Camera::fieldOfView)
      .Field("nearClipPlane", &Camera::nearClipPlane)
      .Field("farClipPlane", &Camera::farClipPlane)
      .Field("clearFlags", &Camera::clearFlags)
      .Field("backgroundColor", &Camera::backgroundColor);
}

}  // namespace platform
