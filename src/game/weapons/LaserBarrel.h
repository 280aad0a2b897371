// The "Ion laser cannon": each press fires one beam of fixed length (the beam clip's length) for
// 1 gold. The beam's trigger volume under the camera burns what enters it (LaserBoxCollider);
// the fire button's image refills over 3.64 s before the next shot, and the aiming panel turns
// at a fifth of its speed while the beam lasts.
//
// States: not ready (until ReadyAniClip's length has passed after the weapon came into hand) -
// ready - firing (beam on) - cooling (refill running). isFireing is set in every state but ready.
#pragma once

#include "platform/core/Engine.h"

namespace platform {
class Animator;
struct AnimationClip;
class Text;
}  // namespace platform

namespace barrage {

class Main_Camera;
class FPSPlayer;

class LaserBarrel : public platform::Component {
 public:
  using GameObject = platform::GameObject;
  template <class T>
  using Handle = platform::Handle<T>;

  static constexpr float kMoveSpeed = 30;      // running and jump speed with the laser in hand
  static constexpr float kRefillStep = 0.04f;  // the button refills 0.011 every 0.04 s
  static constexpr float kRefillAmount = 0.011f;
  static constexpr float kAfterBeam = 0.87f;  // from the beam's end to the rest pose

  // --- scene data ---
  Handle<GameObject> ShootingEffectG;  // the visible beam
  Handle<GameObject> LaserSpotT;       // the beam's light spot, shown by the controller
  Handle<GameObject> BoxColliderT;     // the beam's trigger volume (LaserBoxCollider)
  Handle<GameObject> UIShowT;          // control panel: [0] beam indicator, [1] gold button
  Handle<platform::Animator> LaserFireEndAni;
  Handle<platform::Animator> idleAni;
  const platform::AnimationClip* laserAniClip = nullptr;  // its length is the beam's
  const platform::AnimationClip* ReadyAniClip = nullptr;  // its length is the drawing time

  // --- run-time state ---
  Handle<GameObject> UIShowCloneT;
  Handle<platform::Text> GoldShowText;
  Handle<Main_Camera> mCameraScr;
  Handle<FPSPlayer> fPlayer;
  bool isFireing = true;

  void Start() override;

  // --- weapon messages ---
  void OnFireEvent(bool isDown);
  void AssetsRefresh();
  void OnSwitchWeapons();
  void FireInterrupt();

  // The gold button: the store's gold recharge page.
  void OnClickBuyBullet();
  void isFireingFalse();

  // --- routines ---
  platform::Routine Fireing();
  platform::Routine LaserFireButEff();
  platform::Routine NoGoldsEff();

  static void Describe(platform::ClassBuilder<LaserBarrel>& c);

 private:
  void WriteGold();
  void SlowAiming(bool slow);
  void ShowIndicator(bool show);
};

}  // namespace barrage
