// Quality tiers, the player's choice and Auto's stepping down.
#include "platform/render/Quality.h"

#include <algorithm>
#include <cctype>
#include <iterator>

namespace platform {
namespace {

// The static is built on the first call, so the choice can be used from static initialisers
// elsewhere whatever order they run in.
QualityChoice& Choice() {
  static QualityChoice choice = QualityChoice::Auto;
  return choice;
}

std::string Lower(std::string s) {
  // The lambda takes an unsigned char because std::tolower is undefined for negative values other
  // than EOF, which a plain char may hold for bytes above 127.
  std::transform(s.begin(), s.end(), s.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return s;
}

bool Contains(const std::string& haystack, const char* needle) {
  return haystack.find(needle) != std::string::npos;
}

}  // namespace

// High is the set of defaults in QualitySettings, so its case is empty; changing a default there
// changes High and also whatever a lower tier leaves alone, such as Medium's highlights and
// renderScale.
QualitySettings SettingsOf(QualityTier tier, float pixelsPerPoint) {
  QualitySettings s;
  switch (tier) {
    case QualityTier::High:
      break;
    case QualityTier::Medium:
      s.samples = 2;
      s.shadowSize = 1024;
      s.particleShare = 0.75f;
      break;
    case QualityTier::Low:
      s.samples = 0;
      s.shadowSize = 0;
      s.particleShare = 0.5f;
      s.highlights = false;
      // A density of 2 gives 0.75 and 1.5 stays at 1.0.
      s.renderScale = pixelsPerPoint >= 2 ? 0.75f : 1.0f;
      break;
  }
  return s;
}

const char* NameOf(QualityChoice choice) {
  switch (choice) {
    case QualityChoice::Low:
      return "low";
    case QualityChoice::Medium:
      return "medium";
    case QualityChoice::High:
      return "high";
    case QualityChoice::Auto:
      return "auto";
  }
  return "auto";
}

const char* NameOf(QualityTier tier) {
  switch (tier) {
    case QualityTier::Low:
      return "low";
    case QualityTier::Medium:
      return "medium";
    case QualityTier::High:
      return "high";
  }
  return "high";
}

// The match is exact, so "High" fails, and `out` is written only on success.
bool ParseQualityChoice(const std::string& text, QualityChoice& out) {
  for (const QualityChoice c :
       {QualityChoice::Low, QualityChoice::Medium, QualityChoice::High, QualityChoice::Auto})
    if (text == NameOf(c)) {
      out = c;
      return true;
    }
  return false;
}

void SetQualityChoice(QualityChoice choice) {
  Choice() = choice;
}
QualityChoice GetQualityChoice() {
  return Choice();
}

// The name is lowered first, so the needles must be lower case. The order of the lists matters:
// "Mali-400" contains both "mali-4" and "mali" and must meet the weakest list first to get Low,
// while "Mali-G72" misses that list and gets Medium.
QualityTier StartingTier(const std::string& glRenderer) {
  const std::string name = Lower(glRenderer);
  for (const char* software :
       {"llvmpipe", "softpipe", "swiftshader", "software", "swrast", "basic render"})
    if (Contains(name, software)) return QualityTier::Low;
  for (const char* weakest : {"mali-4", "mali-t6", "adreno (tm) 3", "powervr sgx", "videocore"})
    if (Contains(name, weakest)) return QualityTier::Low;
  for (const char* small : {"mali", "adreno (tm) 5", "powervr", "ge8"})
    if (Contains(name, small)) return QualityTier::Medium;
  return QualityTier::High;
}

bool AutoQuality::AddFrame(double milliseconds) {
  if (++seen_ <= kSkippedFrames) return false;
  window_.push_back(milliseconds);
  if (static_cast<int>(window_.size()) < kWindow) return false;
  // Index 30 of 60 in sorted order exceeds the budget only if at least 30 frames do, so a few
  // spikes do not lower the quality.
  std::nth_element(window_.begin(), window_.begin() + kWindow / 2, window_.end());
  const double median = window_[kWindow / 2];
  window_.clear();
  if (median <= kBudgetMs) return false;
  seen_ = 0;  // the next frames are the new setting's, and its first ones upload again
  if (tier_ != QualityTier::Low) {
    // Relies on the tiers being numbered consecutively from Low = 0; the test above keeps this
    // from going below it.
    tier_ = static_cast<QualityTier>(static_cast<int>(tier_) - 1);
    ++steps_;
    return true;
  }
  constexpr int kLastScale = static_cast<int>(std::size(kScales)) - 1;
  // The tier is unchanged here, so the result is false and the caller learns of the smaller
  // resolution through Scale().
  if (scaleStep_ < kLastScale) ++scaleStep_;
  return false;
}

}  // namespace platform
