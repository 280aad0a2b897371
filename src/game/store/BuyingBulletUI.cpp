// The ammunition purchase dialog's steps.
#include "store/BuyingBulletUI.h"

#include <algorithm>
#include <limits>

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
constexpr float kRemoveDelay = 0.15f;

constexpr int64_t kMostUnits = std::numeric_limits<int32_t>::max();

// Spends gold the way the gold ledger does. The store scene has no game controller; the ledger's
// spending step touches only the balance and its stored copy, so it is taken here as it is.
void SpendGold(int32_t price) {
  if (Main_Camera* controller = Main_Camera::mCameraScr.Get()) {
    controller->OnGoldConsumpAndAdd(-price);
    return;
  }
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

bool BuyingBulletUI::ValidType() const {
  const auto i = static_cast<size_t>(bTypeInx);
  return bTypeInx >= 0 && i < groupAmount.size() && i < groupPirce.size() && i < keyNames.size();
}

// The most groups whose units and price both fit a 32-bit count, so neither can wrap round.
int32_t BuyingBulletUI::MostGroups() const {
  const int64_t units = std::max(groupAmount[bTypeInx], 1);
  const int64_t price = std::max(groupPirce[bTypeInx], 1);
  return static_cast<int32_t>(std::min(kMostUnits / units, kMostUnits / price));
}

int32_t BuyingBulletUI::Units() const {
  return static_cast<int32_t>(int64_t{buyAmount} * groupAmount[bTypeInx]);
}

void BuyingBulletUI::ShowAmount() {
  if (buyTotalText) buyTotalText->text = GroupedNumber(Units());
  if (pirceShowText) pirceShowText->text = GoldText(tmpPirce);
}

void BuyingBulletUI::GetBuyType(int32_t inx) {
  bTypeInx = inx;
  if (!ValidType()) return;
  if (IocnShowIma && static_cast<size_t>(inx) < IconSprs.size())
    IocnShowIma->sprite = IconSprs[inx];
  tmpPirce = groupPirce[inx];
  ShowAmount();
}

// The number of groups stops at one below and at MostGroups above: a press past either end
// goes no further.
void BuyingBulletUI::OnAddOrReduce(int32_t amo) {
  if (!ValidType()) return;
  const int64_t wanted = int64_t{buyAmount} + amo;
  if (wanted <= 0) return;
  buyAmount = static_cast<int32_t>(std::min<int64_t>(wanted, MostGroups()));
  tmpPirce = static_cast<int32_t>(int64_t{buyAmount} * groupPirce[bTypeInx]);
  ShowAmount();
}

// An absent count is the weapon's own default (9,999 bullets, 100 shells), as the weapon would
// show it; the sum stays at the top of 32 bits.
void BuyingBulletUI::OnDefray() {
  if (!ValidType()) return;
  if (tmpPirce >= 0 && Main_Camera::Gold >= tmpPirce) {
    SpendGold(tmpPirce);
    const std::string& key = keyNames[bTypeInx];
    Prefs::SetInt(
        key, saved::SaturatingAdd(saved::GetIntOr(key, saved::AmmunitionDefault(key)), Units()));
    GameObject* root = gameObject()->Root();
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
  if (parent) dialog->SetParent(parent, false);
  dialog->SetLocalPosition(platform::Vector3::Zero());
}

void BuyingBulletUI::OnClose() {
  platform::Destroy(gameObject(), kRemoveDelay);
}

}  // namespace barrage
