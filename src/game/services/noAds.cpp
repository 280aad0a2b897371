// The video-availability panel: its one-time set-up per run, its texts and its store link.
#include "services/noAds.h"

#include <algorithm>

#include "localization/LanguageTables.h"
#include "platform/render/Material.h"
#include "platform/services/AppServices.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "services/ServiceSettings.h"

namespace barrage {

namespace {
// Prepares the panel on its first start and opens the store page from its link. Start runs
// translations, which on the first run sets the blur and picks the language, then writes the
// shared texts into this panel's labels. The flag and the texts are static, so later panels skip
// the choice and only copy. The codec at the end ties the label list in content to the two text
// slots.
constexpr float kPixelsPerBlurUnit = 83.6f;
constexpr float kMaxBlur = 20.0f;
constexpr const char* kBlurParameter = "_Size";
constexpr const char* kStoreScheme = "market://details?id=";
}  // namespace

bool noAds::isOnInit = true;
// Runs during static initialisation; the defaults are a local static inside DefaultTexts, so this
// call itself builds them and no initialisation order matters.
std::vector<std::string> noAds::translationStrs = noAds::DefaultTexts();

const std::vector<std::string>& noAds::DefaultTexts() {
  static const std::vector<std::string> texts = {
      "Getting video...", "Video acquisition failed, You may not be connected to the network!"};
  return texts;
}

float noAds::BlurSize(int heightPixels) {
  // A height of 1080 gives 1080 / 83.6, about 12.9; from 1672 pixels up the result stays at 20.
  return std::min(static_cast<float>(heightPixels) / kPixelsPerBlurUnit, kMaxBlur);
}

void noAds::Describe(platform::ClassBuilder<noAds>& c) {
  c.Field("AppIDGP", &noAds::AppIDGP)
      .Field("AppIDiOS", &noAds::AppIDiOS)
      .Field("backBlurMat", &noAds::backBlurMat)
      .Field("backImage", &noAds::backImage)
      .Field("translationTexts", &noAds::translationTexts)
      .Static("isOnInit", &noAds::isOnInit)
      .Static("translationStrs", &noAds::translationStrs)
      .Operation("translations", &noAds::translations)
      .Operation("AppLink", &noAds::AppLink);
}

// The game's own app unless the scene names another (or none, with an empty text).
noAds::noAds() : AppIDGP(ServiceSettings::MarketAppId()) {}

void noAds::Start() {
  translations();
}

void noAds::translations() {
  if (isOnInit) {
    // Cleared even when this panel has no blur material, so a later panel will not set the blur in
    // its place.
    isOnInit = false;
    if (backBlurMat) backBlurMat->SetFloat(kBlurParameter, BlurSize(platform::Screen::height()));
    const std::string language = platform::Application::systemLanguage();
    const std::vector<std::string>* column = NoAdsTable().Column(language);
    // The column is copied into the static, so later panels need no lookup.
    if (column && language != "English") translationStrs = *column;
  }
  const auto& labels = translationTexts.labels;
  // Stops at the shorter list, so a column with fewer texts leaves the remaining labels as the
  // scene set them.
  for (size_t i = 0; i < labels.size() && i < translationStrs.size(); ++i)
    if (platform::Text* label = labels[i].Get()) label->text = translationStrs[i];
}

void noAds::AppLink() {
  // Empty only if the scene or the settings say so, since the constructor fills in an identifier.
  if (AppIDGP.empty()) return;
  platform::OpenAddress(kStoreScheme + AppIDGP, gameObject());
}

}  // namespace barrage

namespace platform {

bool FieldCodec<barrage::NoAdsTextSlots>::Load(const Json& j, barrage::NoAdsTextSlots& out,
                                               LoadContext& ctx) {
  // Three labels fail the load with a message naming both counts, and `out` is left untouched.
  // Anything that is not an array goes on to the list codec, which judges it.
  if (j.is_array() && j.size() > barrage::NoAdsTextSlots::kMaxSlots) {
    ctx.Fail("the panel has " + std::to_string(barrage::NoAdsTextSlots::kMaxSlots) +
             " text slots, found " + std::to_string(j.size()) + " labels");
    return false;
  }
  return FieldCodec<std::vector<Handle<Text>>>::Load(j, out.labels, ctx);
}

Json FieldCodec<barrage::NoAdsTextSlots>::Dump(const barrage::NoAdsTextSlots& v,
                                               const DumpContext& ctx) {
  return FieldCodec<std::vector<Handle<Text>>>::Dump(v.labels, ctx);
}

void FieldCodec<barrage::NoAdsTextSlots>::Remap(barrage::NoAdsTextSlots& v, const CloneMap& map) {
  // The labels are handles, so a cloned panel needs them remapped through the clone map like any
  // other handle list.
  FieldCodec<std::vector<Handle<Text>>>::Remap(v.labels, map);
}

}  // namespace platform
