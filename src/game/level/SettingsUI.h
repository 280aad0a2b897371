// The settings page: one row per setting (GameSettings.h), each with its name, a "-" and a "+"
// button and the value between them, then "Reset to defaults". A change is stored and applied at
// once, the page shows the new values, and the page's root hears "SettingsChanged" (the pause
// menu then lays out the touch controls again and speaks a newly chosen language).
//
// `names` are the rows' name labels in setting order, then the reset button's label: they show
// the Settings language table's slots 0..12. `values` are the value labels in setting order.
// `languageNames` are the 34 language names as each language writes its own, in the order of
// the language list, shown for the language setting (the content carries them, so the fonts
// hold their letters).
#pragma once

#include <string>
#include <vector>

#include "platform/core/Engine.h"

namespace platform {
class Text;
}  // namespace platform

namespace barrage {

class SettingsUI : public platform::Component {
 public:
  std::vector<platform::Handle<platform::Text>> names;
  std::vector<platform::Handle<platform::Text>> values;
  std::vector<std::string> languageNames;

  void OnEnable() override { Refresh(); }

  // The setting at position `setting` of GameSettings.h, one step down or up.
  void Lower(int32_t setting);
  void Raise(int32_t setting);
  void ResetDefaults();
  // Shows every setting's name and value in the language the game speaks.
  void Refresh();

  // The value label of a setting as the page writes it.
  std::string ValueText(int32_t setting) const;

  static void Describe(platform::ClassBuilder<SettingsUI>& c);

 private:
  void Changed();
};

}  // namespace barrage
