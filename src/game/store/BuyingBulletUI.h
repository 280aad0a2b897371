// The ammunition purchase dialog: sells one ammunition type for gold in groups of a fixed size.
//
// It exists as a template only. Each opener clones it, attaches the copy to a screen and calls
// GetBuyType at once (0 shotgun shells, 1 Gatling bullets, 2 fire-attribute bullets). Plus and
// minus change the number of groups (never below one, never past the most whose price and units
// fit 32 bits), pay spends the price when the balance reaches it and adds the units to the stored
// count (an absent count is the weapon's own default: 9,999 bullets, 100 shells), then tells the
// screen behind: the store's gold labels when the dialog's root carries the store, otherwise the
// weapon in hand. Too little gold opens the gold shortage dialog beside it, under the same parent.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/core/Engine.h"

namespace platform {
class Image;
class Text;
}  // namespace platform

namespace barrage {

class BuyingBulletUI : public platform::Component {
 public:
  using GameObject = platform::GameObject;
  template <class T>
  using Handle = platform::Handle<T>;

  Handle<GameObject> GoldInadequateUIT;              // gold shortage dialog template
  Handle<platform::Text> pirceShowText;              // price of the groups, "$ 1,260"
  Handle<platform::Text> buyTotalText;               // units of the groups, "3,000"
  Handle<platform::Image> IocnShowIma;               // shows the ammunition's icon
  std::vector<std::string> IconSprs;                 // icon pictures by ammunition type
  int32_t bTypeInx = 0;                              // ammunition type
  int32_t buyAmount = 1;                             // groups to buy
  int32_t tmpPirce = 0;                              // gold for buyAmount groups
  std::vector<int32_t> groupAmount{10, 1000, 1000};  // units per group by type
  std::vector<int32_t> groupPirce{150, 420, 1000};   // gold per group by type
  std::vector<std::string> keyNames{"_bulletCount_Shot", "_bulletCount", "_bulletFireAttCount"};

  void GetBuyType(int32_t inx);
  void OnAddOrReduce(int32_t amo);
  void OnDefray();
  void OnClose();

  static void Describe(platform::ClassBuilder<BuyingBulletUI>& c);

 private:
  bool ValidType() const;
  int32_t MostGroups() const;
  int32_t Units() const;  // units of buyAmount groups
  void ShowAmount();
};

}  // namespace barrage
