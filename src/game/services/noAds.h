// The video-availability panel: shown by the advertisement controller after a level when it may
// show an interstitial but neither service has one ready. It says, in the device's language,
// that getting the video failed, blurs the screen behind it, and can send the player to an
// app's page in the device's app store ("market" scheme).
//
// The panel sits hidden in its scene and starts the first time it is shown there. The blur
// radius and the language of the texts are decided once per run, at the first start of any
// panel; later panels take the same texts and leave the blur as it is. Closing the panel is the
// business of its own controls in the scene.
#pragma once

#include <string>
#include <vector>

#include "platform/core/Engine.h"
#include "platform/core/FieldCodec.h"

namespace platform {
class Image;
class Text;
struct Material;
}  // namespace platform

namespace barrage {

// The panel's text labels in slot order; content may list at most two.
struct NoAdsTextSlots {
  static constexpr size_t kMaxSlots = 2;
  std::vector<platform::Handle<platform::Text>> labels;
};

class noAds : public platform::Component {
 public:
  std::string AppIDGP;   // the app whose store page AppLink opens; empty: the link does nothing
  std::string AppIDiOS;  // the same app in another store; not read here
  platform::Material* backBlurMat = nullptr;  // the background's blur; "_Size" is its radius
  platform::Handle<platform::Image> backImage;
  NoAdsTextSlots translationTexts;
  static bool isOnInit;                             // the one-time set-up has not run this run
  static std::vector<std::string> translationStrs;  // slot 0, slot 1 in the chosen language

  noAds();

  void Start() override;

  // One-time set-up (blur radius, language), then the texts into the slots.
  void translations();
  // The panel's link button.
  void AppLink();

  // The texts before any language is chosen: also those of English and of every language the
  // table has no column for.
  static const std::vector<std::string>& DefaultTexts();
  // The blur radius for a screen `heightPixels` high.
  static float BlurSize(int heightPixels);

  static void Describe(platform::ClassBuilder<noAds>& c);
};

}  // namespace barrage

namespace platform {
template <>
struct FieldCodec<barrage::NoAdsTextSlots> {
  static bool Load(const Json& j, barrage::NoAdsTextSlots& out, LoadContext& ctx);
  static Json Dump(const barrage::NoAdsTextSlots& v, const DumpContext& ctx);
  static void Remap(barrage::NoAdsTextSlots& v, const CloneMap& map);
};
}  // namespace platform
