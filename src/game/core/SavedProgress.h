// Everything the game remembers between runs: the keys of the key-value store and their defaults.
//
// Each entry is one 32-bit integer. Value entries matter by their number; presence flags matter
// only by existing (written as 1, never read). Each behaviour writes its own entry at the moment
// it changes, through platform::Prefs; nothing here batches or flushes.
//
//   "_Gold"                  value     absent: 100 at game start; gold ledger, store, recharge
//   "_isBuy" + weapon name   presence  absent: not owned; game start (Gatling gun), store
//   "_WeaponsInx"            value     absent: 1 at game start, 0 in the refresh; switch, store
//   "_bulletCount"           value     absent: 9999 (gun and purchase alike); gun, dialog
//   "_bulletFireAttCount"    value     absent: 0; Gatling gun, fire pickup, ammunition dialog
//   "_bulletCount_Shot"      value     absent: 100 (shotgun and purchase alike); shotgun, dialog
//   "_lv"                    value     absent: 0 (zero-based level); level controller
//   "_Guide", "_GuideText"   presence  absent: tutorial not done / hint not shown; tutorial
//   "Commenting"             presence  absent: no rating pending; recharge screen (deleted there)
//   "Commented"              presence  absent: rating still offered; recharge screen
#pragma once

#include <algorithm>
#include <cstdint>
#include <limits>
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

// A sum held to the 32-bit range an entry keeps: past either end it stays at that end instead of
// wrapping round (gold, ammunition counts).
inline int32_t SaturatingAdd(int64_t a, int64_t b) {
  constexpr int64_t lowest = std::numeric_limits<int32_t>::min();
  constexpr int64_t highest = std::numeric_limits<int32_t>::max();
  return static_cast<int32_t>(std::clamp(a + b, lowest, highest));
}

// The balance of a fresh installation.
inline constexpr int32_t kFreshGold = 100;

// What the weapons hold before they have ever stored a count.
inline constexpr int32_t kFreshBullets = 9999;  // the Gatling gun's normal bullets
inline constexpr int32_t kFreshShells = 100;    // the shotgun's shells

// The count an absent ammunition entry stands for: the weapon's own default, so that a purchase
// adds to what the weapon would show (fire-attribute bullets and unknown keys: 0).
inline int32_t AmmunitionDefault(const std::string& key) {
  if (key == kBulletCount) return kFreshBullets;
  if (key == kBulletCountShot) return kFreshShells;
  return 0;
}

}  // namespace barrage::saved
