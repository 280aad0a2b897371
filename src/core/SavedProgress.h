// Everything the game remembers between runs: the keys of the key-value store and their defaults.
//
// Each entry is one 32-bit integer. Value entries matter by their number; presence flags matter
// only by existing (written as 1, never read). Each behaviour writes its own entry at the moment
// it changes, through platform::Prefs; nothing here batches or flushes.
//
//   key                         kind      absent means                      written by
//   "_Gold"                     value     100 (read when a game starts)      gold ledger, store,
//   recharge
//   "_isBuy" + weapon name      presence  not owned                          game start (Gatling
//   gun), store
//   "_WeaponsInx"               value     1 at game start, 0 in the refresh  weapon switch, store
//   "_bulletCount"              value     9999 for the gun, 0 for a purchase Gatling gun,
//   ammunition dialog
//   "_bulletFireAttCount"       value     0                                  Gatling gun, fire
//   pickup, dialog
//   "_bulletCount_Shot"         value     100 for the shotgun, 0 for a purchase  shotgun, dialog
//   "_lv"                       value     0 (zero-based level)               level controller
//   "_Guide", "_GuideText"      presence  tutorial not done / hint not shown tutorial
//   "Commenting", "Commented"   presence  no rating pending / rating offered recharge screen
#pragma once

#include <cstdint>
#include <string>

#include "platform/core/Engine.h"

namespace barrage::saved {

inline constexpr const char* kGold = "_Gold";
inline constexpr const char* kIsBuyPrefix = "_isBuy";
inline constexpr const char* kWeaponsInx = "_WeaponsInx";
inline constexpr const char* kBulletCount = "_bulletCount";
inline constexpr const char* kBulletFireAttCount = "_bulletFireAttCount";
inline constexpr const char* kBulletCountShot = "_bulletCount_Shot";
inline constexpr const char* kLv = "_lv";
inline constexpr const char* kGuide = "_Guide";
inline constexpr const char* kGuideText = "_GuideText";
inline constexpr const char* kCommenting = "Commenting";
inline constexpr const char* kCommented = "Commented";

// The ownership key of a weapon: the prefix followed at once by the weapon's name
// ("_isBuy.800 Shotgun"). The names are part of the stored format.
inline std::string IsBuyKey(const std::string& weaponName) {
  return kIsBuyPrefix + weaponName;
}

// The stored integer, or `fallback` when the key is absent (the store itself answers 0).
inline int32_t GetIntOr(const std::string& key, int32_t fallback) {
  return platform::Prefs::HasKey(key) ? platform::Prefs::GetInt(key) : fallback;
}

}  // namespace barrage::saved
