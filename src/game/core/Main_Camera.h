// The game controller on the player's camera: gold, the weapon in hand, every shot's ray, the
// shared scene references that weapons, targets and screens reach through `mCameraScr`.
//
// Sections of Main_Camera.cpp: creation and start - gold ledger and ammunition refresh - shots
// and the view shake - the laser's spot and burn marks - weapon switching and the music fade.
//
// Start-up contract: the creation steps (Awake) set `mCameraScr`, load `Gold` and mark the
// Gatling gun owned before any other component of the scene starts. The weapon in hand is a copy
// of one of `WeaponGs`, made by the switching routine 0.05 s after it starts; the weapon sets
// `BarrelG` to its own object in its own start and answers the named messages "OnFireEvent"
// (bool), "OnSwitchWeapons", "AssetsRefresh" and "FireInterrupt".
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/core/Engine.h"
#include "platform/physics/Physics.h"

namespace platform {
class Animator;
class AudioSource;
struct AudioClip;
class Image;
class ParticleSystem;
}  // namespace platform

namespace barrage {

class FinishPlane;
class HitMarker;

class Main_Camera : public platform::Component {
 public:
  using GameObject = platform::GameObject;
  template <class T>
  using Handle = platform::Handle<T>;

  // --- static data, shared by the whole run ---
  static int32_t Gold;                                   // 100 until a game scene loads "_Gold"
  static Handle<Main_Camera> mCameraScr;                 // the controller of the loaded game scene
  static const std::vector<std::string> KeyWeaponNames;  // by weapon index

  // Replaces `Gold` with the stored balance (100 when none is stored). Every scene that spends
  // gold does this when it is created: the game scene here, the store scene in StoreScr.
  static void LoadGold();

  // --- scene data and run-time state, in the game's order ---
  Handle<GameObject> BarrelG;               // the weapon in hand's object (set by the weapon)
  Handle<GameObject> booldBarT;             // the enemy health bar
  Handle<GameObject> WeaponsUIShowPosT;     // where a weapon puts its control panel
  Handle<GameObject> WeaponSelectContentT;  // child i: the select row of weapon i
  Handle<platform::Image> LaserFireButIma;  // the fire button's image
  Handle<platform::ParticleSystem> DistortionPar;
  Handle<GameObject> draPanl;    // the aiming panel's object
  Handle<FinishPlane> finPlane;  // the level controller
  Handle<GameObject> backPanel;  // covers the screen for 2 s after the start
  const platform::AudioClip* buffHitAudClip = nullptr;
  std::vector<Handle<GameObject>> Impacts;  // 0 bullet, 1 dust, 2 fire bullet, 3 burn, 4 shotgun
  int32_t layerMask = 0;
  Handle<GameObject> CanvasT;                // receives the floating texts
  Handle<GameObject> AddGoldsTextPre;        // floating "$ x N"; its label is on the root
  Handle<GameObject> AddbulletFirePre;       // floating " x N"; its label is on the first child
  Handle<GameObject> LaserSpotT;             // the laser's light spot (set by the laser)
  float nextHole = 0;                        // game time of the next burn mark
  Handle<GameObject> hitT;                   // what the latest ray hit
  Handle<GameObject> cloneT;                 // the latest impact made
  platform::RaycastHit hit;                  // the latest ray hit
  int32_t tmpWeaInx = 0;                     // weapon index in hand
  std::vector<Handle<GameObject>> WeaponGs;  // weapon templates by index
  Handle<GameObject> usingWeaponG;           // the weapon copy in hand
  Handle<HitMarker> hitMarker;               // the crosshair's hit marker (shots report hits)

  // --- lifecycle ---
  void Awake() override;
  void Start() override;

  // --- gold ledger and ammunition ---
  // Adds (positive) or spends (negative, only while the balance is above 0) gold; always
  // stores the whole balance.
  void OnGoldConsumpAndAdd(int32_t Amount);
  // Adds `v` stored fire-attribute bullets; a Gatling gun in hand re-reads its counts.
  void bulletFireBuff(int32_t v);
  // Makes the weapon in hand take up changed stored ammunition, or brings in the stored weapon.
  void AssetsRefresh();
  void AssetsRefresh2();

  // --- shots ---
  // One shot: a ray from the camera-local point `_pos` along the view.
  void Fireing(const platform::Vector3& _pos, int32_t _pow, int32_t _force, int32_t impInx);
  void FireBeginAndEnd(bool isBegin);
  void FireShot();
  // The fire button: reaches the weapon in hand only while a level is in play.
  void OnFireEvent(bool isDown);
  void FireingLaser(bool isBegin);
  void LaserHitingEff();

  // --- weapons and music ---
  // The select rows' entry: starts a switch unless one is still waiting for its weapon.
  void SwitchWeapons(int32_t inx);
  platform::Routine SwitchWeapons2(int32_t inx);
  platform::Routine musicProgressive();

  // A switch has removed the old weapon and not yet brought the new one.
  bool SwitchPending() const { return switchesPending_ > 0; }

  static void Describe(platform::ClassBuilder<Main_Camera>& c);

 private:
  // A weapon index held to the weapons there are (a stored index out of range reads as the
  // nearest one), so the hand is never left empty.
  static int32_t NearestWeapon(int32_t inx);
  platform::Animator* CameraAni() const;
  platform::AudioSource* Music() const;
  // What a shot does to the object it hit, by the object's tag: the impact attached or removed,
  // the push and the damage.
  void DealShot(const Handle<GameObject>& target, const platform::RaycastHit& found,
                Handle<GameObject> impact, const platform::Vector3& forward, int32_t _pow,
                int32_t _force);
  // A copy of `impact` at the hit point, facing into the surface, removed after 5 s.
  GameObject* SpawnImpact(const Handle<GameObject>& impact, const platform::RaycastHit& at);
  // A copy of a floating-text template on the canvas for 1 s, `text` on its label (on the root,
  // or on its first child).
  void ShowFloatingText(const Handle<GameObject>& pre, bool labelOnFirstChild,
                        const std::string& text);

  int switchesPending_ = 0;
};

}  // namespace barrage
