// The Gatling gun: spin-up, bursts through the controller's ray, spin-down, counts and panel.
#include "weapons/GatlinBarrel.h"

#include <algorithm>

#include "core/Main_Camera.h"
#include "core/SavedProgress.h"
#include "level/FinishPlane.h"
#include "platform/anim/Animator.h"
#include "platform/audio/AudioSource.h"
#include "platform/physics/Rigidbody.h"
#include "platform/render/Light.h"
#include "platform/render/ParticleSystem.h"
#include "platform/ui/Text.h"
#include "player/FPSPlayer.h"
#include "player/FirstPersonController.h"
#include "weapons/EmptyGunHint.h"
#include "weapons/NumberFormat.h"
#include "weapons/WeaponPanel.h"

namespace barrage {

using platform::Prefs;
using platform::Rand;
using platform::Time;
using platform::Vector3;

namespace {
// The fire button starts and stops Fireing, a repeated step that first spins the barrel up and
// then uses one bullet per step, fire ammunition before normal, sending a ray through the
// controller. FireStop ends the burst, stores the counts and lets InertiaRunning slow the barrel
// down. FlameG being active marks a burst in progress. bulletsSpent_ and fireSpent_ count what was
// fired since the last store, so that AssetsRefresh can read the stored counts in mid-burst
// without giving bullets back.
constexpr float kSpinUpRate = 8;  // fraction of the way to top speed per second
constexpr float kSpinDownRate = 1.5f;
constexpr float kSpread = 0.7f;  // sideways and vertical shift of each ray
constexpr float kRayAhead = 3;
constexpr float kVisibleBulletForce = 10000;
constexpr float kVisibleBulletLife = 0.5f;
constexpr int32_t kVisibleBulletOdds = 5;  // one step in five shows a bullet
constexpr float kMuzzleLightMax = 5;
constexpr float kBurstStartPush = -3;
constexpr float kBurstEndPush = 0.5f;
constexpr size_t kBurstEndClip = 2;
constexpr size_t kEmptyClip = 3;
constexpr int32_t kBuyBullets = 1;
constexpr int32_t kBuyFireBullets = 2;

// What a bullet type changes in a shot; bulletAttributesSwitch copies one set into the gun's
// fields.
struct Ammunition {
  int32_t power;
  int32_t force;
  int32_t impact;
};
constexpr Ammunition kNormal{1, 600, 0};
constexpr Ammunition kFireAttribute{5, 2300, 2};
}  // namespace

void GatlinBarrel::Describe(platform::ClassBuilder<GatlinBarrel>& c) {
  c.Field("bulletG", &GatlinBarrel::bulletG)
      .Field("bulletG1", &GatlinBarrel::bulletG1)
      .Field("FlameG", &GatlinBarrel::FlameG)
      .Field("firePos", &GatlinBarrel::firePos)
      .Field("UIShowT", &GatlinBarrel::UIShowT)
      .Field("BuyingBulletUIT", &GatlinBarrel::BuyingBulletUIT)
      .Field("FireingAni", &GatlinBarrel::FireingAni)
      .Field("idleAni", &GatlinBarrel::idleAni)
      .Field("ReadyAniClip", &GatlinBarrel::ReadyAniClip)
      .State("isFireAttribute", &GatlinBarrel::isFireAttribute)
      .State("bulletCount", &GatlinBarrel::bulletCount)
      .State("bulletFireAttCount", &GatlinBarrel::bulletFireAttCount)
      .State("bulletForce", &GatlinBarrel::bulletForce)
      .State("power", &GatlinBarrel::power)
      .State("ImpactEffInx", &GatlinBarrel::ImpactEffInx)
      .State("rotateSpeed", &GatlinBarrel::rotateSpeed)
      .State("bulletTypeG", &GatlinBarrel::bulletTypeG)
      .State("UIShowCloneT", &GatlinBarrel::UIShowCloneT)
      .State("bulletText", &GatlinBarrel::bulletText)
      .State("bulletFireText", &GatlinBarrel::bulletFireText)
      .State("mCameraScr", &GatlinBarrel::mCameraScr)
      .State("fPlayer", &GatlinBarrel::fPlayer)
      .State("CrosshairsAni", &GatlinBarrel::CrosshairsAni)
      .Field("LightsourceLig", &GatlinBarrel::LightsourceLig)
      .Field("ShootClips", &GatlinBarrel::ShootClips)
      .Operation("AssetsRefresh", &GatlinBarrel::AssetsRefresh)
      .Operation("OnSwitchWeapons", &GatlinBarrel::OnSwitchWeapons)
      .Operation("OnFireEvent", &GatlinBarrel::OnFireEvent)
      .Operation("FireInterrupt", &GatlinBarrel::FireInterrupt)
      .Operation("OnClickBuyBullet", &GatlinBarrel::OnClickBuyBullet)
      .Operation("OnClickBuyBulletAtt", &GatlinBarrel::OnClickBuyBulletAtt)
      .Operation("bulletAttributesSwitch", &GatlinBarrel::bulletAttributesSwitch)
      .Operation("Fireing", &GatlinBarrel::Fireing)
      .Operation("FireStop", &GatlinBarrel::FireStop)
      .Operation("InertiaRunning", &GatlinBarrel::InertiaRunning)
      .Operation("bulletIconEff", &GatlinBarrel::bulletIconEff);
}

// --- start and refresh ---

void GatlinBarrel::Start() {
  mCameraScr = Main_Camera::mCameraScr;
  if (mCameraScr) mCameraScr->BarrelG = gameObject();
  fPlayer = gameObject()->Root()->GetComponent<FPSPlayer>();

  // Without a template or a place for it there is no panel, and the handles taken from it stay
  // empty; the code that uses them checks for that.
  if (UIShowT && mCameraScr && mCameraScr->WeaponsUIShowPosT) {
    GameObject* panel = platform::Instantiate(UIShowT.Get(), mCameraScr->WeaponsUIShowPosT.Get());
    UIShowCloneT = panel;
    if (GameObject* crosshair = panel->Child(0))
      CrosshairsAni = crosshair->GetComponent<platform::Animator>();
    // Children are found by position: 0 is the crosshair, 1 the normal bullets, 2 the fire
    // bullets, and child 1 of each bullet group is its counter. A changed order in the template
    // has to be followed here and in bulletAttributesSwitch.
    GameObject* buyBullets = panel->Child(1);
    GameObject* buyFireBullets = panel->Child(2);
    if (buyBullets && buyBullets->Child(1))
      bulletText = buyBullets->Child(1)->GetComponent<platform::Text>();
    if (buyFireBullets && buyFireBullets->Child(1))
      bulletFireText = buyFireBullets->Child(1)->GetComponent<platform::Text>();
    // The buttons belong to the panel, a separate object, so they hold a handle and do nothing
    // once the gun is gone.
    const Handle<GatlinBarrel> self(this);
    BindPanelButton(buyBullets, [self] {
      if (self) self->OnClickBuyBullet();
    });
    BindPanelButton(buyFireBullets, [self] {
      if (self) self->OnClickBuyBulletAtt();
    });
  }
  if (fPlayer && fPlayer->fpController) fPlayer->fpController->m_MoveSpeed = kMoveSpeed;
  // This comes last because it writes into the counter texts found above.
  AssetsRefresh();
}

// The stored counts, less the bullets fired since the gun last stored them: a pickup or a
// purchase during a burst adds to what the gun has and hands back nothing spent.
void GatlinBarrel::AssetsRefresh() {
  // With 40 stored and 15 fired since, a pickup of 10 makes the store 50 and leaves the gun 35.
  bulletFireAttCount = std::max(0, saved::GetIntOr(saved::kBulletFireAttCount, 0) - fireSpent_);
  int32_t stored = saved::GetIntOr(saved::kBulletCount, kFreshBullets);
  // Each launch of the game tops the normal bullets up, in memory until the next burst ends. The
  // window is game time, so time spent out of focus right after launch does not use it up.
  if (Time::time() < kLaunchWindow && stored < kLaunchTopUp) stored = kLaunchTopUp;
  // The fired bullets come off after the top-up, so a refresh within the launch window does not
  // refill what a burst has used.
  bulletCount = std::max(0, stored - bulletsSpent_);
  bulletAttributesSwitch(bulletFireAttCount > 0);
}

void GatlinBarrel::StoreCounts() {
  Prefs::SetInt(saved::kBulletFireAttCount, bulletFireAttCount);
  Prefs::SetInt(saved::kBulletCount, bulletCount);
  // The stored counts now include the spent bullets; keeping the tallies would make the next
  // AssetsRefresh subtract them a second time.
  bulletsSpent_ = 0;
  fireSpent_ = 0;
}

void GatlinBarrel::StoreCutShortBurst() {
  // With nothing fired there is no write, which also keeps a launch top-up that was never used out
  // of the store.
  if (bulletsSpent_ > 0 || fireSpent_ > 0) StoreCounts();
}

void GatlinBarrel::bulletAttributesSwitch(bool isFireAtt) {
  if (UIShowCloneT)
    if (GameObject* fireGroup = UIShowCloneT->Child(2)) fireGroup->SetActive(isFireAtt);
  WriteCounters();
  isFireAttribute = isFireAtt;
  const Ammunition& a = isFireAtt ? kFireAttribute : kNormal;
  // The template affects only the visible bullet; the three values below go with the ray.
  bulletTypeG = isFireAtt ? bulletG1 : bulletG;
  bulletForce = a.force;
  power = a.power;
  ImpactEffInx = a.impact;
}

void GatlinBarrel::WriteCounters() {
  if (bulletText) bulletText->text = GroupedNumber(bulletCount);
  if (bulletFireText) bulletFireText->text = GroupedNumber(bulletFireAttCount);
  // The hint needs both counts at zero, since either kind of bullet can still be fired.
  ShowEmptyHint(UIShowCloneT, bulletCount <= 0 && bulletFireAttCount <= 0);
}

// --- fire button ---

void GatlinBarrel::OnFireEvent(bool isDown) {
  if (!isDown) {
    FireStop();
    return;
  }
  // Coasting has to stop first, or both repeated steps would change rotateSpeed. The speed itself
  // is kept, so a press during the spin-down resumes from there.
  CancelInvoke("InertiaRunning");
  InvokeRepeating("Fireing", 0, kStepInterval);
}

void GatlinBarrel::SpinBarrel(float degrees) {
  gameObject()->Rotate(Vector3(0, 0, -degrees), platform::Space::Self);
}

void GatlinBarrel::Fireing() {
  if (!FinishPlane::isRuning) {
    FireStop();
    return;
  }
  // Below the firing speed a step only turns the barrel and uses no bullet. Each step closes part
  // of the gap to the top speed: 0.16 of it with a frame of 0.02 s.
  if (rotateSpeed < kFiringSpeed) {
    rotateSpeed = platform::math::Lerp(rotateSpeed, kTopSpeed, Time::deltaTime() * kSpinUpRate);
    SpinBarrel(rotateSpeed);
    return;
  }
  rotateSpeed = kTopSpeed;
  SpinBarrel(kTopSpeed);

  // The last fire bullet still leaves with the fire values, because the switch to normal waits for
  // the first step that uses a normal bullet.
  if (bulletFireAttCount >= 1) {
    --bulletFireAttCount;
    ++fireSpent_;
    if (bulletFireText) bulletFireText->text = GroupedNumber(bulletFireAttCount);
    ShowEmptyHint(UIShowCloneT, bulletFireAttCount <= 0 && bulletCount <= 0);
  } else if (bulletCount >= 1) {
    if (isFireAttribute) bulletAttributesSwitch(false);
    --bulletCount;
    ++bulletsSpent_;
    if (bulletText) bulletText->text = GroupedNumber(bulletCount);
    ShowEmptyHint(UIShowCloneT, bulletCount <= 0);
  } else {
    PlayOnce(kEmptyClip);
    // This cancels the repetition, so holding the button on an empty gun gives one click and one
    // blink per press.
    FireStop();
    StartCoroutine(bulletIconEff());
    return;
  }

  // The visible bullet gets only a push; power, force and impact are passed with the ray below,
  // which goes out on every firing step.
  if (Rand::Range(0, kVisibleBulletOdds) == 0) LaunchVisibleBullet();
  if (LightsourceLig) LightsourceLig->intensity = Rand::Range(0.0f, kMuzzleLightMax);
  if (FireingAni) FireingAni->Play("Fire");
  if (CrosshairsAni) CrosshairsAni->Play("Crosshairs");

  const float x = Rand::Range(-kSpread, kSpread);
  const float y = Rand::Range(-kSpread, kSpread);
  if (mCameraScr) mCameraScr->Fireing(Vector3(x, y, kRayAhead), power, bulletForce, ImpactEffInx);

  // The flame is still off only at the first shot of a burst, so the push and the controller's
  // start signal come once per burst.
  if (FlameG && !FlameG->ActiveSelf()) {
    FlameG->SetActive(true);
    if (idleAni) idleAni->Play("New State");
    if (fPlayer) StartCoroutine(fPlayer->Thrusting(kBurstStartPush));
    if (mCameraScr) mCameraScr->FireBeginAndEnd(true);
  }
}

void GatlinBarrel::LaunchVisibleBullet() {
  if (!bulletTypeG || !firePos) return;
  GameObject* bullet =
      platform::Instantiate(bulletTypeG.Get(), firePos->Position(), firePos->Rotation());
  if (auto* body = bullet->GetComponent<platform::Rigidbody>())
    body->AddRelativeForce(Vector3(0, 0, kVisibleBulletForce));
  platform::Destroy(bullet, kVisibleBulletLife);
}

void GatlinBarrel::FireStop() {
  CancelInvoke("Fireing");
  // Without a flame there is no burst to end. This covers a button let go during the spin-up, and
  // the release that follows a burst already ended by an empty gun.
  if (!FlameG || !FlameG->ActiveSelf()) return;
  // Switching the flame off before the rest makes a repeated call return at the check above, so
  // the end effects are not played twice.
  FlameG->SetActive(false);
  PlayOnce(kBurstEndClip);
  InvokeRepeating("InertiaRunning", 0, kStepInterval);
  if (mCameraScr && mCameraScr->DistortionPar) mCameraScr->DistortionPar->Play();
  if (idleAni) idleAni->Play("idle");
  if (mCameraScr) mCameraScr->FireBeginAndEnd(false);
  if (CrosshairsAni) CrosshairsAni->Play("New State");
  if (fPlayer) StartCoroutine(fPlayer->Thrusting(kBurstEndPush));
  // The counts are written once per burst and not for each bullet; until then the spent tallies
  // carry the difference.
  StoreCounts();
}

void GatlinBarrel::InertiaRunning() {
  // The step that reaches zero still runs to its end; the next one finds the barrel at rest and
  // cancels the repetition.
  if (rotateSpeed <= 0) {
    CancelInvoke("InertiaRunning");
    return;
  }
  // With a frame of 0.02 s each step takes off 3 percent of the speed, so the barrel slows quickly
  // at first and then ever more gently.
  const float next = platform::math::Lerp(rotateSpeed, 0.0f, Time::deltaTime() * kSpinDownRate);
  // Float arithmetic stops shrinking a tiny speed; the barrel has stopped then.
  rotateSpeed = next == rotateSpeed ? 0.0f : next;
  SpinBarrel(rotateSpeed);
}

void GatlinBarrel::PlayOnce(size_t clipIndex) {
  auto* audio = gameObject()->GetComponent<platform::AudioSource>();
  // The burst's end and the empty click use entries 2 and 3; a shorter list or an empty entry
  // leaves them silent.
  if (audio && clipIndex < ShootClips.size() && ShootClips[clipIndex])
    audio->PlayOneShot(ShootClips[clipIndex]);
}

platform::Routine GatlinBarrel::bulletIconEff() {
  return BlinkPanel(UIShowCloneT);
}

// --- panel and level ---

void GatlinBarrel::OnClickBuyBullet() {
  OpenBuyingBulletUI(BuyingBulletUIT, UIShowCloneT, kBuyBullets);
}

void GatlinBarrel::OnClickBuyBulletAtt() {
  OpenBuyingBulletUI(BuyingBulletUIT, UIShowCloneT, kBuyFireBullets);
}

void GatlinBarrel::OnSwitchWeapons() {
  // The gun may be put away in mid-burst, before FireStop has stored anything.
  StoreCutShortBurst();
  platform::Destroy(UIShowCloneT);
}

void GatlinBarrel::OnDestroy() {
  // Covers a gun removed while firing. After a normal stop or a weapon switch the tallies are zero
  // and nothing is written again.
  StoreCutShortBurst();
}

// Cuts a burst off without FireStop's closing sound, push, coasting or signal to the controller.
// The counts are stored here because the flame goes off below, and a later FireStop then returns
// before its own store.
void GatlinBarrel::FireInterrupt() {
  StoreCutShortBurst();
  CancelInvoke("Fireing");
  CancelInvoke("InertiaRunning");
  if (FlameG) FlameG->SetActive(false);
  if (FireingAni) FireingAni->SetEnabled(false);
  if (idleAni) idleAni->SetEnabled(false);
}

}  // namespace barrage
