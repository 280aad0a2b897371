// The weapon store: the controller of the store scene "Store".
//
// It sits on the store root, which also carries the click sound's audio source and a
// GameCenterManager. Child 0 of the root is the store panel (the three pages, the dialogs the store
// opens go under it), child 1 the gold recharge screen; both are inactive as authored and the
// store's start activates one of them, by FinishPlane::OpenStorePageInx (negative: the recharge
// screen alone).
//
// The store shows one weapon at a time on a display stand (a copy of DisplayWeaponGs[dwInx] under
// DisplayPosT) with its name and price; an owned weapon's button reads "Use" and chooses it for the
// next game ("_WeaponsInx"), and reads "In use" once it is the stored choice; a weapon not owned
// opens its purchase sheet, where gold buys it when
// the balance is above the price; once bought, further presses of pay charge nothing. The Get, Use,
// Rate, Task and Done texts and the weapon names are chosen once per run from the store's language
// table.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/core/Engine.h"

namespace platform {
class Button;
class Text;
}  // namespace platform

namespace barrage {

class StoreScr : public platform::Component {
 public:
  using GameObject = platform::GameObject;
  template <class T>
  using Handle = platform::Handle<T>;

  // --- static data, shared by the whole run ---
  static bool isOnGameInit;                            // the language is not chosen yet
  static std::vector<std::string> DisplayWeaponNames;  // by weapon index
  static std::vector<std::string> translationStrs;     // Get, Use, Rate, Task, Done

  // --- scene data and run-time state, in the game's order ---
  Handle<platform::Text> DisplayNameText;  // name of the weapon on show
  Handle<platform::Text> PriceText;        // its price
  Handle<platform::Text> MyGoldsButText;   // the balance on page 1
  Handle<platform::Text> MyGoldsMyText;    // the balance on page 2
  Handle<platform::Text> GetWeaText;       // the weapon button's label: Get or Use
  Handle<GameObject> DisplayPosT;          // the display stand, parent of the model on show
  Handle<GameObject> BuyingBulletUIT;      // ammunition purchase dialog template
  Handle<GameObject> WeaBuyUIT;            // purchase panel; child i: the sheet of weapon i
  Handle<GameObject> GoldInadequateUIT;    // gold shortage dialog template
  std::vector<Handle<GameObject>> DisplayWeaponGs;  // display models by weapon index
  std::vector<Handle<GameObject>> pageButTs;        // tabs; each first child carries the icon
  std::vector<Handle<platform::Text>> texts;        // show Rate, Task, Done
  std::vector<Handle<platform::Text>> textGets;     // all show Get
  int32_t dwInx = 0;                                // weapon index on show
  Handle<GameObject> TmpWeaponCloneG;               // the model standing on the stand
  std::vector<int32_t> WeaponPriceInts{350000, 500000, 10000000};
  bool isIntervaling = false;           // a change of the weapon on show is under way
  Handle<GameObject> PersonalContentT;  // page 2's owned list; child i: the row of weapon i
  std::vector<Handle<GameObject>> pageContentGs;  // contents of pages 0, 1, 2
  int32_t previousPageInx = -1;                   // the page shown
  // The Use buttons of page 2's owned rows, by weapon index: the stored choice's reads "In use"
  // and does not react, the others read "Use" and choose their weapon.
  std::vector<Handle<platform::Button>> useButtons;

  // --- lifecycle ---
  // The store spends gold, so it takes the stored balance, as the game controller does: a run
  // may begin in the store, before any game scene has loaded it.
  void Awake() override;
  void Start() override;

  // --- pages and the display ---
  void OnClickPage(int32_t inx);
  void OnNextWeaponsDisplay(int32_t inx);
  platform::Routine NextWeaponsDisplaying(int32_t inx);
  void TmpWeaponCloneG_true();

  // --- buying and choosing weapons ---
  void OnGetWeapon(bool isOpenRecUI);
  // A row's Use button: chooses the owned weapon `inx` for the next game.
  void OnUseWeapon(int32_t inx);
  void OnGoldsPay();
  platform::Routine PaySucceed();
  void MyGoldShowRefresh();

  // --- the other screens ---
  void OnGetBullet(int32_t inx);
  void OnOpenRechargeUI();
  void OnShowLeaderboard();
  void OnClose();
  void OnIn1A1A();

  // --- language ---
  void translationTexts();
  void translations();

  static void Describe(platform::ClassBuilder<StoreScr>& c);

 private:
  // The Get, Use ... text in slot `slot` of translationStrs ("" if the table is short).
  static const std::string& Label(size_t slot);
  static bool IsOwned(int32_t weaponInx);
  // The weapon the stored "_WeaponsInx" names, or -1 while nothing is stored.
  static int32_t WeaponInUse();
  // The weapon button's text for weapon `weaponInx`: Get, Use or In use.
  static const std::string& WeaponLabel(int32_t weaponInx);
  // Writes Use / In use on the weapon button (unless the display is changing) and the rows.
  void ShowUseLabels();
};

}  // namespace barrage
