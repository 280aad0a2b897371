// The game's registration list: a behaviour class that is not named here does not exist for
// content, scripts or the dump.
#include "game/GameTypes.h"

#include <utility>

#include "core/Main_Camera.h"
#include "core/SavedProgress.h"
#include "effects/ExplosionEffect.h"
#include "effects/LaserBeamEffect.h"
#include "effects/LightDecayEffect.h"
#include "effects/TextureScrollEffect.h"
#include "effects/TranslucentPanelEffect.h"
#include "level/ArmourBar.h"
#include "level/ComBoScript.h"
#include "level/DeviceHint.h"
#include "level/FinishPlane.h"
#include "level/FinishedScreen.h"
#include "level/Guide.h"
#include "level/GuideText.h"
#include "level/Guides.h"
#include "level/HitMarker.h"
#include "level/Loading.h"
#include "level/PauseMenu.h"
#include "level/ResultUI.h"
#include "level/SaveNotice.h"
#include "level/SettingsUI.h"
#include "level/StartGame.h"
#include "level/TargetMarker.h"
#include "level/TargetsLeft.h"
#include "level/msgText.h"
#include "localization/LanguageTables.h"
#include "platform/content/AssetLoaders.h"
#include "platform/core/ClassInfo.h"
#include "platform/core/GameObject.h"
#include "platform/input/ControlScheme.h"
#include "player/DragingPanl.h"
#include "player/FPSPlayer.h"
#include "player/FirstPersonController.h"
#include "player/MyJoystick.h"
#include "services/AdsScr.h"
#include "services/GameCenterManager.h"
#include "services/LeaderboardUI.h"
#include "services/PanelCloser.h"
#include "services/noAds.h"
#include "store/BuyingBulletUI.h"
#include "store/GoldInadequateUI.h"
#include "store/RechargeUI.h"
#include "store/ShowWith.h"
#include "store/StoreScr.h"
#include "targets/AIs.h"
#include "targets/AIsChildColl.h"
#include "targets/BoxColliderDestroy.h"
#include "targets/Cars.h"
#include "targets/Drums.h"
#include "targets/DrumsNuclear.h"
#include "targets/Helicopters.h"
#include "targets/InsSpaceShips.h"
#include "targets/InsSpaceShipsEnable.h"
#include "targets/Model_Crate_12.h"
#include "targets/NuclearBomb.h"
#include "targets/SpaceShips.h"
#include "targets/Ufo_1sExe.h"
#include "targets/WoodenBox.h"
#include "targets/rocket.h"
#include "targets/ufo_1.h"
#include "weapons/DisplayGuns.h"
#include "weapons/EmptyGunHint.h"
#include "weapons/GatlinBarrel.h"
#include "weapons/LaserBarrel.h"
#include "weapons/LaserBoxCollider.h"
#include "weapons/ShotBarrel.h"
#include "weapons/bulletFireScr.h"
#include "weapons/dollarScr.h"

namespace barrage {
namespace {

using platform::ClassRegistry;

// The combat core.
void RegisterCoreClasses() {
  // The template argument picks the C++ type and the string is the name content and scripts know
  // it by, so a type can be renamed in code as long as its string stays.
  ClassRegistry::Register<Main_Camera>("Main_Camera");
}

// The player.
void RegisterPlayerClasses() {
  ClassRegistry::Register<DragingPanl>("DragingPanl");
  ClassRegistry::Register<FirstPersonController>("FirstPersonController");
  ClassRegistry::Register<FPSPlayer>("FPSPlayer");
  ClassRegistry::Register<MyJoystick>("MyJoystick");
}

// Weapons and pickups.
void RegisterWeaponsClasses() {
  ClassRegistry::Register<bulletFireScr>("bulletFireScr");
  ClassRegistry::Register<DisplayGuns>("DisplayGuns");
  ClassRegistry::Register<dollarScr>("dollarScr");
  ClassRegistry::Register<EmptyGunHint>("EmptyGunHint");
  // Main_Camera::bulletFireBuff compares this very string with the class names on the weapon in
  // hand before it sends a refresh. Change one without the other and the Gatling gun no longer
  // hears of new fire ammunition.
  ClassRegistry::Register<GatlinBarrel>("GatlinBarrel");
  ClassRegistry::Register<LaserBarrel>("LaserBarrel");
  ClassRegistry::Register<LaserBoxCollider>("LaserBoxCollider");
  ClassRegistry::Register<ShotBarrel>("ShotBarrel");
}

// Targets and hazards.
void RegisterTargetsClasses() {
  ClassRegistry::Register<AIs>("AIs");
  ClassRegistry::Register<AIsChildColl>("AIsChildColl");
  ClassRegistry::Register<BoxColliderDestroy>("BoxColliderDestroy");
  ClassRegistry::Register<Cars>("Cars");
  // Main_Camera::DealShot reaches Drums and WoodenBox by type, through GetComponent, and calls
  // Hiting directly. Targets tagged "GameController" get "Hiting" as a message by name instead, so
  // for those the operation's name matters and not the class.
  ClassRegistry::Register<Drums>("Drums");
  ClassRegistry::Register<DrumsNuclear>("DrumsNuclear");
  ClassRegistry::Register<Helicopters>("Helicopters");
  ClassRegistry::Register<InsSpaceShips>("InsSpaceShips");
  ClassRegistry::Register<InsSpaceShipsEnable>("InsSpaceShipsEnable");
  ClassRegistry::Register<Model_Crate_12>("Model_Crate_12");
  ClassRegistry::Register<NuclearBomb>("NuclearBomb");
  ClassRegistry::Register<rocket>("rocket");
  ClassRegistry::Register<SpaceShips>("SpaceShips");
  ClassRegistry::Register<ufo_1>("ufo_1");
  ClassRegistry::Register<Ufo_1sExe>("Ufo_1sExe");
  ClassRegistry::Register<WoodenBox>("WoodenBox");
}

// Level flow, screens and the tutorial.
void RegisterLevelClasses() {
  ClassRegistry::Register<ArmourBar>("ArmourBar");
  ClassRegistry::Register<ComBoScript>("ComBoScript");
  ClassRegistry::Register<FinishedScreen>("FinishedScreen");
  ClassRegistry::Register<DeviceHint>("DeviceHint");
  ClassRegistry::Register<FinishPlane>("FinishPlane");
  ClassRegistry::Register<Guide>("Guide");
  ClassRegistry::Register<Guides>("Guides");
  ClassRegistry::Register<GuideText>("GuideText");
  ClassRegistry::Register<HitMarker>("HitMarker");
  ClassRegistry::Register<Loading>("Loading");
  ClassRegistry::Register<msgText>("msgText");
  ClassRegistry::Register<PauseMenu>("PauseMenu");
  ClassRegistry::Register<SaveNotice>("SaveNotice");
  ClassRegistry::Register<SettingsUI>("SettingsUI");
  ClassRegistry::Register<ResultUI>("ResultUI");
  ClassRegistry::Register<StartGame>("StartGame");
  ClassRegistry::Register<TargetMarker>("TargetMarker");
  ClassRegistry::Register<TargetsLeft>("TargetsLeft");
}

// The store and its dialogs.
void RegisterStoreClasses() {
  ClassRegistry::Register<BuyingBulletUI>("BuyingBulletUI");
  ClassRegistry::Register<GoldInadequateUI>("GoldInadequateUI");
  ClassRegistry::Register<RechargeUI>("RechargeUI");
  ClassRegistry::Register<ShowWith>("ShowWith");
  ClassRegistry::Register<StoreScr>("StoreScr");
}

// Advertisements and game services.
void RegisterServicesClasses() {
  ClassRegistry::Register<AdsScr>("AdsScr");
  ClassRegistry::Register<GameCenterManager>("GameCenterManager");
  ClassRegistry::Register<LeaderboardUI>("LeaderboardUI");
  ClassRegistry::Register<noAds>("noAds");
  ClassRegistry::Register<PanelCloser>("PanelCloser");
}

// Visual effects.
void RegisterEffectsClasses() {
  ClassRegistry::Register<ExplosionEffect>("ExplosionEffect");
  ClassRegistry::Register<LaserBeamEffect>("LaserBeamEffect");
  ClassRegistry::Register<LightDecayEffect>("LightDecayEffect");
  ClassRegistry::Register<TextureScrollEffect>("TextureScrollEffect");
  ClassRegistry::Register<TranslucentPanelEffect>("TranslucentPanelEffect");
}

// The screen's controls the desktop's mouse, keys and gamepad press for the player.
void RegisterControlScheme() {
  // The paths below are plain strings matched against object names in the level's content. The
  // compiler cannot check them, so renaming a control there means changing it here too.
  platform::ControlScheme scheme;
  scheme.aimPanel = "//AimPanel";
  scheme.fireButton = "//FireButton";
  scheme.joystick = "//Joystick";
  // The reach is read from the joystick at each call rather than copied now, because no level
  // exists yet when this runs. An object without MyJoystick gives 0.
  scheme.joystickReach = [](const platform::GameObject& joystick) {
    const auto* stick = joystick.GetComponent<MyJoystick>();
    return stick ? static_cast<float>(stick->MovementRange) : 0.0f;
  };
  scheme.weaponRowPrefix = "//WeaponSelect/Row";
  // Three rows for the three entries of Main_Camera::KeyWeaponNames, whose Start shows or hides
  // one row for each name. Adding a weapon means raising this count along with that list.
  scheme.weaponRows = 3;
  // SwitchWeapons2 writes this entry as soon as a switch begins, before the new weapon exists, so
  // during the short gap it already names the coming weapon. The number it writes is an index from
  // 0 to 2 in KeyWeaponNames.
  scheme.weaponInHandKey = saved::kWeaponsInx;
  // The "(Clone)" in the path means the button is sought on a copy made while the game runs, not
  // on the template.
  scheme.nextButton = "//ResultUI(Clone)/Next";
  scheme.helpTemplate = "ControlsHelp";
  // The order runs from the inner panels outwards: the two Back buttons, then Resume on the main
  // panel, then the pause button itself. Taking the first one that can be pressed therefore closes
  // one layer at a time.
  scheme.backButtons = {"//PauseMenu/Menu/Settings/Back", "//PauseMenu/Menu/Controls/Back",
                        "//PauseMenu/Menu/Main/Resume", "//PauseMenu/PauseButton"};
  // The move hands over the strings, the list and the reach function, so scheme must not be read
  // after this line.
  platform::SetControlScheme(std::move(scheme));
}

}  // namespace

// The guard is a plain bool without a lock, so calls belong on one thread, at program start.
void RegisterGameTypes() {
  static bool registered = false;
  if (registered) return;
  // Set before the work starts, so a call made from within any of the steps below returns at once
  // instead of registering everything twice.
  registered = true;
  RegisterCoreClasses();
  RegisterPlayerClasses();
  RegisterWeaponsClasses();
  RegisterTargetsClasses();
  RegisterLevelClasses();
  RegisterStoreClasses();
  RegisterServicesClasses();
  RegisterEffectsClasses();
  // The scheme and the language loader sit behind the same guard as the classes, so a repeated
  // call does not replace a control scheme that was set in the meantime.
  RegisterControlScheme();
  // Only the function is handed over here; this line itself reads no language table.
  platform::RegisterAssetLoader("languages", LoadLanguageFile);
}

}  // namespace barrage
