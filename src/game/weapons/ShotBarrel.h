// The ".800 Shotgun": one heavy shot per press through the game controller's ray, then a fixed
// fire-and-reload cycle timed by its animation clips before the next press counts. Presses while
// drawing or cycling are dropped. The shell count is stored after every shot.
//
// States: drawing (until ReadyAniClip's length has passed) - ready - cycling (NextFireReadying).
// The shortest time between two shots is FireAniClip + ReloadAniClip + 0.1 s.
#pragma once

#include <cstdint>

#include "core/SavedProgress.h"
#include "platform/core/Engine.h"

namespace platform {
class Animator;
struct AnimationClip;
struct AudioClip;
class Text;
}  // namespace platform

namespace barrage {

class Main_Camera;
class FPSPlayer;

class ShotBarrel : public platform::Component {
 public:
  using GameObject = platform::GameObject;
  template <class T>
  using Handle = platform::Handle<T>;

  static constexpr float kMoveSpeed = 35;  // running and jump speed with the shotgun in hand
  static constexpr int32_t kFreshShells = saved::kFreshShells;
  static constexpr int32_t kPower = 50;
  static constexpr int32_t kForce = 50000;
  static constexpr int32_t kImpact = 4;

  // --- scene data ---
  Handle<GameObject> FlameG;
  Handle<GameObject> firePos;  // carried, not used
  Handle<GameObject> UIShowT;
  Handle<GameObject> BuyingBulletUIT;
  Handle<platform::Animator> FireAni;
  Handle<platform::Animator> idleAni;
  const platform::AudioClip* ReloadAudClip = nullptr;
  const platform::AudioClip* NoBulletAudClip = nullptr;
  const platform::AnimationClip* ReadyAniClip = nullptr;  // drawing: the wait before the first shot
  const platform::AnimationClip* FireAniClip = nullptr;   // times the reload sound
  const platform::AnimationClip* ReloadAniClip = nullptr;  // times the end of the cycle

  // --- run-time state ---
  bool isNextFireReady = false;
  int32_t bulletCount = 0;
  Handle<GameObject> UIShowCloneT;
  Handle<platform::Text> bulletText;
  Handle<Main_Camera> mCameraScr;
  Handle<FPSPlayer> fPlayer;
  Handle<platform::Animator> CrosshairsAni;

  void Start() override;

  // --- weapon messages ---
  void AssetsRefresh();
  void OnSwitchWeapons();
  void OnFireEvent(bool isDown);
  void FireInterrupt();

  void OnClickBuyBullet();
  void isNextFireReady_true();

  // --- steps ---
  void Fireing();
  platform::Routine NextFireReadying();
  platform::Routine bulletIconEff();

  static void Describe(platform::ClassBuilder<ShotBarrel>& c);

 private:
  void WriteCounter();
};

}  // namespace barrage
