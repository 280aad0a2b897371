// The Gatling gun, on its spinning barrel. While the fire button is held the barrel spins up;
// at speed it fires one bullet every 0.02 s through the game controller's ray, fire-attribute
// bullets first (power 5, force 2300) and normal ones after (power 1, force 600). It shows both
// counts on its control panel, spins down after a burst and stores the counts whenever a burst
// ends: released, out of ammunition, cut short by the level's end, a weapon switch or the scene
// left. Between two stores it knows how many bullets it fired, so a refresh from the store (a
// fire-ammunition pickup, a purchase) adds to what it has and never hands spent bullets back.
//
// States: at rest - spinning up (Fireing repeating, no shots below 35 degrees a step) - firing
// (flame shown) - spinning down (InertiaRunning repeating) - stopped (after FireInterrupt).
// The flame doubles as the flag of a running burst.
#pragma once

#include <cstdint>
#include <vector>

#include "core/SavedProgress.h"
#include "platform/core/Engine.h"

namespace platform {
class Animator;
struct AnimationClip;
struct AudioClip;
class Light;
class Text;
}  // namespace platform

namespace barrage {

class Main_Camera;
class FPSPlayer;

class GatlinBarrel : public platform::Component {
 public:
  using GameObject = platform::GameObject;
  template <class T>
  using Handle = platform::Handle<T>;

  static constexpr float kStepInterval = 0.02f;
  static constexpr float kFiringSpeed = 35;  // degrees per step the barrel must reach to fire
  static constexpr float kTopSpeed = 40;
  static constexpr float kMoveSpeed = 25;  // running and jump speed with the gun in hand
  static constexpr int32_t kFreshBullets = saved::kFreshBullets;
  static constexpr int32_t kLaunchTopUp = 300;
  static constexpr float kLaunchWindow = 5;  // seconds after launch the top-up applies

  // --- scene data ---
  Handle<GameObject> bulletG;   // visible normal bullet (template)
  Handle<GameObject> bulletG1;  // visible fire-attribute bullet (template)
  Handle<GameObject> FlameG;
  Handle<GameObject> firePos;
  Handle<GameObject> UIShowT;          // control panel template
  Handle<GameObject> BuyingBulletUIT;  // ammunition purchase dialog template
  Handle<platform::Animator> FireingAni;
  Handle<platform::Animator> idleAni;
  const platform::AnimationClip* ReadyAniClip = nullptr;  // carried, not used
  Handle<platform::Light> LightsourceLig;
  std::vector<const platform::AudioClip*> ShootClips;  // [2] burst end, [3] empty

  // --- run-time state ---
  bool isFireAttribute = false;
  int32_t bulletCount = kFreshBullets;
  int32_t bulletFireAttCount = 0;
  int32_t bulletForce = 600;
  int32_t power = 1;
  int32_t ImpactEffInx = 0;
  float rotateSpeed = 0;
  Handle<GameObject> bulletTypeG;
  Handle<GameObject> UIShowCloneT;
  Handle<platform::Text> bulletText;
  Handle<platform::Text> bulletFireText;
  Handle<Main_Camera> mCameraScr;
  Handle<FPSPlayer> fPlayer;
  Handle<platform::Animator> CrosshairsAni;

  void Start() override;
  // Leaving with the scene or the hand mid-burst stores the counts, as any end of a burst does.
  void OnDestroy() override;

  // --- weapon messages ---
  void AssetsRefresh();
  void OnSwitchWeapons();
  void OnFireEvent(bool isDown);
  void FireInterrupt();

  // --- panel buttons ---
  void OnClickBuyBullet();
  void OnClickBuyBulletAtt();

  // --- steps ---
  void bulletAttributesSwitch(bool isFireAtt);
  void Fireing();
  void FireStop();
  void InertiaRunning();
  platform::Routine bulletIconEff();

  static void Describe(platform::ClassBuilder<GatlinBarrel>& c);

 private:
  void StoreCounts();
  // Stores the counts if bullets were fired since they were last stored.
  void StoreCutShortBurst();
  void SpinBarrel(float degrees);
  void WriteCounters();
  void PlayOnce(size_t clipIndex);
  void LaunchVisibleBullet();

  // Bullets fired since the counts were last stored: what a refresh from the store takes off.
  int32_t bulletsSpent_ = 0;
  int32_t fireSpent_ = 0;
};

}  // namespace barrage
