// The game's physics queries and world settings, acting on the current World's physics.
//
//   RaycastHit hit;
//   if (Physics::Raycast(origin, camera->Forward(), hit, 5000, layerMask)) { hit.gameObject ... }
//   for (Collider* c : Physics::OverlapSphere(centre, 50)) { ... }
//
// Common rules of the queries:
//   - layerMask: bit k lets colliders on layer k be found. Rays and casts default to every layer
//     but 2; overlaps default to every layer.
//   - Trigger volumes are found unless the query says QueryTriggers::Ignore.
//   - A ray or cast that starts inside a collider (a cast: whose sphere overlaps it at the start)
//     ignores that collider altogether.
//   - Switched-off colliders and colliders on inactive objects are never found. An object marked
//     for removal is found until the end of the frame.
//   - Queries see transforms as they are at the call, including moves made since the last step.
//   - Pointers returned are valid until the end of the frame; keep handles across frames.
//
// Content settings (content/settings.json), key "physics", all optional:
//   "physics": {
//     "gravity": [0, -9.81, 0],
//     "ignore":  [[4, 10], [2, 2]]   // pairs of layers 0..31 whose colliders never touch
//   }
// The content loader reads them once (ReadSettings, which names settings.json, the JSON path and
// the fault of a bad value) and hands them over with SetContentSettings; every physics system
// applies them when it is made and whenever a scene is unloaded.
#pragma once

#include <cstdint>
#include <limits>
#include <utility>
#include <vector>

#include "platform/core/FieldCodec.h"
#include "platform/core/Handle.h"
#include "platform/core/Math.h"

namespace platform {

class Collider;
class Rigidbody;
class GameObject;

enum class QueryTriggers { Collide, Ignore };

struct RaycastHit {
  Vector3 point;       // world point where the ray (or the cast sphere) met the surface
  Vector3 normal;      // unit surface normal there, facing the ray
  float distance = 0;  // from the origin along the direction (a cast: how far the centre went)
  Handle<Collider> collider;      // the collider hit
  Handle<GameObject> gameObject;  // the collider's own object (a child's, for a compound body)
  Handle<Rigidbody> rigidbody;    // the body on that object or its nearest ancestor, or empty
};

// The "physics" settings as read.
struct PhysicsSettings {
  Vector3 gravity{0, -9.81f, 0};
  std::vector<std::pair<int, int>> ignore;  // layer pairs 0..31 that never touch
  bool operator==(const PhysicsSettings& other) const = default;
};

struct Physics {
  static constexpr int32_t kAllLayers = -1;
  static constexpr int32_t kIgnoreRaycastLayer = 2;
  static constexpr int32_t kDefaultRaycastLayers = ~(1 << kIgnoreRaycastLayer);
  static constexpr float kInfinity = std::numeric_limits<float>::infinity();

  // The first collider along the ray within maxDistance (infinity: unlimited). `direction` need
  // not be unit length; a zero direction finds nothing.
  static bool Raycast(const Vector3& origin, const Vector3& direction, RaycastHit& hit,
                      float maxDistance = kInfinity, int32_t layerMask = kDefaultRaycastLayers,
                      QueryTriggers triggers = QueryTriggers::Collide);
  static bool Raycast(const Vector3& origin, const Vector3& direction,
                      float maxDistance = kInfinity, int32_t layerMask = kDefaultRaycastLayers,
                      QueryTriggers triggers = QueryTriggers::Collide);

  // Every collider whose volume (a mesh: its surface) touches or lies inside the sphere, in
  // creation order (Collider::CreationOrder), each once.
  static std::vector<Collider*> OverlapSphere(const Vector3& center, float radius,
                                              int32_t layerMask = kAllLayers,
                                              QueryTriggers triggers = QueryTriggers::Collide);

  // Sweeps a sphere of `radius` from `origin` along `direction`; the first collider it meets.
  static bool SphereCast(const Vector3& origin, float radius, const Vector3& direction,
                         RaycastHit& hit, float maxDistance = kInfinity,
                         int32_t layerMask = kDefaultRaycastLayers,
                         QueryTriggers triggers = QueryTriggers::Collide);

  static Vector3 Gravity();
  static void SetGravity(const Vector3& gravity);

  // The layer collision table (content sets it at start; game code may change it).
  static void IgnoreLayerCollision(int layerA, int layerB, bool ignore = true);
  static bool GetIgnoreLayerCollision(int layerA, int layerB);

  // Reads the "physics" settings of a settings file's root into `out` (defaults when absent); on
  // a fault calls ctx.Fail with the JSON path of the bad value and returns false.
  static bool ReadSettings(const Json& settings, PhysicsSettings& out, LoadContext& ctx);
  // The settings the content holds (defaults until content is loaded).
  static void SetContentSettings(const PhysicsSettings& settings);
  static const PhysicsSettings& ContentSettings();
};

}  // namespace platform
