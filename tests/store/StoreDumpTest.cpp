// The store's classes in the dump: every field of their data models under its code name in
// declaration order, and their statics.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/core/ClassInfo.h"
#include "store/BuyingBulletUI.h"
#include "store/GoldInadequateUI.h"
#include "store/StoreScr.h"
#include "support/Reflection.h"

namespace barrage {
namespace {

using platform::ClassInfo;
using platform::ClassRegistry;
using testsupport::FieldNames;

// Copies the names in the order `info.statics` holds them and keeps duplicates, so comparing the
// result with a literal list fails on a missing, extra, renamed or moved static.
std::vector<std::string> StaticNames(const ClassInfo& info) {
  std::vector<std::string> out;
  for (const auto& s : info.statics) out.push_back(s.name);
  return out;
}

// Each list is compared whole, order included, so a field added to one of these classes needs its
// name added here at the same position. The odd spellings, such as `pirceShowText` and
// `IocnShowIma`, are the expected names themselves: tidying one on either side alone fails the
// test.
TEST(StoreDump, FieldsAndStaticsInDeclarationOrder) {
  EXPECT_EQ(FieldNames(ClassRegistry::Of<StoreScr>()),
            (std::vector<std::string>{"DisplayNameText", "PriceText",       "MyGoldsButText",
                                      "MyGoldsMyText",   "GetWeaText",      "DisplayPosT",
                                      "BuyingBulletUIT", "WeaBuyUIT",       "GoldInadequateUIT",
                                      "DisplayWeaponGs", "pageButTs",       "texts",
                                      "textGets",        "dwInx",           "TmpWeaponCloneG",
                                      "WeaponPriceInts", "isIntervaling",   "PersonalContentT",
                                      "pageContentGs",   "previousPageInx", "useButtons"}));
  // Statics are registered apart from the instance fields, so neither list may hold a name of the
  // other.
  EXPECT_EQ(StaticNames(ClassRegistry::Of<StoreScr>()),
            (std::vector<std::string>{"isOnGameInit", "DisplayWeaponNames", "translationStrs"}));
  EXPECT_EQ(FieldNames(ClassRegistry::Of<BuyingBulletUI>()),
            (std::vector<std::string>{"GoldInadequateUIT", "pirceShowText", "buyTotalText",
                                      "IocnShowIma", "IconSprs", "bTypeInx", "buyAmount",
                                      "tmpPirce", "groupAmount", "groupPirce", "keyNames"}));
  EXPECT_EQ(FieldNames(ClassRegistry::Of<GoldInadequateUI>()),
            (std::vector<std::string>{"OpenSans_Bold", "texts"}));
  // `isOnGameInit` and `translationStrs` appear under `StoreScr` too. The lists are read per
  // class, so the equal names do not collide.
  EXPECT_EQ(StaticNames(ClassRegistry::Of<GoldInadequateUI>()),
            (std::vector<std::string>{"isOnGameInit", "translationStrs"}));
}

}  // namespace
}  // namespace barrage
