// The shotgun: single shots, the fire-and-reload cycle, shells and panel.
#include "weapons/ShotBarrel.h"

#include "core/Main_Camera.h"
#include "core/SavedProgress.h"
#include "platform/anim/AnimationClip.h"
#include "platform/anim/Animator.h"
#include "platform/audio/AudioSource.h"
#include "platform/ui/Text.h"
#include "player/FPSPlayer.h"
#include "weapons/EmptyGunHint.h"
#include "weapons/NumberFormat.h"
#include "weapons/WeaponPanel.h"

namespace barrage {

using platform::Prefs;
using platform::Vector3;

namespace {
constexpr float kShotPush = -2;
// Opposite in sign to kShotPush and much weaker: 0.1 against 2.
constexpr float kReloadPush = 0.1f;
constexpr float kReloadSoundLead = 0.1f;  // the reload sound comes this much before the clip ends
constexpr float kReloadTail = 0.2f;
constexpr int32_t kBuyShells = 0;
const Vector3 kShotOrigin(0, 0, 3);

float LengthOf(const platform::AnimationClip* clip) {
  return clip ? clip->length : 0.0f;
}
}  // namespace

void ShotBarrel::Describe(platform::ClassBuilder<ShotBarrel>& c) {
  c.Field("FlameG", &ShotBarrel::FlameG)
      .Field("firePos", &ShotBarrel::firePos)
      .Field("UIShowT", &ShotBarrel::UIShowT)
      .Field("BuyingBulletUIT", &ShotBarrel::BuyingBulletUIT)
      .Field("FireAni", &ShotBarrel::FireAni)
      .Field("idleAni", &ShotBarrel::idleAni)
      .Field("ReloadAudClip", &ShotBarrel::ReloadAudClip)
      .Field("NoBulletAudClip", &ShotBarrel::NoBulletAudClip)
      .Field("ReadyAniClip", &ShotBarrel::ReadyAniClip)
      .Field("FireAniClip", &ShotBarrel::FireAniClip)
      .Field("ReloadAniClip", &ShotBarrel::ReloadAniClip)
      .State("isNextFireReady", &ShotBarrel::isNextFireReady)
      .State("bulletCount", &ShotBarrel::bulletCount)
      .State("UIShowCloneT", &ShotBarrel::UIShowCloneT)
      .State("bulletText", &ShotBarrel::bulletText)
      .State("mCameraScr", &ShotBarrel::mCameraScr)
      .State("fPlayer", &ShotBarrel::fPlayer)
      .State("CrosshairsAni", &ShotBarrel::CrosshairsAni)
      .Operation("AssetsRefresh", &ShotBarrel::AssetsRefresh)
      .Operation("OnSwitchWeapons", &ShotBarrel::OnSwitchWeapons)
      .Operation("OnFireEvent", &ShotBarrel::OnFireEvent)
      .Operation("FireInterrupt", &ShotBarrel::FireInterrupt)
      .Operation("OnClickBuyBullet", &ShotBarrel::OnClickBuyBullet)
      .Operation("isNextFireReady_true", &ShotBarrel::isNextFireReady_true)
      .Operation("Fireing", &ShotBarrel::Fireing)
      .Operation("NextFireReadying", &ShotBarrel::NextFireReadying)
      .Operation("bulletIconEff", &ShotBarrel::bulletIconEff);
}

void ShotBarrel::Start() {
  mCameraScr = Main_Camera::mCameraScr;
  if (mCameraScr) mCameraScr->BarrelG = gameObject();
  fPlayer = gameObject()->Root()->GetComponent<FPSPlayer>();
  GameObject* buyShells = nullptr;
  // Without a controller or its panel position no panel is made. bulletText and CrosshairsAni then
  // stay empty, and the later code tests both, so the gun still counts and cycles.
  if (UIShowT && mCameraScr && mCameraScr->WeaponsUIShowPosT) {
    GameObject* panel = platform::Instantiate(UIShowT.Get(), mCameraScr->WeaponsUIShowPosT.Get());
    UIShowCloneT = panel;
    if (GameObject* crosshair = panel->Child(0))
      CrosshairsAni = crosshair->GetComponent<platform::Animator>();
    buyShells = panel->Child(1);
    if (buyShells && buyShells->Child(1))
      bulletText = buyShells->Child(1)->GetComponent<platform::Text>();
  }
  if (fPlayer) fPlayer->SetSpeed(kMoveSpeed);
  // Comes after the panel is built, because WriteCounter fills in bulletText and the empty-gun
  // hint on the clone.
  AssetsRefresh();
  // The callback goes through a handle, so a click that arrives after the gun is destroyed is
  // ignored.
  const Handle<ShotBarrel> self(this);
  BindPanelButton(buyShells, [self] {
    if (self) self->OnClickBuyBullet();
  });
  // isNextFireReady starts out false; without this delayed call no press would fire.
  Invoke("isNextFireReady_true", LengthOf(ReadyAniClip));
}

void ShotBarrel::AssetsRefresh() {
  // Overwriting the count loses no shot, because Fireing stores it each time: with 10 shells, one
  // shot stores 9 and a refresh reads 9 back.
  bulletCount = saved::GetIntOr(saved::kBulletCountShot, kFreshShells);
  WriteCounter();
}

void ShotBarrel::WriteCounter() {
  if (bulletText) bulletText->text = GroupedNumber(bulletCount);
  ShowEmptyHint(UIShowCloneT, bulletCount <= 0);
}

void ShotBarrel::isNextFireReady_true() {
  isNextFireReady = true;
}

void ShotBarrel::OnFireEvent(bool isDown) {
  if (isDown) Fireing();
}

void ShotBarrel::Fireing() {
  if (!isNextFireReady) return;
  isNextFireReady = false;
  auto* audio = gameObject()->GetComponent<platform::AudioSource>();
  if (bulletCount <= 0) {
    if (audio && NoBulletAudClip) audio->PlayOneShot(NoBulletAudClip);
    StartCoroutine(bulletIconEff());
    // Given back at once, as no cycle runs on an empty gun; each further press gives the sound and
    // the blink again.
    isNextFireReady = true;
    return;
  }
  // Taken off, shown and stored before the shot itself, so whatever the shot sets off, the store
  // already has the new count. With the last shell the count drops to 0 and the hint is asked for
  // at once, yet this shot is still fired.
  --bulletCount;
  WriteCounter();
  Prefs::SetInt(saved::kBulletCountShot, bulletCount);

  if (audio) audio->Play();
  if (idleAni) idleAni->Play("New State");
  if (FireAni) FireAni->Play("Fire");
  if (FlameG) FlameG->SetActive(true);
  if (CrosshairsAni) CrosshairsAni->Play("Crosshairs");

  if (mCameraScr) {
    mCameraScr->Fireing(kShotOrigin, kPower, kForce, kImpact);
    // The handle is tested again in case the call before it has removed the controller.
    if (mCameraScr) mCameraScr->FireShot();
  }
  if (fPlayer) StartCoroutine(fPlayer->Thrusting(kShotPush));
  StartCoroutine(NextFireReadying());
}

platform::Routine ShotBarrel::NextFireReadying() {
  const Handle<ShotBarrel> self(this);
  // With a 0.5 s fire clip and a 1 s reload clip, the reload sound comes 0.4 s after the shot and
  // the next press counts 1.2 s later, 1.6 s after the shot.
  co_await platform::WaitForSeconds(LengthOf(FireAniClip) - kReloadSoundLead);
  if (!self) co_return;
  if (auto* audio = gameObject()->GetComponent<platform::AudioSource>(); audio && ReloadAudClip)
    audio->PlayOneShot(ReloadAudClip);
  if (fPlayer) StartCoroutine(fPlayer->Thrusting(kReloadPush));
  co_await platform::WaitForSeconds(LengthOf(ReloadAniClip) + kReloadTail);
  if (!self) co_return;
  // The flame object stays active through the whole cycle and is switched off here, so the next
  // shot's SetActive(true) switches it on afresh.
  if (FlameG) FlameG->SetActive(false);
  if (idleAni) idleAni->Play("idle");
  isNextFireReady = true;
}

platform::Routine ShotBarrel::bulletIconEff() {
  return BlinkPanel(UIShowCloneT);
}

void ShotBarrel::OnClickBuyBullet() {
  OpenBuyingBulletUI(BuyingBulletUIT, UIShowCloneT, kBuyShells);
}

void ShotBarrel::OnSwitchWeapons() {
  // The panel hangs under the controller's panel position, so it does not go away with the gun.
  platform::Destroy(UIShowCloneT);
}

void ShotBarrel::FireInterrupt() {
  // There is no count to save here, since Fireing stored it with the shot.
  if (FlameG) FlameG->SetActive(false);
  if (FireAni) FireAni->SetEnabled(false);
  if (idleAni) idleAni->SetEnabled(false);
}

}  // namespace barrage
