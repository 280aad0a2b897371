// The laser cannon: gold per shot, the beam routine, the button refill and the no-gold blink.
#include "weapons/LaserBarrel.h"

#include <algorithm>

#include "core/Main_Camera.h"
#include "level/FinishPlane.h"
#include "platform/anim/AnimationClip.h"
#include "platform/anim/Animator.h"
#include "platform/audio/AudioSource.h"
#include "platform/render/ParticleSystem.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "player/DragingPanl.h"
#include "player/FPSPlayer.h"
#include "weapons/NumberFormat.h"
#include "weapons/WeaponPanel.h"

namespace barrage {

using platform::Quaternion;
using platform::Routine;
using platform::Vector3;
using platform::WaitForSeconds;

namespace {
constexpr float kBeamPush = -2;
constexpr int32_t kShotPrice = 1;
constexpr int32_t kRechargePage = -1;

// A missing clip counts as 0 seconds: without ReadyAniClip the first shot is allowed after a zero
// delay, and without laserAniClip the beam gets a zero wait between on and off.
float LengthOf(const platform::AnimationClip* clip) {
  return clip ? clip->length : 0.0f;
}
}  // namespace

void LaserBarrel::Describe(platform::ClassBuilder<LaserBarrel>& c) {
  c.Field("ShootingEffectG", &LaserBarrel::ShootingEffectG)
      .Field("LaserSpotT", &LaserBarrel::LaserSpotT)
      .Field("BoxColliderT", &LaserBarrel::BoxColliderT)
      .Field("UIShowT", &LaserBarrel::UIShowT)
      .Field("LaserFireEndAni", &LaserBarrel::LaserFireEndAni)
      .Field("idleAni", &LaserBarrel::idleAni)
      .Field("laserAniClip", &LaserBarrel::laserAniClip)
      .Field("ReadyAniClip", &LaserBarrel::ReadyAniClip)
      .State("UIShowCloneT", &LaserBarrel::UIShowCloneT)
      .State("GoldShowText", &LaserBarrel::GoldShowText)
      .State("mCameraScr", &LaserBarrel::mCameraScr)
      .State("fPlayer", &LaserBarrel::fPlayer)
      .State("isFireing", &LaserBarrel::isFireing)
      .Operation("OnFireEvent", &LaserBarrel::OnFireEvent)
      .Operation("AssetsRefresh", &LaserBarrel::AssetsRefresh)
      .Operation("OnSwitchWeapons", &LaserBarrel::OnSwitchWeapons)
      .Operation("FireInterrupt", &LaserBarrel::FireInterrupt)
      .Operation("OnClickBuyBullet", &LaserBarrel::OnClickBuyBullet)
      .Operation("isFireingFalse", &LaserBarrel::isFireingFalse)
      .Operation("Fireing", &LaserBarrel::Fireing)
      .Operation("LaserFireButEff", &LaserBarrel::LaserFireButEff)
      .Operation("NoGoldsEff", &LaserBarrel::NoGoldsEff);
}

// --- start ---

void LaserBarrel::Start() {
  mCameraScr = Main_Camera::mCameraScr;
  Main_Camera* controller = mCameraScr.Get();
  if (controller) {
    controller->BarrelG = gameObject();
    controller->LaserSpotT = LaserSpotT;
    if (controller->LaserFireButIma) controller->LaserFireButIma->gameObject()->SetActive(true);
  }
  GameObject* goldButton = nullptr;
  if (UIShowT) {
    GameObject* panel =
        platform::Instantiate(UIShowT.Get(), Vector3::Zero(), Quaternion::Identity());
    UIShowCloneT = panel;
    if (controller && controller->WeaponsUIShowPosT)
      panel->SetParent(controller->WeaponsUIShowPosT.Get(), false);
    // The order of the panel template's children matters: child 0 is the indicator that
    // ShowIndicator toggles, child 1 the gold button. GoldShowText has to be found before
    // WriteGold, which does nothing without it.
    goldButton = panel->Child(1);
    if (goldButton) GoldShowText = goldButton->GetComponentInChildren<platform::Text>(true);
    WriteGold();
  }
  if (controller && controller->LaserFireButIma) controller->LaserFireButIma->SetFillAmount(1);
  if (BoxColliderT && controller) {
    // Parented first, then zeroed, so that position and rotation are measured from the controller
    // and the volume moves with it. It hangs under the controller from here on, which is why
    // OnSwitchWeapons destroys it by hand.
    BoxColliderT->SetParent(controller->gameObject());
    BoxColliderT->SetLocalPosition(Vector3::Zero());
    BoxColliderT->SetLocalRotation(Quaternion::Identity());
  }
  fPlayer = gameObject()->Root()->GetComponent<FPSPlayer>();
  if (fPlayer) fPlayer->SetSpeed(kMoveSpeed);
  // The button's callback holds a handle, not a bare this, so a click after the weapon is gone
  // does nothing.
  const Handle<LaserBarrel> self(this);
  BindPanelButton(goldButton, [self] {
    if (self) self->OnClickBuyBullet();
  });
  // isFireing starts out true, so no press can fire until this delayed call clears it at the end
  // of the drawing time.
  Invoke("isFireingFalse", LengthOf(ReadyAniClip));
}

void LaserBarrel::isFireingFalse() {
  isFireing = false;
}

void LaserBarrel::WriteGold() {
  // The weapon keeps no gold count of its own; the label is rewritten from the shared
  // Main_Camera::Gold.
  if (GoldShowText) GoldShowText->text = GoldText(Main_Camera::Gold);
}

void LaserBarrel::AssetsRefresh() {
  WriteGold();
}

// --- fire button ---

void LaserBarrel::OnFireEvent(bool isDown) {
  if (!isDown) return;
  if (idleAni) idleAni->Play("New State");
  // Tested before isFireing, so a press with no gold gives the sound and the blink even while a
  // beam or refill is running. At 1 gold the shot goes ahead and leaves 0; the press after that
  // ends here.
  if (Main_Camera::Gold <= 0) {
    if (auto* audio = gameObject()->GetComponent<platform::AudioSource>()) audio->Play();
    StartCoroutine(NoGoldsEff());
    return;
  }
  if (isFireing) return;
  // Set before the gold is taken and the routine started, so a second press during the beam or
  // refill can't pay or fire again. LaserFireButEff clears it, not Fireing.
  isFireing = true;
  if (mCameraScr) mCameraScr->OnGoldConsumpAndAdd(-kShotPrice);
  WriteGold();
  StartCoroutine(Fireing());
}

void LaserBarrel::ShowIndicator(bool show) {
  if (UIShowCloneT)
    if (GameObject* indicator = UIShowCloneT->Child(0)) indicator->SetActive(show);
}

void LaserBarrel::SlowAiming(bool slow) {
  if (!mCameraScr || !mCameraScr->draPanl) return;
  if (auto* panel = mCameraScr->draPanl->GetComponent<DragingPanl>()) panel->LaserFire(slow);
}

Routine LaserBarrel::Fireing() {
  // The weapon can be destroyed during either wait, so the handle is tested after each one before
  // members are touched.
  const Handle<LaserBarrel> self(this);
  ShowIndicator(false);
  SlowAiming(true);
  // The refill runs alongside the beam rather than after it, so the time to the next shot counts
  // from the press.
  StartCoroutine(LaserFireButEff());
  if (ShootingEffectG) ShootingEffectG->SetActive(true);
  if (fPlayer) StartCoroutine(fPlayer->Thrusting(kBeamPush));
  if (mCameraScr) mCameraScr->FireingLaser(true);
  if (BoxColliderT) BoxColliderT->SetActive(true);
  if (mCameraScr && mCameraScr->DistortionPar) mCameraScr->DistortionPar->Play();
  co_await WaitForSeconds(LengthOf(laserAniClip));
  if (!self) co_return;

  if (LaserFireEndAni) LaserFireEndAni->Play("LaserFireEnd");
  if (ShootingEffectG) ShootingEffectG->SetActive(false);
  if (mCameraScr) mCameraScr->FireingLaser(false);
  if (BoxColliderT) BoxColliderT->SetActive(false);
  if (mCameraScr && mCameraScr->DistortionPar) mCameraScr->DistortionPar->Play();
  ShowIndicator(true);
  // Aiming stays slow through this wait too: with a 2 s beam clip, normal turning returns 2.87 s
  // after the shot.
  co_await WaitForSeconds(kAfterBeam);
  if (!self) co_return;

  if (idleAni) idleAni->Play("idle");
  SlowAiming(false);
}

Routine LaserBarrel::LaserFireButEff() {
  const Handle<LaserBarrel> self(this);
  const Handle<platform::Image> button = mCameraScr ? mCameraScr->LaserFireButIma : nullptr;
  if (button) button->SetFillAmount(0);
  co_await WaitForSeconds(kRefillStep);
  // Counted apart from the image, so a missing or hidden button still gates the next shot.
  float fill = 0;
  while (self) {
    // From empty, 90 steps of 0.011 reach 0.99 and the 91st is capped from 1.001 to 1. With one
    // 0.04 s wait before each step, the next shot is ready after 3.64 s.
    fill = std::min(fill + kRefillAmount, 1.0f);
    if (button) button->SetFillAmount(fill);
    if (fill >= 1) {
      isFireing = false;
      co_return;
    }
    co_await WaitForSeconds(kRefillStep);
  }
}

Routine LaserBarrel::NoGoldsEff() {
  return BlinkPanel(UIShowCloneT);
}

// --- panel, switching, level end ---

void LaserBarrel::OnClickBuyBullet() {
  if (mCameraScr && mCameraScr->finPlane) mCameraScr->finPlane->OpenStore(kRechargePage);
}

void LaserBarrel::OnSwitchWeapons() {
  if (mCameraScr && mCameraScr->LaserFireButIma)
    mCameraScr->LaserFireButIma->gameObject()->SetActive(false);
  // Both were placed under the controller's objects, so they would outlast the weapon if not
  // destroyed here.
  platform::Destroy(BoxColliderT);
  platform::Destroy(UIShowCloneT);
}

void LaserBarrel::FireInterrupt() {
  if (ShootingEffectG) ShootingEffectG->SetActive(false);
  if (LaserFireEndAni) LaserFireEndAni->SetEnabled(false);
  if (idleAni) idleAni->SetEnabled(false);
}

}  // namespace barrage
