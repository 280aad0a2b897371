// The game's physics queries on the current World, and the check of the "physics" settings.
#include "platform/physics/Physics.h"

#include "platform/physics/PhysicsSystem.h"

namespace platform {

// Each query and world setting is forwarded to PhysicsSystem::Current(), looked up anew on every
// call, so nothing here holds on to a system. ReadSettings works apart from any system: it checks
// parsed JSON into the caller's PhysicsSettings through ReadGravity and ReadIgnore.
// SetContentSettings then copies such a value into one function-local static, which
// ContentSettings hands out by reference.
bool Physics::Raycast(const Vector3& origin, const Vector3& direction, RaycastHit& hit,
                      float maxDistance, int32_t layerMask, QueryTriggers triggers) {
  return PhysicsSystem::Current().Raycast(origin, direction, &hit, maxDistance, layerMask,
                                          triggers);
}

bool Physics::Raycast(const Vector3& origin, const Vector3& direction, float maxDistance,
                      int32_t layerMask, QueryTriggers triggers) {
  // With a null hit the system runs the same nearest-collider search and only skips filling in the
  // result.
  return PhysicsSystem::Current().Raycast(origin, direction, nullptr, maxDistance, layerMask,
                                          triggers);
}

std::vector<Collider*> Physics::OverlapSphere(const Vector3& center, float radius,
                                              int32_t layerMask, QueryTriggers triggers) {
  return PhysicsSystem::Current().OverlapSphere(center, radius, layerMask, triggers);
}

bool Physics::SphereCast(const Vector3& origin, float radius, const Vector3& direction,
                         RaycastHit& hit, float maxDistance, int32_t layerMask,
                         QueryTriggers triggers) {
  return PhysicsSystem::Current().SphereCast(origin, radius, direction, &hit, maxDistance,
                                             layerMask, triggers);
}

Vector3 Physics::Gravity() {
  return PhysicsSystem::Current().Gravity();
}

void Physics::SetGravity(const Vector3& gravity) {
  PhysicsSystem::Current().SetGravity(gravity);
}

void Physics::IgnoreLayerCollision(int layerA, int layerB, bool ignore) {
  PhysicsSystem::Current().IgnoreLayerCollision(layerA, layerB, ignore);
}

bool Physics::GetIgnoreLayerCollision(int layerA, int layerB) {
  return PhysicsSystem::Current().IgnoresLayerCollision(layerA, layerB);
}

namespace {

bool ReadGravity(const Json& g, Vector3& out, LoadContext& ctx) {
  bool ok = g.is_array() && g.size() == 3;
  // Testing ok first keeps g[i] from being reached when g is not an array or has the wrong length.
  for (size_t i = 0; ok && i < g.size(); ++i) ok = g[i].is_number();
  if (!ok)
    return ctx.Fail("expected three numbers [x, y, z], found " +
                    (g.is_array() ? Echo(g.dump()) : JsonTypeName(g)));
  return FieldCodec<Vector3>::Load(g, out, ctx);
}

bool ReadLayer(const Json& j, int& out, LoadContext& ctx) {
  // The range is checked at 64 bits before narrowing: 4294967300 is refused here, whereas cut to a
  // 32-bit int it would pass as layer 4. The signed branch refuses -1, and 4.0 fails both branches
  // because it is not an integer.
  const bool ok = j.is_number_unsigned()
                      ? j.get<uint64_t>() <= 31
                      : j.is_number_integer() && j.get<int64_t>() >= 0 && j.get<int64_t>() <= 31;
  if (!ok) return ctx.Fail("a layer is an integer 0..31, found " + Echo(j.dump()));
  out = j.get<int>();
  return true;
}

bool ReadIgnore(const Json& list, std::vector<std::pair<int, int>>& out, LoadContext& ctx) {
  if (!list.is_array())
    return ctx.Fail("expected an array of layer pairs, found " + JsonTypeName(list));
  for (size_t i = 0; i < list.size(); ++i) {
    // Held in a local until the iteration ends, so a fault inside this pair is reported under its
    // index; in [[4, 10], [2, 32]] the path leads to element 1, then side 1.
    const auto step = ctx.At(i);
    const Json& pair = list[i];
    if (!pair.is_array() || pair.size() != 2)
      return ctx.Fail("expected a pair of layers [a, b], found " +
                      (pair.is_array() ? Echo(pair.dump()) : JsonTypeName(pair)));
    std::pair<int, int> layers;
    for (size_t k = 0; k < 2; ++k) {
      const auto side = ctx.At(k);
      if (!ReadLayer(pair[k], k == 0 ? layers.first : layers.second, ctx)) return false;
    }
    // Reached only when both sides are valid. Pairs are kept as written, so [2, 2] and repeats are
    // stored too.
    out.push_back(layers);
  }
  return true;
}

PhysicsSettings& ContentPhysics() {
  static PhysicsSettings settings;
  return settings;
}

}  // namespace

bool Physics::ReadSettings(const Json& settings, PhysicsSettings& out, LoadContext& ctx) {
  // Resetting first means a missing "physics" section yields the defaults, not whatever the caller
  // had in out. After a false return, out may hold the values read before the fault.
  out = PhysicsSettings{};
  if (!settings.is_object() || !settings.contains("physics")) return true;
  const Json& physics = settings["physics"];
  const auto step = ctx.At("physics");
  if (!physics.is_object())
    return ctx.Fail("expected an object with gravity and ignore, found " + JsonTypeName(physics));
  for (const auto& [key, value] : physics.items()) {
    const auto at = ctx.At(key);
    // An unknown key is an error, so a misspelt "gravty" stops the read instead of silently
    // leaving the default gravity.
    const bool ok = key == "gravity" ? ReadGravity(value, out.gravity, ctx)
                    : key == "ignore"
                        ? ReadIgnore(value, out.ignore, ctx)
                        : ctx.Fail("unknown key (physics settings have gravity, ignore)");
    if (!ok) return false;
  }
  return true;
}

void Physics::SetContentSettings(const PhysicsSettings& settings) {
  ContentPhysics() = settings;
}

const PhysicsSettings& Physics::ContentSettings() {
  return ContentPhysics();
}

}  // namespace platform
