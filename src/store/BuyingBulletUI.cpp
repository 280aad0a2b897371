// The ammunition purchase dialog's steps.
#include "store/BuyingBulletUI.h"

#include "core/Main_Camera.h"
#include "core/SavedProgress.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "store/StoreScr.h"
#include "weapons/NumberFormat.h"

namespace barrage {

using platform::GameObject;
using platform::Prefs;

namespace {
// Sells ammunition in whole groups for gold. GetBuyType picks the ammunition type and has to come
// first, because the amount, the price and the save key are all looked up by that type.
// OnAddOrReduce changes the number of groups, and OnDefray either takes the gold, stores the
// ammunition and closes, or opens the dialog for too little gold.
constexpr float kRemoveDelay = 0.15f;

// Spends gold the way the gold ledger does. The store scene has no game controller; the ledger's
// spending step touches only the balance and its stored copy, so it is taken here as it is.
void SpendGold(int32_t price) {
  if (Main_Camera* controller = Main_Camera::mCameraScr.Get()) {
    controller->OnGoldConsumpAndAdd(-price);
    return;
  }
  // A price of zero leaves the balance alone, yet the stored copy is still written below.
  if (price > 0 && Main_Camera::Gold > 0) Main_Camera::Gold -= price;
  Prefs::SetInt(saved::kGold, Main_Camera::Gold);
}
}  // namespace

void BuyingBulletUI::Describe(platform::ClassBuilder<BuyingBulletUI>& c) {
  c.Field("GoldInadequateUIT", &BuyingBulletUI::GoldInadequateUIT)
      .Field("pirceShowText", &BuyingBulletUI::pirceShowText)
      .Field("buyTotalText", &BuyingBulletUI::buyTotalText)
      .Field("IocnShowIma", &BuyingBulletUI::IocnShowIma)
      .Field("IconSprs", &BuyingBulletUI::IconSprs)
      .State("bTypeInx", &BuyingBulletUI::bTypeInx)
      .State("buyAmount", &BuyingBulletUI::buyAmount)
      .State("tmpPirce", &BuyingBulletUI::tmpPirce)
      .State("groupAmount", &BuyingBulletUI::groupAmount)
      .State("groupPirce", &BuyingBulletUI::groupPirce)
      .State("keyNames", &BuyingBulletUI::keyNames)
      .Operation("GetBuyType", &BuyingBulletUI::GetBuyType)
      .Operation("OnAddOrReduce", &BuyingBulletUI::OnAddOrReduce)
      .Operation("OnDefray", &BuyingBulletUI::OnDefray)
      .Operation("OnClose", &BuyingBulletUI::OnClose);
}

BARRAGE_COMPONENT(BuyingBulletUI);

// The three lists run in parallel, so a type counts only if each has an entry for it. Icons are
// left out: a missing icon keeps the old picture but does not stop the purchase.
bool BuyingBulletUI::ValidType() const {
  const auto i = static_cast<size_t>(bTypeInx);
  return bTypeInx >= 0 && i < groupAmount.size() && i < groupPirce.size() && i < keyNames.size();
}

void BuyingBulletUI::ShowAmount() {
  if (buyTotalText) buyTotalText->text = GroupedNumber(buyAmount * groupAmount[bTypeInx]);
  if (pirceShowText) pirceShowText->text = GoldText(tmpPirce);
}

void BuyingBulletUI::GetBuyType(int32_t inx) {
  bTypeInx = inx;
  if (!ValidType()) return;
  if (IocnShowIma && static_cast<size_t>(inx) < IconSprs.size()) IocnShowIma->sprite = IconSprs[inx];
  tmpPirce = groupPirce[inx];
  ShowAmount();
}

// The number of groups stops at one: a minus press at one group changes nothing.
void BuyingBulletUI::OnAddOrReduce(int32_t amo) {
  // A step that would go below one group is dropped whole, not cut short: at 3 groups, -5 leaves
  // 3.
  if (!ValidType() || buyAmount + amo <= 0) return;
  buyAmount += amo;
  // Worked out afresh from the group count, so repeated presses cannot drift: 3 groups at 200 gold
  // cost 600.
  tmpPirce = buyAmount * groupPirce[bTypeInx];
  ShowAmount();
}

void BuyingBulletUI::OnDefray() {
  if (!ValidType()) return;
  // Exactly enough gold is enough.
  if (Main_Camera::Gold >= tmpPirce) {
    SpendGold(tmpPirce);
    const std::string& key = keyNames[bTypeInx];
    // Adds to what is already stored: 20 rounds plus 3 groups of 50 make 170.
    Prefs::SetInt(key, Prefs::GetInt(key) + buyAmount * groupAmount[bTypeInx]);
    GameObject* root = gameObject()->Root();
    // The root object tells the two hosts apart: the store scene has StoreScr there, elsewhere the
    // game controller redraws. Both come after the gold and ammunition are changed, so the new
    // values are shown.
    if (root->GetComponent<StoreScr>()) {
      platform::SendMessage(root, "MyGoldShowRefresh");
    } else if (Main_Camera* controller = Main_Camera::mCameraScr.Get()) {
      controller->AssetsRefresh();
    }
    platform::Destroy(gameObject(), kRemoveDelay);
    return;
  }
  GameObject* parent = gameObject()->Parent();
  GameObject* dialog = platform::Instantiate(
      GoldInadequateUIT.Get(), parent ? parent->Position() : platform::Vector3::Zero(),
      platform::Quaternion::Identity());
  if (!dialog) return;
  // Keeps the template's local scale and rotation under the new parent; the local position is then
  // zeroed to put the dialog on the parent's origin.
  if (parent) dialog->SetParent(parent, false);
  dialog->SetLocalPosition(platform::Vector3::Zero());
}

void BuyingBulletUI::OnClose() { platform::Destroy(gameObject(), kRemoveDelay); }

}  // namespace barrage
