// The settings page's rows.
#include "level/SettingsUI.h"

#include "level/GameSettings.h"
#include "localization/LanguageTables.h"
#include "platform/ui/Text.h"

namespace barrage {

namespace {

// Slots of the Settings language table after the settings' names.
constexpr size_t kSystemDefault = 13, kOn = 14, kOff = 15, kFirstQuality = 16;

// Guards the casts to Setting: a position out of range changes nothing and yields an empty value
// text.
bool IsSetting(int32_t setting) {
  return setting >= 0 && setting < kSettingCount;
}

std::string Percent(int32_t v) {
  return std::to_string(v) + "%";
}

}  // namespace

void SettingsUI::Describe(platform::ClassBuilder<SettingsUI>& c) {
  c.Field("names", &SettingsUI::names)
      .Field("values", &SettingsUI::values)
      .Field("languageNames", &SettingsUI::languageNames)
      .Operation("Lower", &SettingsUI::Lower)
      .Operation("Raise", &SettingsUI::Raise)
      .Operation("ResetDefaults", &SettingsUI::ResetDefaults)
      .Operation("Refresh", &SettingsUI::Refresh);
}

void SettingsUI::Lower(int32_t setting) {
  if (!IsSetting(setting)) return;
  settings::Step(static_cast<Setting>(setting), -1);
  Changed();
}

void SettingsUI::Raise(int32_t setting) {
  if (!IsSetting(setting)) return;
  settings::Step(static_cast<Setting>(setting), +1);
  Changed();
}

void SettingsUI::ResetDefaults() {
  settings::ResetAll();
  Changed();
}

// Called after the settings have been stepped or reset, so the rows and whoever hears the message
// read the new values. All rows are rewritten, not just the changed one, because a new language
// alters every text.
void SettingsUI::Changed() {
  Refresh();
  platform::SendMessage(gameObject()->Root(), "SettingsChanged");
}

std::string SettingsUI::ValueText(int32_t setting) const {
  if (!IsSetting(setting)) return {};
  const std::vector<std::string>& texts = TextsOf(SettingsTable());
  const auto which = static_cast<Setting>(setting);
  const int32_t v = settings::Get(which);
  switch (which) {
    case Setting::InvertLook:
    case Setting::LeftHanded:
      return texts[v != 0 ? kOn : kOff];
    case Setting::Language:
      // 0 means the system's language and the listed ones count from 1, so v = 1 shows
      // languageNames[0]. A value beyond the list falls back to the chosen language's own string.
      if (v == 0) return texts[kSystemDefault];
      if (static_cast<size_t>(v) <= languageNames.size())
        return languageNames[static_cast<size_t>(v - 1)];
      return settings::ChosenLanguage();
    case Setting::Quality:
      // Quality names lie in a row from slot 16: v = 2 reads slot 18.
      return texts[kFirstQuality + static_cast<size_t>(v)];
    default:
      return Percent(v);
  }
}

void SettingsUI::Refresh() {
  const std::vector<std::string>& texts = TextsOf(SettingsTable());
  // Not limited by kSettingCount, because the names also include the reset button's label; the
  // values below have one label per setting at most.
  for (size_t i = 0; i < names.size() && i < texts.size(); ++i)
    if (platform::Text* label = names[i].Get()) label->text = texts[i];
  for (size_t i = 0; i < values.size() && i < static_cast<size_t>(kSettingCount); ++i)
    if (platform::Text* label = values[i].Get()) label->text = ValueText(static_cast<int32_t>(i));
}

}  // namespace barrage
