// The game's physics queries on the current World, and the check of the "physics" settings.
#include "platform/physics/Physics.h"

#include "platform/physics/PhysicsSystem.h"

namespace platform {

bool Physics::Raycast(const Vector3& origin, const Vector3& direction, RaycastHit& hit, float maxDistance,
                      int32_t layerMask, QueryTriggers triggers) {
  return PhysicsSystem::Current().Raycast(origin, direction, &hit, maxDistance, layerMask, triggers);
}

bool Physics::Raycast(const Vector3& origin, const Vector3& direction, float maxDistance, int32_t layerMask,
                      QueryTriggers triggers) {
  return PhysicsSystem::Current().Raycast(origin, direction, nullptr, maxDistance, layerMask, triggers);
}

std::vector<Collider*> Physics::OverlapSphere(const Vector3& center, float radius, int32_t layerMask,
                                              QueryTriggers triggers) {
  return PhysicsSystem::Current().OverlapSphere(center, radius, layerMask, triggers);
}

bool Physics::SphereCast(const Vector3& origin, float radius, const Vector3& direction, RaycastHit& hit,
                         float maxDistance, int32_t layerMask, QueryTriggers triggers) {
  return PhysicsSystem::Current().SphereCast(origin, radius, direction, &hit, maxDistance, layerMask, triggers);
}

Vector3 Physics::Gravity() { return PhysicsSystem::Current().Gravity(); }

void Physics::SetGravity(const Vector3& gravity) { PhysicsSystem::Current().SetGravity(gravity); }

void Physics::IgnoreLayerCollision(int layerA, int layerB, bool ignore) {
  PhysicsSystem::Current().IgnoreLayerCollision(layerA, layerB, ignore);
}

bool Physics::GetIgnoreLayerCollision(int layerA, int layerB) {
  return PhysicsSystem::Current().IgnoresLayerCollision(layerA, layerB);
}

namespace {

bool CheckGravity(const Json& g, LoadContext& ctx) {
  bool ok = g.is_array() && g.size() == 3;
  for (size_t i = 0; ok && i < g.size(); ++i) ok = g[i].is_number();
  if (!ok) ctx.Fail("expected three numbers [x, y, z], found " + (g.is_array() ? g.dump() : JsonTypeName(g)));
  return ok;
}

bool CheckIgnore(const Json& list, LoadContext& ctx) {
  if (!list.is_array()) {
    ctx.Fail("expected an array of layer pairs, found " + JsonTypeName(list));
    return false;
  }
  for (size_t i = 0; i < list.size(); ++i) {
    ctx.PushIndex(i);
    const Json& pair = list[i];
    if (!pair.is_array() || pair.size() != 2) {
      ctx.Fail("expected a pair of layers [a, b], found " + (pair.is_array() ? pair.dump() : JsonTypeName(pair)));
      return false;
    }
    for (size_t k = 0; k < 2; ++k) {
      ctx.PushIndex(k);
      if (!pair[k].is_number_integer() || pair[k].get<int64_t>() < 0 || pair[k].get<int64_t>() > 31) {
        ctx.Fail("a layer is an integer 0..31, found " + pair[k].dump());
        return false;
      }
      ctx.Pop();
    }
    ctx.Pop();
  }
  return true;
}

}  // namespace

bool Physics::CheckSettings(const Json& settings, LoadContext& ctx) {
  if (!settings.is_object() || !settings.contains("physics")) return true;
  const Json& physics = settings["physics"];
  ctx.Push("physics");
  if (!physics.is_object()) {
    ctx.Fail("expected an object with gravity and ignore, found " + JsonTypeName(physics));
    return false;
  }
  for (const auto& [key, value] : physics.items()) {
    ctx.Push(key);
    bool ok = true;
    if (key == "gravity") ok = CheckGravity(value, ctx);
    else if (key == "ignore") ok = CheckIgnore(value, ctx);
    else {
      ctx.Fail("unknown key (physics settings have gravity, ignore)");
      ok = false;
    }
    if (!ok) return false;
    ctx.Pop();
  }
  ctx.Pop();
  return true;
}

}  // namespace platform
