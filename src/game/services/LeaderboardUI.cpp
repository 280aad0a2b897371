// The local leaderboard screen: its rows, its language, closing it.
#include "services/LeaderboardUI.h"

#include <string>

#include "localization/LanguageTables.h"
#include "platform/services/AppServices.h"
#include "platform/ui/Text.h"

namespace barrage {

namespace {
// Fills the leaderboard screen from a board handed over by the code that created it, and destroys
// the screen on close. The slots below are positions in the leaderboard table's texts, so they
// must keep the table's order. Fill looks the texts up by system language, then pairs scores with
// row labels by index.
constexpr size_t kTitleSlot = 0;
constexpr size_t kEmptySlot = 1;
constexpr size_t kLevelSlot = 2;
constexpr size_t kCloseSlot = 3;

void SetText(const platform::Handle<platform::Text>& label, const std::string& text) {
  // A label not set in the scene is skipped.
  if (platform::Text* t = label.Get()) t->text = text;
}
}  // namespace

void LeaderboardUI::Describe(platform::ClassBuilder<LeaderboardUI>& c) {
  c.Field("titleText", &LeaderboardUI::titleText)
      .Field("emptyText", &LeaderboardUI::emptyText)
      .Field("closeText", &LeaderboardUI::closeText)
      .Field("rowTexts", &LeaderboardUI::rowTexts)
      .State("rowsShown", &LeaderboardUI::rowsShown)
      .Operation("OnClose", &LeaderboardUI::OnClose);
}

void LeaderboardUI::Fill(const platform::GameServices::LocalBoard& board) {
  const std::string language = platform::SystemLanguage();
  const LanguageTable& table = LeaderboardTable();
  SetText(titleText, TextFor(table, language, kTitleSlot));
  SetText(closeText, TextFor(table, language, kCloseSlot));
  SetText(emptyText, TextFor(table, language, kEmptySlot));
  if (platform::Text* empty = emptyText.Get()) empty->gameObject()->SetActive(board.scores.empty());
  const std::string& level = TextFor(table, language, kLevelSlot);
  rowsShown = 0;
  for (size_t i = 0; i < rowTexts.size(); ++i) {
    platform::Text* row = rowTexts[i].Get();
    if (!row) continue;
    // With 3 scores and 10 labels, rows 0 to 2 are switched on and the rest off; scores beyond the
    // last label are not shown.
    const bool shown = i < board.scores.size();
    row->gameObject()->SetActive(shown);
    if (!shown) continue;
    // The rank is the index plus one and nothing is sorted here, so the scores must arrive best
    // first: a first score of 12 gives "1.  Player  Level 12".
    row->text = std::to_string(i + 1) + ".  " + board.player + "  " + level + " " +
                std::to_string(board.scores[i]);
    ++rowsShown;
  }
}

void LeaderboardUI::OnClose() {
  platform::Destroy(gameObject());
}

}  // namespace barrage
