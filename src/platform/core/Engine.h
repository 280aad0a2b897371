// What game code includes: objects, components, reflection, time, random, prefs and the world.
//
// The free functions below act on the current World, so a behaviour reads like the game it
// implements: Time::time(), Prefs::GetInt("_lv"), Instantiate(template, pos, rot), Destroy(obj, 5).
#pragma once

#include "platform/core/ClassInfo.h"
#include "platform/core/Component.h"
#include "platform/core/GameObject.h"
#include "platform/core/Math.h"
#include "platform/core/PrefsStore.h"
#include "platform/core/Routine.h"
#include "platform/core/World.h"

namespace platform {

struct Time {
  // Seconds of game time (the fixed step's time inside FixedUpdate).
  static float time() { return static_cast<float>(World::Current().Now()); }
  // This frame's game time step (0.02 inside FixedUpdate).
  static float deltaTime() { return static_cast<float>(World::Current().DeltaTime()); }
  static float fixedDeltaTime() { return static_cast<float>(World::kFixedStep); }
  // The clock since the application started; runs on while the game is paused.
  static float realtimeSinceStartup() { return static_cast<float>(World::Current().ClockTime()); }
  static int64_t frameCount() { return World::Current().FrameCount(); }
};

struct Prefs {
  static bool HasKey(const std::string& key) { return World::Current().Prefs().Has(key); }
  static int32_t GetInt(const std::string& key) { return World::Current().Prefs().Get(key); }
  static void SetInt(const std::string& key, int32_t v) { World::Current().Prefs().Set(key, v); }
  static void DeleteKey(const std::string& key) { World::Current().Prefs().Delete(key); }
};

struct Rand {
  // [min, max): the upper end is never drawn.
  static int32_t Range(int32_t minInclusive, int32_t maxExclusive) {
    return World::Current().Random().Range(minInclusive, maxExclusive);
  }
  // [min, max]: both ends can be drawn.
  static float Range(float minInclusive, float maxInclusive) {
    return World::Current().Random().Range(minInclusive, maxInclusive);
  }
  static float Value() { return World::Current().Random().Value(); }
  static Vector3 InsideUnitSphere() { return World::Current().Random().InsideUnitSphere(); }
};

inline GameObject* Instantiate(const GameObject* original) {
  return World::Current().Instantiate(original);
}
inline GameObject* Instantiate(const GameObject* original, const Vector3& position,
                               const Quaternion& rotation, GameObject* parent = nullptr) {
  return World::Current().Instantiate(original, position, rotation, parent);
}
inline GameObject* Instantiate(const GameObject* original, GameObject* parent,
                               bool worldPositionStays = false) {
  return World::Current().Instantiate(original, parent, worldPositionStays);
}
inline void Destroy(GameObject* object, float delay = 0) {
  World::Current().Destroy(object, delay);
}
inline void Destroy(Component* component, float delay = 0) {
  World::Current().Destroy(component, delay);
}
inline void Destroy(const Handle<GameObject>& object, float delay = 0) {
  Destroy(object.Get(), delay);
}

}  // namespace platform
