// The stored settings, their ranges, and handing them to the engine layer.
#include "level/GameSettings.h"

#include <algorithm>
#include <array>

#include "localization/LanguageTables.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Engine.h"
#include "platform/input/Input.h"
#include "platform/render/Quality.h"
#include "platform/services/AppServices.h"
#include "services/noAds.h"
#include "store/GoldInadequateUI.h"
#include "store/StoreScr.h"

namespace barrage {

namespace {

// Keeps the player's settings in range and passes them to the engine. Get, Set and Step work from
// a setting's row in this table, and Apply turns the whole number into what the engine takes. The
// rows stand in the order of the Setting enum, because InfoOf indexes the table by it; a row out
// of place would give a setting another one's key and range.
constexpr std::array<SettingInfo, kSettingCount> kInfo = {{
    {"settings.lookMouse", 10, 300, 100, 10, false},
    {"settings.lookTouch", 10, 300, 100, 10, false},
    {"settings.lookGamepad", 10, 300, 100, 10, false},
    {"settings.invertLook", 0, 1, 0, 1, true},
    {"settings.volumeMaster", 0, 100, 100, 10, false},
    {"settings.volumeMusic", 0, 100, 100, 10, false},
    {"settings.volumeEffects", 0, 100, 100, 10, false},
    {"settings.language", 0, 34, 0, 1, true},
    {"settings.leftHanded", 0, 1, 0, 1, true},
    {"settings.controlsOpacity", 20, 100, 100, 10, false},
    {"settings.controlsSize", 60, 150, 100, 10, false},
    {"settings.quality", 0, 3, 0, 1, true},
}};

// Indexed by the quality setting's value, so it needs an entry for each number in that row's
// range, 0 to 3.
constexpr std::array<platform::QualityChoice, 4> kQualities = {
    platform::QualityChoice::Auto, platform::QualityChoice::Low, platform::QualityChoice::Medium,
    platform::QualityChoice::High};

// The translated screens choose their texts once a run; a new language has them choose again,
// from their English texts up.
void ForgetChosenTexts() {
  // The first three entries are the weapon names and the rest the other store texts, so the table
  // must have at least three.
  const std::vector<std::string>& store = StoreTable().English();
  StoreScr::DisplayWeaponNames.assign(store.begin(), store.begin() + 3);
  StoreScr::translationStrs.assign(store.begin() + 3, store.end());
  StoreScr::isOnGameInit = true;
  GoldInadequateUI::translationStrs = GoldInadequateTable().English();
  GoldInadequateUI::isOnGameInit = true;
  noAds::translationStrs = noAds::DefaultTexts();
  noAds::isOnInit = true;
}

// The language name of a language setting's value, empty for the system's own.
std::string LanguageOf(int32_t v) {
  const auto& names = LanguageNames();
  // 0 stands for the system's language, so the names count from 1: value 1 picks names[0]. A value
  // past the end of the list also gives the empty name.
  return v <= 0 || static_cast<size_t>(v) > names.size()
             ? std::string()
             : std::string(names[static_cast<size_t>(v - 1)]);
}

void Apply(Setting setting, int32_t v) {
  using platform::LookSettings;
  using platform::SoundSettings;
  // 250 becomes 2.5. The switches and choices below use v itself.
  const float share = static_cast<float>(v) / 100.0f;
  switch (setting) {
    case Setting::LookMouse:
      LookSettings::mouse = share;
      break;
    case Setting::LookTouch:
      LookSettings::touch = share;
      break;
    case Setting::LookGamepad:
      LookSettings::gamepad = share;
      break;
    case Setting::InvertLook:
      LookSettings::invertVertical = v != 0;
      break;
    case Setting::VolumeMaster:
      SoundSettings::master = share;
      break;
    case Setting::VolumeMusic:
      SoundSettings::music = share;
      break;
    case Setting::VolumeEffects:
      SoundSettings::effects = share;
      break;
    case Setting::Language:
      platform::SetLanguageChoice(LanguageOf(v));
      ForgetChosenTexts();
      break;
    case Setting::Quality:
      platform::SetQualityChoice(kQualities[static_cast<size_t>(v)]);
      break;
    case Setting::LeftHanded:
    case Setting::ControlsOpacity:
    case Setting::ControlsSize:
      break;  // the scene with the touch controls lays them out
  }
}

}  // namespace

const SettingInfo& InfoOf(Setting setting) {
  return kInfo[static_cast<size_t>(setting)];
}

namespace settings {

int32_t Get(Setting setting) {
  const SettingInfo& info = InfoOf(setting);
  // A stored 0 is a real value, such as a silent volume, so absence is tested by the key and not
  // by the number.
  if (!platform::Prefs::HasKey(info.key)) return info.byDefault;
  const int32_t v = platform::Prefs::GetInt(info.key);
  return v < info.min || v > info.max ? info.byDefault : v;
}

void Set(Setting setting, int32_t value) {
  const SettingInfo& info = InfoOf(setting);
  platform::Prefs::SetInt(info.key, std::clamp(value, info.min, info.max));
  // Read back through Get, so what is applied is what later reads return.
  Apply(setting, Get(setting));
}

void Step(Setting setting, int direction) {
  const SettingInfo& info = InfoOf(setting);
  const int32_t at = Get(setting);
  int32_t next = at + (direction < 0 ? -info.step : info.step);
  if (info.wraps) {
    // Quality 3 stepped up gives 4 and comes round to 0; language 0 stepped down gives -1 and
    // becomes 34. A setting that does not wrap is held by Set: mouse look at 300 goes to 310 and
    // is clamped to 300.
    if (next > info.max) next = info.min;
    if (next < info.min) next = info.max;
  }
  Set(setting, next);
}

void ResetAll() {
  for (const SettingInfo& info : kInfo) platform::Prefs::DeleteKey(info.key);
  // With the keys gone, Get falls back to the defaults, and those are what this applies.
  ApplyAll();
}

void ApplyAll() {
  for (int i = 0; i < kSettingCount; ++i)
    Apply(static_cast<Setting>(i), Get(static_cast<Setting>(i)));
}

void ApplyDefaults() {
  // Takes the values from the table and not the store, so what the player has stored stays as it
  // is.
  for (int i = 0; i < kSettingCount; ++i)
    Apply(static_cast<Setting>(i), kInfo[static_cast<size_t>(i)].byDefault);
}

std::string ChosenLanguage() {
  return LanguageOf(Get(Setting::Language));
}

float Share(Setting setting) {
  return static_cast<float>(Get(setting)) / 100.0f;
}

}  // namespace settings
}  // namespace barrage
