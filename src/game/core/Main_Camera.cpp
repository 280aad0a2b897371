// The game controller: creation and start, the gold ledger, shot resolution, the laser's marks,
// weapon switching and the music fade.
//
// Sections: statics and reflection - creation and start - gold ledger and ammunition - shots
// and the view shake - laser marks - weapon switching and music.
#include "core/Main_Camera.h"

#include <algorithm>

#include "core/SavedProgress.h"
#include "level/FinishPlane.h"
#include "level/HitMarker.h"
#include "platform/anim/Animator.h"
#include "platform/audio/AudioSource.h"
#include "platform/physics/RaycastHitField.h"
#include "platform/physics/Rigidbody.h"
#include "platform/render/ParticleSystem.h"
#include "platform/services/AppServices.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "targets/Drums.h"
#include "targets/WoodenBox.h"

namespace barrage {

using platform::Animator;
using platform::AudioSource;
using platform::GameObject;
using platform::Handle;
using platform::Prefs;
using platform::Quaternion;
using platform::RaycastHit;
using platform::Rigidbody;
using platform::Routine;
using platform::Vector3;

namespace {
// Bits 4 and 10 are worth 16 and 1024, together 1040, and inverting all the bits of 1040 gives
// -1041. Shots and the laser share this mask, so both pass through a glass roof on layer 10.
constexpr int32_t kWeaponsLayerMask = -1041;  // every layer but 4 and 10
// A shot hits up to 5000 units away but leaves its mark only below kImpactReach: at 300 units the
// target still takes the damage and the push, with no mark.
constexpr float kRayLength = 5000;
constexpr float kImpactReach = 200;
constexpr float kImpactLife = 5;
constexpr float kDustLife = 0.5f;
constexpr float kFloatingTextLife = 1;
constexpr float kBackPanelLife = 2;
constexpr float kSwitchGap = 0.05f;
constexpr float kMusicStep = 0.04f;
constexpr float kMusicRise = 0.03f;
constexpr float kMusicVolume = 0.2f;
// An index into KeyWeaponNames, WeaponGs and the selection rows alike, so these three must keep
// the same order.
constexpr int kGatlingIndex = 1;
constexpr int kDustImpact = 1;
constexpr int kBurnImpact = 3;
// Both points are in the camera's own space and lie on its forward axis, so the spot stays in line
// with the laser's ray however the view turns.
const Vector3 kLaserOrigin(0, 0, 3);
const Vector3 kLaserSpot(0, 0, 1);

// Whether the object carries a component registered under `className`.
bool Carries(const GameObject* o, const std::string& className) {
  if (!o) return false;
  for (const auto& c : o->Components())
    if (c->ClassName() == className) return true;
  return false;
}

// An index outside the list gives null instead of reading past its end, so a level with fewer
// impacts or weapons set up simply shows none.
const GameObject* TemplateAt(const std::vector<Handle<GameObject>>& list, int32_t index) {
  return index >= 0 && static_cast<size_t>(index) < list.size()
             ? list[static_cast<size_t>(index)].Get()
             : nullptr;
}
}  // namespace

// --- statics and reflection ---

int32_t Main_Camera::Gold = 100;
Main_Camera::Handle<Main_Camera> Main_Camera::mCameraScr;
// A weapon's place here is the number stored under "_WeaponsInx", and its name is part of the
// ownership key. Reordering the list would turn a saved 1 into another weapon, and renaming an
// entry would lose its ownership.
const std::vector<std::string> Main_Camera::KeyWeaponNames = {".800 Shotgun", "Gatling gun",
                                                              "Ion laser cannon"};

// Invoke and InvokeRepeating find "AssetsRefresh2" and "LaserHitingEff" by the operation names
// given here, so those strings must change together.
void Main_Camera::Describe(platform::ClassBuilder<Main_Camera>& c) {
  c.Static("Gold", &Main_Camera::Gold)
      .Static("mCameraScr", &Main_Camera::mCameraScr)
      .Static("KeyWeaponNames", &Main_Camera::KeyWeaponNames)
      .State("BarrelG", &Main_Camera::BarrelG)
      .Field("booldBarT", &Main_Camera::booldBarT)
      .Field("WeaponsUIShowPosT", &Main_Camera::WeaponsUIShowPosT)
      .Field("WeaponSelectContentT", &Main_Camera::WeaponSelectContentT)
      .Field("LaserFireButIma", &Main_Camera::LaserFireButIma)
      .Field("DistortionPar", &Main_Camera::DistortionPar)
      .Field("draPanl", &Main_Camera::draPanl)
      .Field("finPlane", &Main_Camera::finPlane)
      .Field("backPanel", &Main_Camera::backPanel)
      .Field("buffHitAudClip", &Main_Camera::buffHitAudClip)
      .Field("Impacts", &Main_Camera::Impacts)
      .State("layerMask", &Main_Camera::layerMask)
      .Field("CanvasT", &Main_Camera::CanvasT)
      .Field("AddGoldsTextPre", &Main_Camera::AddGoldsTextPre)
      .Field("AddbulletFirePre", &Main_Camera::AddbulletFirePre)
      .State("LaserSpotT", &Main_Camera::LaserSpotT)
      .State("nextHole", &Main_Camera::nextHole)
      .State("hitT", &Main_Camera::hitT)
      .State("cloneT", &Main_Camera::cloneT)
      .State("hit", &Main_Camera::hit)
      .State("tmpWeaInx", &Main_Camera::tmpWeaInx)
      .Field("WeaponGs", &Main_Camera::WeaponGs)
      .State("usingWeaponG", &Main_Camera::usingWeaponG)
      .Field("hitMarker", &Main_Camera::hitMarker)
      .Operation("OnGoldConsumpAndAdd", &Main_Camera::OnGoldConsumpAndAdd)
      .Operation("bulletFireBuff", &Main_Camera::bulletFireBuff)
      .Operation("AssetsRefresh", &Main_Camera::AssetsRefresh)
      .Operation("AssetsRefresh2", &Main_Camera::AssetsRefresh2)
      .Operation("FireBeginAndEnd", &Main_Camera::FireBeginAndEnd)
      .Operation("FireShot", &Main_Camera::FireShot)
      .Operation("OnFireEvent", &Main_Camera::OnFireEvent)
      .Operation("FireingLaser", &Main_Camera::FireingLaser)
      .Operation("LaserHitingEff", &Main_Camera::LaserHitingEff)
      .Operation("SwitchWeapons", &Main_Camera::SwitchWeapons)
      .Operation("SwitchWeapons2", &Main_Camera::SwitchWeapons2)
      .Operation("musicProgressive", &Main_Camera::musicProgressive);
}

// --- creation and start ---

void Main_Camera::LoadGold() {
  // The fresh amount applies only when the key is absent. A player who has spent everything has a
  // stored 0 and keeps it, where a plain test for zero would hand out the starting gold again.
  Gold = saved::GetIntOr(saved::kGold, saved::kFreshGold);
}

// The controller is published here and not in Start because weapons look it up in their own Start.
// Marking the Gatling gun as owned must also come before Start, which reads the ownership keys to
// show the rows.
void Main_Camera::Awake() {
  mCameraScr = this;
  LoadGold();
  Prefs::SetInt(saved::IsBuyKey(KeyWeaponNames[kGatlingIndex]), 1);
}

void Main_Camera::Start() {
  layerMask = kWeaponsLayerMask;
  platform::Destroy(backPanel, kBackPanelLife);
  if (GameObject* rows = WeaponSelectContentT.Get()) {
    for (size_t i = 0; i < KeyWeaponNames.size(); ++i)
      if (GameObject* row = rows->Child(static_cast<int>(i)))
        row->SetActive(Prefs::HasKey(saved::IsBuyKey(KeyWeaponNames[i])));
  }
  // With nothing stored the game starts with the Gatling gun, index 1. A stored number out of
  // range is brought back by SwitchWeapons2, for instance 7 to 2.
  StartCoroutine(SwitchWeapons2(saved::GetIntOr(saved::kWeaponsInx, kGatlingIndex)));
  platform::Screen::SetSleepTimeout(platform::Screen::NeverSleep);
  StartCoroutine(musicProgressive());
}

Animator* Main_Camera::CameraAni() const {
  return gameObject()->GetComponent<Animator>();
}

AudioSource* Main_Camera::Music() const {
  return gameObject()->GetComponent<AudioSource>();
}

// --- gold ledger and ammunition ---

// The balance saturates at either end of its 32 bits rather than wrap round.
void Main_Camera::OnGoldConsumpAndAdd(int32_t Amount) {
  // A gain also tells the level, plays the sound and shows the text, while a charge is silent and
  // is taken only from a balance above zero. An Amount of 0 changes nothing but still writes the
  // balance.
  if (Amount > 0) {
    Gold = saved::SaturatingAdd(Gold, Amount);
    if (FinishPlane* level = finPlane.Get()) level->NoteGoldGained(Amount);
    if (AudioSource* music = Music()) music->PlayOneShot(buffHitAudClip);
    ShowFloatingText(AddGoldsTextPre, false, "$ x " + std::to_string(Amount));
  } else if (Amount < 0 && Gold > 0) {
    Gold = saved::SaturatingAdd(Gold, Amount);
  }
  Prefs::SetInt(saved::kGold, Gold);
}

void Main_Camera::bulletFireBuff(int32_t v) {
  if (AudioSource* music = Music()) music->PlayOneShot(buffHitAudClip);
  // The count lives only in the store, so it is written before the weapon is told to refresh; the
  // other order would let the weapon read the old number.
  Prefs::SetInt(saved::kBulletFireAttCount,
                saved::SaturatingAdd(Prefs::GetInt(saved::kBulletFireAttCount), v));
  if (Carries(BarrelG.Get(), "GatlinBarrel")) platform::SendMessage(BarrelG, "AssetsRefresh");
  ShowFloatingText(AddbulletFirePre, true, " x " + std::to_string(v));
}

void Main_Camera::ShowFloatingText(const Handle<GameObject>& pre, bool labelOnFirstChild,
                                   const std::string& text) {
  GameObject* copy = platform::Instantiate(pre.Get(), CanvasT.Get(), false);
  if (!copy) return;
  // The two templates differ: the gold text carries its label on itself, the fire ammunition text
  // on its first child.
  GameObject* labelObject = labelOnFirstChild ? copy->Child(0) : copy;
  if (platform::Text* label = labelObject ? labelObject->GetComponent<platform::Text>() : nullptr)
    label->text = text;
  platform::Destroy(copy, kFloatingTextLife);
}

// With three weapons the range is 0 to 2, so -1 becomes 0 and 7 becomes 2. The size is made signed
// before 1 is taken off, as clamp needs all three values of one type.
int32_t Main_Camera::NearestWeapon(int32_t inx) {
  return std::clamp(inx, 0, static_cast<int32_t>(KeyWeaponNames.size()) - 1);
}

// An absent entry reads as 0 here, the shotgun, unlike at game start. If the stored weapon is
// already the current one it only gets a refresh, and the 0.4 seconds outlast the 0.05 of a switch
// still under way, so the message goes to the new weapon.
void Main_Camera::AssetsRefresh() {
  const int32_t stored = NearestWeapon(Prefs::GetInt(saved::kWeaponsInx));
  if (stored == tmpWeaInx)
    Invoke("AssetsRefresh2", 0.4f);
  else
    StartCoroutine(SwitchWeapons2(stored));
}

void Main_Camera::AssetsRefresh2() {
  platform::SendMessage(BarrelG, "AssetsRefresh");
}

// --- shots and the view shake ---

GameObject* Main_Camera::SpawnImpact(const Handle<GameObject>& impact, const RaycastHit& at) {
  GameObject* copy = platform::Instantiate(impact.Get(), at.point, Quaternion::Identity());
  if (!copy) return nullptr;
  // Looking at a point behind the surface turns the mark into it: for a hit at (4, 0, 7) on flat
  // ground with normal (0, 1, 0) it looks at (4, -1, 7), straight down.
  copy->LookAt(at.point - at.normal);
  platform::Destroy(copy, kImpactLife);
  cloneT = copy;
  return copy;
}

// The ray starts at _pos in the camera's space and runs along the view. On a miss hit and hitT
// keep the values of the last hit, so they do not tell whether this shot struck anything.
void Main_Camera::Fireing(const Vector3& _pos, int32_t _pow, int32_t _force, int32_t impInx) {
  GameObject* self = gameObject();
  const Vector3 origin = self->TransformPoint(_pos);
  const Vector3 forward = self->Forward();
  RaycastHit found;
  if (!platform::Physics::Raycast(origin, forward, found, kRayLength, layerMask)) return;
  hit = found;
  hitT = found.gameObject;
  const Handle<GameObject> target = found.gameObject;
  if (!target) return;
  // The impact of this shot only; a hit at the reach or beyond leaves none.
  Handle<GameObject> impact;
  if (found.distance < kImpactReach)
    impact = SpawnImpact(Handle<GameObject>(TemplateAt(Impacts, impInx)), found);
  // Found before the hit is dealt: a box that breaks is still the target that was hit.
  const Handle<GameObject> counted = HitMarker::CountedTargetOf(target.Get());
  DealShot(target, found, impact, forward, _pow, _force);
  ReportHit(counted);
}

void Main_Camera::DealShot(const Handle<GameObject>& target, const RaycastHit& found,
                           Handle<GameObject> impact, const Vector3& forward, int32_t _pow,
                           int32_t _force) {
  // Both handles are tested because the mark is missing for far hits and the target may be gone by
  // the time it is used.
  auto attach = [&] {
    if (impact && target) impact->SetParent(target.Get(), true);
  };
  auto push = [&](float scale) {
    if (Rigidbody* body = target ? target->GetComponent<Rigidbody>() : nullptr)
      body->AddForce(forward * (static_cast<float>(_force) * scale), platform::ForceMode::Force);
  };
  const std::string& tag = target->Tag();
  if (tag == "Dynamics") {
    attach();
    push(1);
  } else if (tag == "Ground") {
    // The ground gets a short puff of dust on top of the shot's own mark, which stays unparented
    // for its full five seconds; there is nothing to push or damage.
    if (GameObject* dust = platform::Instantiate(TemplateAt(Impacts, kDustImpact), found.point,
                                                 Quaternion::Identity()))
      platform::Destroy(dust, kDustLife);
  } else if (tag == "WoodenBox") {
    // Mark and push come before Hiting, since the box may break in that call and would then have
    // nothing left to attach to or push.
    attach();
    push(1);
    if (WoodenBox* box = target ? target->GetComponent<WoodenBox>() : nullptr) box->Hiting(_pow);
  } else if (tag == "Drums") {
    attach();
    push(1);
    if (Drums* drum = target ? target->GetComponent<Drums>() : nullptr) drum->Hiting(_pow);
  } else if (tag == "brokenBox") {
    // Pieces of a broken box are pushed but take no damage, and the mark is removed at once
    // instead of riding along on them.
    platform::Destroy(impact);
    push(1);
  } else if (tag == "GameController") {
    attach();
    // Twice the push of the other targets: a _force of 50 arrives as 100.
    push(2);
    platform::SendMessage(target, "Hiting", platform::Value{_pow});
  }
}

void Main_Camera::FireBeginAndEnd(bool isBegin) {
  Animator* ani = CameraAni();
  if (!ani) return;
  if (isBegin) {
    // An earlier shot or release leaves "ToNewState" true, so it is cleared before the shake
    // starts and stays false until fire ends.
    ani->SetBool("ToNewState", false);
    ani->Play("shockOnFire");
  } else {
    ani->SetBool("ToNewState", true);
  }
}

void Main_Camera::FireShot() {
  if (Animator* ani = CameraAni()) {
    ani->Play("shockOnFire");
    // Set right after the start, the opposite of FireBeginAndEnd, because a single shot has no
    // later release to end its shake.
    ani->SetBool("ToNewState", true);
  }
}

void Main_Camera::OnFireEvent(bool isDown) {
  // Outside a running level presses and releases alike are dropped, and the weapon hears of
  // neither.
  if (!FinishPlane::isRuning) return;
  platform::SendMessage(BarrelG, "OnFireEvent", platform::Value{isDown});
  if (!isDown)
    if (Animator* ani = CameraAni()) ani->SetBool("ToNewState", true);
}

// --- laser marks ---

void Main_Camera::FireingLaser(bool isBegin) {
  if (isBegin) {
    // The first pass comes without delay, then fifty a second, until the end call cancels them by
    // the same name.
    InvokeRepeating("LaserHitingEff", 0, 0.02f);
  } else {
    if (LaserSpotT) LaserSpotT->SetActive(false);
    CancelInvoke("LaserHitingEff");
  }
}

void Main_Camera::LaserHitingEff() {
  GameObject* self = gameObject();
  RaycastHit found;
  if (!platform::Physics::Raycast(self->TransformPoint(kLaserOrigin), self->Forward(), found,
                                  platform::Physics::kInfinity, layerMask)) {
    if (LaserSpotT) LaserSpotT->SetActive(false);
    return;
  }
  hit = found;
  if (GameObject* spot = LaserSpotT.Get()) {
    // The spot sits one unit in front of the view and not at the point of impact, so it looks
    // equally large at any distance.
    spot->SetPosition(self->TransformPoint(kLaserSpot));
    spot->SetActive(true);
  }
  hitT = found.gameObject;
  const float now = platform::Time::time();
  // The laser is traced every 0.02 seconds but burns at most about ten marks a second. As each
  // lives five seconds, around fifty can exist at once.
  if (nextHole < now) {
    nextHole = now + 0.1f;
    GameObject* burn = SpawnImpact(Handle<GameObject>(TemplateAt(Impacts, kBurnImpact)), found);
    if (burn && found.gameObject) burn->SetParent(found.gameObject.Get(), true);
  }
}

// --- weapon switching and music ---

void Main_Camera::SwitchWeapons(int32_t inx) {
  // A request during the gap of a running switch is dropped, not queued. Start and AssetsRefresh
  // call SwitchWeapons2 directly and pass this test by.
  if (SwitchPending()) return;
  StartCoroutine(SwitchWeapons2(inx));
}

Routine Main_Camera::SwitchWeapons2(int32_t inx) {
  inx = NearestWeapon(inx);
  if (usingWeaponG) {
    // Told before it is destroyed, so the old weapon can still take down its control panel.
    platform::SendMessage(BarrelG, "OnSwitchWeapons");
    platform::Destroy(usingWeaponG);
  }
  Prefs::SetInt(saved::kWeaponsInx, inx);
  // Set together with the stored index and before the wait, so an AssetsRefresh during the gap
  // finds the two equal and does not start a second switch.
  tmpWeaInx = inx;
  // A counter and not a flag, since directly started switches can overlap and the first to finish
  // must not clear the other's mark.
  ++switchesPending_;
  co_await platform::WaitForSeconds(kSwitchGap);
  --switchesPending_;
  // The template's placement is the weapon's place in front of the view, wherever the player is.
  usingWeaponG = platform::Instantiate(TemplateAt(WeaponGs, inx), gameObject(), false);
}

Routine Main_Camera::musicProgressive() {
  AudioSource* music = Music();
  if (!music) co_return;
  music->Play();
  // The source may be destroyed between two steps, so the loop keeps a handle and asks it again
  // after each wait; the raw pointer could be stale by then.
  const Handle<AudioSource> source(music);
  for (;;) {
    co_await platform::WaitForSeconds(kMusicStep);
    AudioSource* s = source.Get();
    if (!s) co_return;
    // From silence the volume goes 0.03, 0.06 and so on to 0.21 at the seventh step, about 0.28
    // seconds in, and is then set to exactly 0.2. A source that starts louder drops to 0.2 at the
    // first step.
    s->volume += kMusicRise;
    if (s->volume >= kMusicVolume) {
      s->volume = kMusicVolume;
      co_return;
    }
  }
}

}  // namespace barrage
