// The language list and the language tables of the translated screens: the weapon store
// (StoreScr), the gold shortage dialog (GoldInadequateUI), the video-availability panel (noAds),
// the tutorial's closing hint (GuideText), and the texts of the result screen's run summary
// (ResultUI), the leaderboard screen (LeaderboardUI), the store's "In use" (WeaponUse), the
// empty gun's pointer to its top-up (AmmoEmpty), the pause menu (PauseMenu), the settings page
// (Settings) and the notices about the save folder (SaveNotice).
//
//   const std::vector<std::string>* column = barrage::StoreTable().Column(systemLanguage);
//   if (column && systemLanguage != "English") { ...replace the screen's texts with *column... }
//
// A table's rows are its screen's text slots; the English texts are built in (they are the
// screens' own initial texts) and every other column comes from content/languages/<Table>.json,
// read when the content loads:
//
//   { "English": [".800 Shotgun", ...], "Arabic": [...], ..., "ChineseSimplified": "Chinese" }
//
// Every one of the 34 language names has a column of exactly as many texts as the table has
// slots; a name whose value is another name's text shares that column. The "English" column must
// repeat the built-in texts. Anything else is a load fault naming the file, the JSON path and
// what is wrong. Until the content has loaded, only "English" has a column.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/core/FieldCodec.h"

namespace barrage {

// The 34 language names the tables answer to, as the system-language query names them.
const std::vector<std::string_view>& LanguageNames();

// Russian, Ukrainian, Belarusian and Bulgarian: the languages whose titles and hints get the bold
// font.
bool IsCyrillic(std::string_view language);

class LanguageTable {
 public:
  // `name`: the table's file name under content/languages (without ".json"); `english`: its slots.
  LanguageTable(std::string name, std::vector<std::string> english);

  // The texts for `language`, one per slot: nullptr when `language` is not one of the 34 names
  // (matched whole, case-sensitively) or the table has no column for it yet; the English texts
  // for "English". "Chinese" and "ChineseSimplified" read the same column.
  const std::vector<std::string>* Column(std::string_view language) const;
  const std::vector<std::string>& English() const { return english_; }
  size_t SlotCount() const { return english_.size(); }
  const std::string& Name() const { return name_; }

  // Replaces every column with those of a content file; false after ctx.Fail, the table as it was.
  bool Load(const platform::Json& file, platform::LoadContext& ctx);

 private:
  bool LoadColumn(const platform::Json& texts, std::vector<std::string>& out,
                  platform::LoadContext& ctx) const;

  std::string name_;
  std::vector<std::string> english_;
  std::vector<std::vector<std::string>> columns_;  // by language name index, empty until loaded
};

const LanguageTable& StoreTable();           // the 3 weapon names, then Get, Use, Rate, Task, Done
const LanguageTable& GoldInadequateTable();  // title, Confirm, Get it Now
const LanguageTable& NoAdsTable();           // "Getting video...", the failure message
const LanguageTable& GuideTextTable();       // the hint "Please shoot down all boxes"
// "Time left", "Gold earned", then why a level was lost, by loss cause from the clock on.
const LanguageTable& ResultTable();
const LanguageTable& LeaderboardTable();  // title, "No levels won yet", "Level", "Close"
const LanguageTable& WeaponUseTable();    // "In use"
const LanguageTable& AmmoEmptyTable();    // "Out of ammo: top up here"

// Paused, Resume, Settings, Controls, Quit to start screen, Quit game, Back
const LanguageTable& PauseMenuTable();
// The settings' names (Mouse look ... Quality, in the order of GameSettings.h), Reset to
// defaults, System default, On, Off, Auto, Low, Medium, High
const LanguageTable& SettingsTable();
// The save folder in use by another copy of the game; the save folder not writable
const LanguageTable& SaveNoticeTable();
// The table's texts for the language the game speaks (SystemLanguage), English when the table
// has no column for it.
const std::vector<std::string>& TextsOf(const LanguageTable& table);

// Slot `slot` of `table` in `language`, the English text where the language has no column.
const std::string& TextFor(const LanguageTable& table, std::string_view language, size_t slot);

// The loader of content/languages: a file replaces the columns of the table it is named after.
bool LoadLanguageFile(const platform::Json& file, const std::string& name,
                      platform::LoadContext& ctx);

}  // namespace barrage
