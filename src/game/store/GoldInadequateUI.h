// The gold shortage dialog: a title and two buttons, shown when gold does not cover a purchase.
//
// It exists as a template only, cloned by the store and by the ammunition dialog. Confirm closes
// it; Get it Now leads to the gold recharge screen: over the store panel when the dialog's root
// carries the store, otherwise through the store scene opened on the recharge screen alone (the
// level in play is abandoned). Its three texts are chosen once per run from its language table;
// in the Cyrillic languages the dialog that made the choice also gives its title the bold font.
#pragma once

#include <string>
#include <vector>

#include "platform/core/Engine.h"

namespace platform {
struct Font;
class Text;
}  // namespace platform

namespace barrage {

class GoldInadequateUI : public platform::Component {
 public:
  static bool isOnGameInit;                         // the language is not chosen yet
  static std::vector<std::string> translationStrs;  // title, Confirm, Get it Now

  const platform::Font* OpenSans_Bold = nullptr;        // the Cyrillic title's font
  std::vector<platform::Handle<platform::Text>> texts;  // title, confirm label, get-it-now label

  void Start() override;

  void OnGetItNow();
  void OnClose();
  void translationTexts();
  void translations();

  static void Describe(platform::ClassBuilder<GoldInadequateUI>& c);

 private:
  void PlayClick();
};

}  // namespace barrage
