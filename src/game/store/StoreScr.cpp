// The weapon store: start, pages, the display stand, buying and choosing weapons, the dialogs and
// screens it opens, the language of its labels.
#include "store/StoreScr.h"

#include <algorithm>

#include "core/Main_Camera.h"
#include "core/SavedProgress.h"
#include "level/FinishPlane.h"
#include "localization/LanguageTables.h"
#include "platform/audio/AudioSource.h"
#include "platform/services/AppServices.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "services/GameCenterManager.h"
#include "services/ServiceSettings.h"
#include "store/BuyingBulletUI.h"
#include "weapons/NumberFormat.h"

namespace barrage {

using platform::Color;
using platform::GameObject;
using platform::Prefs;
using platform::Quaternion;
using platform::Routine;
using platform::Vector3;

namespace {
// Runs the store scene: it opens the requested page or the recharge screen, turns weapons on the
// display stand, sells them for gold and records which one is in use. dwInx, the weapon on
// display, links the stand, the price, the purchase sheet and the payment. Ownership and the
// weapon in use are read from stored keys whenever a label is drawn, so labels are redrawn after
// those keys change. Display changes and payments run as coroutines that finish after a short
// wait, while the dialogs opened here report back through MyGoldShowRefresh.
constexpr float kTranslateDelay = 0.04f;
constexpr float kDisplayChange = 0.35f;
constexpr float kPayShowDelay = 0.1f;

// Positions in translationStrs. The slots from kRateSlot on go to the entries of texts in order.
constexpr size_t kGetSlot = 0;
constexpr size_t kUseSlot = 1;
constexpr size_t kRateSlot = 2;
// A language column starts with this many weapon names; the labels follow them.
constexpr size_t kWeaponNameCount = 3;

const Color kTabOn(1, 1, 1, 1);
const Color kTabOff(0, 0.4157f, 0.4157f, 1);
const Color kIconOn(0, 0.4157f, 0.4157f, 1);
const Color kIconOff(0.7882f, 0.9765f, 1, 1);

void SetImageColor(GameObject* object, const Color& color) {
  if (auto* image = object ? object->GetComponent<platform::Image>() : nullptr)
    image->color = color;
}

void SetText(const platform::Handle<platform::Text>& label, const std::string& text) {
  if (platform::Text* t = label.Get()) t->text = text;
}
}  // namespace

// Static, like the two lists below, so the language is chosen on the first store visit of a run
// and kept when the scene is loaded again.
bool StoreScr::isOnGameInit = true;
std::vector<std::string> StoreScr::DisplayWeaponNames{".800 Shotgun", "Gatling gun",
                                                      "Ion laser cannon"};
std::vector<std::string> StoreScr::translationStrs{"Get", "Use", "Rate", "Task", "Done"};

void StoreScr::Describe(platform::ClassBuilder<StoreScr>& c) {
  // The operation names match the strings passed to Invoke and SendMessage, here and in the
  // recharge screen and ammunition dialog. Rename them together.
  c.Static("isOnGameInit", &StoreScr::isOnGameInit)
      .Static("DisplayWeaponNames", &StoreScr::DisplayWeaponNames)
      .Static("translationStrs", &StoreScr::translationStrs)
      .Field("DisplayNameText", &StoreScr::DisplayNameText)
      .Field("PriceText", &StoreScr::PriceText)
      .Field("MyGoldsButText", &StoreScr::MyGoldsButText)
      .Field("MyGoldsMyText", &StoreScr::MyGoldsMyText)
      .Field("GetWeaText", &StoreScr::GetWeaText)
      .Field("DisplayPosT", &StoreScr::DisplayPosT)
      .Field("BuyingBulletUIT", &StoreScr::BuyingBulletUIT)
      .Field("WeaBuyUIT", &StoreScr::WeaBuyUIT)
      .Field("GoldInadequateUIT", &StoreScr::GoldInadequateUIT)
      .Field("DisplayWeaponGs", &StoreScr::DisplayWeaponGs)
      .Field("pageButTs", &StoreScr::pageButTs)
      .Field("texts", &StoreScr::texts)
      .Field("textGets", &StoreScr::textGets)
      .State("dwInx", &StoreScr::dwInx)
      .State("TmpWeaponCloneG", &StoreScr::TmpWeaponCloneG)
      .State("WeaponPriceInts", &StoreScr::WeaponPriceInts)
      .State("isIntervaling", &StoreScr::isIntervaling)
      .Field("PersonalContentT", &StoreScr::PersonalContentT)
      .Field("pageContentGs", &StoreScr::pageContentGs)
      .State("previousPageInx", &StoreScr::previousPageInx)
      .Field("useButtons", &StoreScr::useButtons)
      .Operation("OnClickPage", &StoreScr::OnClickPage)
      .Operation("OnNextWeaponsDisplay", &StoreScr::OnNextWeaponsDisplay)
      .Operation("NextWeaponsDisplaying", &StoreScr::NextWeaponsDisplaying)
      .Operation("TmpWeaponCloneG_true", &StoreScr::TmpWeaponCloneG_true)
      .Operation("OnGetWeapon", &StoreScr::OnGetWeapon)
      .Operation("OnUseWeapon", &StoreScr::OnUseWeapon)
      .Operation("OnGoldsPay", &StoreScr::OnGoldsPay)
      .Operation("PaySucceed", &StoreScr::PaySucceed)
      .Operation("MyGoldShowRefresh", &StoreScr::MyGoldShowRefresh)
      .Operation("OnGetBullet", &StoreScr::OnGetBullet)
      .Operation("OnOpenRechargeUI", &StoreScr::OnOpenRechargeUI)
      .Operation("OnShowLeaderboard", &StoreScr::OnShowLeaderboard)
      .Operation("OnClose", &StoreScr::OnClose)
      .Operation("OnIn1A1A", &StoreScr::OnIn1A1A)
      .Operation("translationTexts", &StoreScr::translationTexts)
      .Operation("translations", &StoreScr::translations);
}

const std::string& StoreScr::Label(size_t slot) {
  // The result is a reference, so the text for a missing slot must outlive the call.
  static const std::string none;
  return slot < translationStrs.size() ? translationStrs[slot] : none;
}

bool StoreScr::IsOwned(int32_t weaponInx) {
  const auto& names = Main_Camera::KeyWeaponNames;
  if (weaponInx < 0 || static_cast<size_t>(weaponInx) >= names.size()) return false;
  // Owning a weapon means its key exists; the stored value is not read.
  return Prefs::HasKey(saved::IsBuyKey(names[weaponInx]));
}

int32_t StoreScr::WeaponInUse() {
  // -1 matches no weapon index, so without a stored choice no weapon is labelled as in use. With
  // three weapons, a stored 7 gives 2.
  if (!Prefs::HasKey(saved::kWeaponsInx)) return -1;
  // The game puts the nearest weapon in hand for an index out of range (Main_Camera).
  const int32_t last = static_cast<int32_t>(Main_Camera::KeyWeaponNames.size()) - 1;
  return std::clamp(Prefs::GetInt(saved::kWeaponsInx), 0, last);
}

// "In use" follows the store's labels: the Ukrainian store, which keeps its English labels, keeps
// the English "In use" beside its "Use".
const std::string& StoreScr::WeaponLabel(int32_t weaponInx) {
  // The order of the tests counts: a weapon that is not owned shows Get even if the stored index
  // points to it.
  if (!IsOwned(weaponInx)) return Label(kGetSlot);
  if (weaponInx != WeaponInUse()) return Label(kUseSlot);
  const std::string language = platform::SystemLanguage();
  return TextFor(WeaponUseTable(), language == "Ukrainian" ? "English" : language, 0);
}

void StoreScr::ShowUseLabels() {
  // During a display change dwInx already names the incoming weapon, so the label is left for
  // NextWeaponsDisplaying to set after its wait.
  if (!isIntervaling) SetText(GetWeaText, WeaponLabel(dwInx));
  for (size_t i = 0; i < useButtons.size(); ++i) {
    platform::Button* button = useButtons[i].Get();
    if (!button) continue;
    // Buttons pair with weapons by position: button 0 chooses weapon 0.
    const int32_t weapon = static_cast<int32_t>(i);
    button->interactable = weapon != WeaponInUse();
    if (auto* label = button->gameObject()->GetComponentInChildren<platform::Text>(true))
      label->text = WeaponLabel(weapon);
  }
}

// --- start ---

void StoreScr::Awake() {
  // The balance is loaded before Start opens a page, because pages 1 and 2 print it.
  Main_Camera::LoadGold();
}

void StoreScr::Start() {
  if (isOnGameInit) {
    translations();
    isOnGameInit = false;
  }
  GameObject* root = gameObject();
  // The children of the root have fixed places: 0 is the store panel, 1 the recharge screen.
  // Reordering them in the scene would break this and the gold shortage dialog, which also looks
  // for child 1.
  if (FinishPlane::OpenStorePageInx < 0) {
    if (GameObject* recharge = root->Child(1)) recharge->SetActive(true);
  } else {
    if (GameObject* panel = root->Child(0)) panel->SetActive(true);
    OnClickPage(FinishPlane::OpenStorePageInx);
  }
  platform::AudioListener::volume = 1;
  Invoke("translationTexts", kTranslateDelay);
}

// --- pages and the display ---

void StoreScr::OnClickPage(int32_t inx) {
  // Pressing the tab of the open page does nothing, so the display is not started again.
  if (inx == previousPageInx) return;
  previousPageInx = inx;
  // Runs to the end of the longer list and checks each list separately, so tabs and contents may
  // differ in number.
  for (size_t i = 0; i < pageButTs.size() || i < pageContentGs.size(); ++i) {
    const bool on = static_cast<int32_t>(i) == inx;
    if (i < pageButTs.size())
      if (GameObject* tab = pageButTs[i].Get()) {
        SetImageColor(tab, on ? kTabOn : kTabOff);
        SetImageColor(tab->Child(0), on ? kIconOn : kIconOff);
      }
    if (i < pageContentGs.size())
      if (GameObject* content = pageContentGs[i].Get()) content->SetActive(on);
  }
  if (inx == 2) {
    if (TmpWeaponCloneG) TmpWeaponCloneG->SetActive(false);
    SetText(MyGoldsMyText, GoldText(Main_Camera::Gold));
    // Row j stands for weapon j. A row past the last weapon name counts as not owned and is
    // hidden.
    if (GameObject* list = PersonalContentT.Get())
      for (int j = 0; j < list->ChildCount(); ++j) list->Child(j)->SetActive(IsOwned(j));
    ShowUseLabels();
  } else if (inx == 1) {
    if (TmpWeaponCloneG) TmpWeaponCloneG->SetActive(false);
    SetText(MyGoldsButText, GoldText(Main_Camera::Gold));
  } else if (inx == 0) {
    // Pages 1 and 2 hide the model without destroying it, so coming back only shows it again after
    // the delay. With no model yet, a step of 0 builds the one for the current dwInx.
    if (TmpWeaponCloneG)
      Invoke("TmpWeaponCloneG_true", kDisplayChange);
    else
      StartCoroutine(NextWeaponsDisplaying(0));
  }
}

void StoreScr::OnNextWeaponsDisplay(int32_t inx) {
  // A press during a change is dropped, so dwInx cannot move again before the model it names is
  // placed.
  if (isIntervaling) return;
  StartCoroutine(NextWeaponsDisplaying(inx));
}

Routine StoreScr::NextWeaponsDisplaying(int32_t inx) {
  isIntervaling = true;
  platform::Destroy(TmpWeaponCloneG);
  // Cleared at once, so that a page change during the wait does not work on the model being
  // destroyed.
  TmpWeaponCloneG = nullptr;
  SetText(DisplayNameText, "");
  const int32_t count = static_cast<int32_t>(DisplayWeaponGs.size());
  dwInx += inx;
  // Wraps at both ends: with three weapons, +1 from 2 gives 3 and so 0, and -1 from 0 gives 2.
  // With an empty list the index becomes 0 and the range check after the wait places no model.
  if (dwInx >= count)
    dwInx = 0;
  else if (dwInx < 0)
    dwInx = count - 1;

  co_await platform::WaitForSeconds(kDisplayChange);

  // Ownership is read after the wait, so the label reflects the stored keys at the moment the new
  // weapon appears.
  SetText(GetWeaText, WeaponLabel(dwInx));
  GameObject* stand = DisplayPosT.Get();
  if (dwInx >= 0 && dwInx < count && stand) {
    GameObject* model = platform::Instantiate(DisplayWeaponGs[dwInx].Get(), stand->Position(),
                                              Quaternion::Identity());
    if (model) model->SetParent(stand, false);
    TmpWeaponCloneG = model;
  }
  if (dwInx >= 0 && static_cast<size_t>(dwInx) < DisplayWeaponNames.size())
    SetText(DisplayNameText, DisplayWeaponNames[dwInx]);
  if (dwInx >= 0 && static_cast<size_t>(dwInx) < WeaponPriceInts.size())
    SetText(PriceText, GoldText(WeaponPriceInts[dwInx]));
  isIntervaling = false;
}

void StoreScr::TmpWeaponCloneG_true() {
  // The model is checked again because this runs as a delayed call and the model may have been
  // removed since.
  if (TmpWeaponCloneG) TmpWeaponCloneG->SetActive(true);
}

// --- buying and choosing weapons ---

void StoreScr::OnGetWeapon(bool isOpenRecUI) {
  // One button serves both cases: for an owned weapon it chooses the weapon and opens no sheet,
  // whatever the flag says.
  if (IsOwned(dwInx)) {
    OnUseWeapon(dwInx);
    return;
  }
  // Stand and sheet are opposites: true hides the model and opens the sheet, false closes the
  // sheet and brings the model back. The sheet for weapon n is child n of the common parent, so
  // their order must match the weapon order.
  if (DisplayPosT) DisplayPosT->SetActive(!isOpenRecUI);
  if (GameObject* sheets = WeaBuyUIT.Get()) {
    sheets->SetActive(isOpenRecUI);
    if (GameObject* sheet = sheets->Child(dwInx)) sheet->SetActive(isOpenRecUI);
  }
}

void StoreScr::OnUseWeapon(int32_t inx) {
  // Keeps a weapon that was never bought from being stored as the one in use, even when its button
  // is pressed.
  if (!IsOwned(inx)) return;
  Prefs::SetInt(saved::kWeaponsInx, inx);
  ShowUseLabels();
}

// A weapon is bought once: the ownership key is written at the payment, so a second press before
// the sheet closes finds the weapon owned and charges nothing.
void StoreScr::OnGoldsPay() {
  if (dwInx < 0 || static_cast<size_t>(dwInx) >= WeaponPriceInts.size() || IsOwned(dwInx)) return;
  const int32_t price = WeaponPriceInts[dwInx];
  if (Main_Camera::Gold > price) {
    Main_Camera::Gold -= price;
    // The stored copy is written with the balance, before the purchase sheet starts to close.
    Prefs::SetInt(saved::kGold, Main_Camera::Gold);
    MyGoldShowRefresh();
    StartCoroutine(PaySucceed());
    return;
  }
  GameObject* root = gameObject();
  GameObject* dialog =
      platform::Instantiate(GoldInadequateUIT.Get(), root->Position(), Quaternion::Identity());
  if (!dialog) return;
  // Under the panel the dialog's root is the store itself, which is how its recharge button
  // recognises that it was opened here.
  if (GameObject* panel = root->Child(0)) dialog->SetParent(panel, false);
  dialog->SetLocalPosition(Vector3::Zero());
}

Routine StoreScr::PaySucceed() {
  if (dwInx >= 0 && static_cast<size_t>(dwInx) < Main_Camera::KeyWeaponNames.size())
    Prefs::SetInt(saved::IsBuyKey(Main_Camera::KeyWeaponNames[dwInx]), 1);
  co_await platform::WaitForSeconds(kPayShowDelay);
  if (GameObject* sheets = WeaBuyUIT.Get()) {
    if (GameObject* sheet = sheets->Child(dwInx)) sheet->SetActive(false);
    sheets->SetActive(false);
  }
  if (DisplayPosT) DisplayPosT->SetActive(true);
  // Payment records ownership but does not choose the weapon. The label therefore goes from Get to
  // Use, unless the stored index already names this weapon, and the next press chooses it.
  SetText(GetWeaText, WeaponLabel(dwInx));
}

// Also called by name from the ammunition dialog after a payment and from the recharge screen
// after a reward.
void StoreScr::MyGoldShowRefresh() {
  const std::string gold = GoldText(Main_Camera::Gold);
  SetText(MyGoldsButText, gold);
  SetText(MyGoldsMyText, gold);
}

// --- the other screens ---

void StoreScr::OnGetBullet(int32_t inx) {
  GameObject* root = gameObject();
  GameObject* dialog =
      platform::Instantiate(BuyingBulletUIT.Get(), root->Position(), Quaternion::Identity());
  if (!dialog) return;
  // The parent is set so that the dialog's payment finds StoreScr at its root and refreshes the
  // store's gold labels.
  if (GameObject* panel = root->Child(0)) dialog->SetParent(panel, false);
  // Fills in icon, units and price at once. For an index outside the dialog's lists it keeps its
  // template texts, and its amount and pay buttons do nothing.
  if (BuyingBulletUI* buying = dialog->GetComponent<BuyingBulletUI>()) buying->GetBuyType(inx);
}

void StoreScr::OnOpenRechargeUI() {
  if (GameObject* recharge = gameObject()->Child(1)) recharge->SetActive(true);
}

void StoreScr::OnShowLeaderboard() {
  if (GameCenterManager* services = gameObject()->GetComponent<GameCenterManager>())
    services->ShowLeaderboard();
}

void StoreScr::OnClose() {
  GetWorld().RequestScene("Gatling");
}

void StoreScr::OnIn1A1A() {
  platform::OpenAddress(ServiceSettings::MakerAppsUrl(), gameObject());
}

// --- language ---

void StoreScr::translationTexts() {
  for (const auto& label : textGets) SetText(label, Label(kGetSlot));
  // texts[0] takes slot 2, Rate, texts[1] slot 3, Task, and texts[2] slot 4, Done. Further entries
  // get an empty text.
  for (size_t i = 0; i < texts.size(); ++i) SetText(texts[i], Label(kRateSlot + i));
  ShowUseLabels();
}

void StoreScr::translations() {
  const std::string language = platform::SystemLanguage();
  if (language == "English") return;
  const std::vector<std::string>* column = StoreTable().Column(language);
  // A missing or too short column leaves the English names and labels in place, and the check
  // keeps the copy below within the column.
  if (!column || column->size() < kWeaponNameCount) return;
  DisplayWeaponNames.assign(column->begin(), column->begin() + kWeaponNameCount);
  // The Ukrainian store keeps its English labels; only the weapon names change.
  if (language != "Ukrainian")
    translationStrs.assign(column->begin() + kWeaponNameCount, column->end());
}

}  // namespace barrage
