// The language names, the matching of a name to a column, and the loading of the tables' columns
// from content/languages.
#include "localization/LanguageTables.h"

#include <algorithm>
#include <array>

#include "platform/content/AssetLoaders.h"
#include "platform/services/AppServices.h"

namespace barrage {

namespace {

// A name's position here is also the index of its column in every table, and Load checks the
// columns in this order. The count stands in the array's type and again in the text of Load's
// message about unknown names, so a new language changes both.
constexpr std::array<std::string_view, 34> kNames = {"Arabic",
                                                     "Belarusian",
                                                     "Bulgarian",
                                                     "Catalan",
                                                     "Chinese",
                                                     "ChineseSimplified",
                                                     "ChineseTraditional",
                                                     "Czech",
                                                     "Danish",
                                                     "Dutch",
                                                     "English",
                                                     "Finnish",
                                                     "French",
                                                     "German",
                                                     "Greek",
                                                     "Hebrew",
                                                     "Hungarian",
                                                     "Icelandic",
                                                     "Indonesian",
                                                     "Italian",
                                                     "Japanese",
                                                     "Korean",
                                                     "Norwegian",
                                                     "Polish",
                                                     "Portuguese",
                                                     "Romanian",
                                                     "Russian",
                                                     "Slovak",
                                                     "Spanish",
                                                     "Swedish",
                                                     "Thai",
                                                     "Turkish",
                                                     "Ukrainian",
                                                     "Vietnamese"};

// The position of `language` in the list, or -1.
int NameIndex(std::string_view language) {
  // Compares whole names with their case, so "english" or "Chinese " gives -1.
  const auto it = std::find(kNames.begin(), kNames.end(), language);
  return it == kNames.end() ? -1 : static_cast<int>(it - kNames.begin());
}

std::string Quoted(std::string_view s) {
  return "\"" + std::string(s) + "\"";
}

// The table is built on the first call and lives until the program ends; the loader and the
// read-only accessors further down share this one instance. The functions below follow the same
// pattern. Slots are known only by position, so reordering the texts here means reordering every
// column of the content file and every slot number used by callers.
LanguageTable& Store() {
  static LanguageTable table("StoreScr", {".800 Shotgun", "Gatling gun", "Ion laser cannon", "Get",
                                          "Use", "Rate", "Task", "Done"});
  return table;
}

LanguageTable& GoldInadequate() {
  static LanguageTable table("GoldInadequateUI", {"Golds Inadequate", "Confirm", "Get it Now"});
  return table;
}

LanguageTable& NoAds() {
  static LanguageTable table(
      "noAds",
      {"Getting video...", "Video acquisition failed, You may not be connected to the network!"});
  return table;
}

// Even a single slot is loaded as an array: each language's value is a list of one text, not a
// bare string, which Load would read as the name of another language.
LanguageTable& GuideText() {
  static LanguageTable table("GuideText", {"Please shoot down all boxes"});
  return table;
}

LanguageTable& Result() {
  static LanguageTable table(
      "ResultUI", {"Time left", "Gold earned", "Time ran out", "You fell off the edge",
                   "You took too many hits", "Caught in a rocket blast", "Caught in the UFO's beam",
                   "A nuclear explosion went off"});
  return table;
}

LanguageTable& Leaderboard() {
  static LanguageTable table("LeaderboardUI",
                             {"Leaderboard", "No levels won yet", "Level", "Close"});
  return table;
}

LanguageTable& WeaponUse() {
  static LanguageTable table("WeaponUse", {"In use"});
  return table;
}

LanguageTable& AmmoEmpty() {
  static LanguageTable table("AmmoEmpty", {"Out of ammo: top up here"});
  return table;
}

LanguageTable& Pause() {
  static LanguageTable table("PauseMenu", {"Paused", "Resume", "Settings", "Controls",
                                           "Quit to start screen", "Quit game", "Back"});
  return table;
}

// Slots 0 to 11 are the names of the settings, slot 12 is the reset, and slots 13 to 19 are the
// values a setting can show.
LanguageTable& SettingsTexts() {
  static LanguageTable table("Settings", {"Mouse look",
                                          "Touch look",
                                          "Gamepad look",
                                          "Invert vertical look",
                                          "Master volume",
                                          "Music volume",
                                          "Effects volume",
                                          "Language",
                                          "Left-handed controls",
                                          "Controls opacity",
                                          "Controls size",
                                          "Quality",
                                          "Reset to defaults",
                                          "System default",
                                          "On",
                                          "Off",
                                          "Auto",
                                          "Low",
                                          "Medium",
                                          "High"});
  return table;
}

LanguageTable& SaveNotice() {
  static LanguageTable table(
      "SaveNotice",
      {"Another copy of the game is using the save folder: progress here is not saved.",
       "The save folder cannot be written: progress is not saved."});
  return table;
}

// Every table, in the order of the content's error message.
const std::array<LanguageTable*, 11>& Tables() {
  // Holds pointers to the shared instances, so loading through this list changes what the
  // accessors return. A table missing from it could not be loaded and would answer in English
  // only; the array's size has to grow with it.
  static const std::array<LanguageTable*, 11> tables = {
      &Store(),     &GoldInadequate(), &NoAds(), &GuideText(),     &Result(),    &Leaderboard(),
      &WeaponUse(), &AmmoEmpty(),      &Pause(), &SettingsTexts(), &SaveNotice()};
  return tables;
}

}  // namespace

// Finds the table by its exact name. The names passed over are collected on the way, so when none
// matches, the failure message lists them all.
bool LoadLanguageFile(const platform::Json& file, const std::string& name,
                      platform::LoadContext& ctx) {
  std::string names;
  for (LanguageTable* table : Tables()) {
    if (table->Name() == name) return table->Load(file, ctx);
    names += (names.empty() ? "" : ", ") + table->Name();
  }
  ctx.Fail("not one of the game's language tables (" + names + ")");
  return false;
}

const std::vector<std::string_view>& LanguageNames() {
  static const std::vector<std::string_view> names(kNames.begin(), kNames.end());
  return names;
}

bool IsCyrillic(std::string_view language) {
  return language == "Russian" || language == "Ukrainian" || language == "Belarusian" ||
         language == "Bulgarian";
}

// Starts with one empty column per language name. Empty means not loaded, and Column turns that
// into nullptr.
LanguageTable::LanguageTable(std::string name, std::vector<std::string> english)
    : name_(std::move(name)), english_(std::move(english)), columns_(kNames.size()) {}

const std::vector<std::string>* LanguageTable::Column(std::string_view language) const {
  // English is answered from the built-in texts, not from the loaded columns, so it works before
  // any content has been read.
  if (language == "English") return &english_;
  const int index = NameIndex(language);
  if (index < 0 || columns_[static_cast<size_t>(index)].empty()) return nullptr;
  return &columns_[static_cast<size_t>(index)];
}

// Checks one language's array against the table's slots and copies it. A bad entry stops the copy
// with `out` partly filled, which is why Load hands in a temporary column and not one of the
// table's own.
bool LanguageTable::LoadColumn(const platform::Json& texts, std::vector<std::string>& out,
                               platform::LoadContext& ctx) const {
  // The count has to match exactly because texts are matched to slots by position: one missing
  // text would shift all those after it. The message lists the English slots to show which texts
  // are expected.
  if (!texts.is_array() || texts.size() != english_.size()) {
    std::string slots;
    for (const std::string& s : english_) slots += (slots.empty() ? "" : ", ") + Quoted(s);
    ctx.Fail("expected an array of " + std::to_string(english_.size()) + " texts (" + slots +
             "), found " +
             (texts.is_array() ? std::to_string(texts.size()) + " entries"
                               : platform::JsonTypeName(texts)));
    return false;
  }
  out.clear();
  for (size_t i = 0; i < texts.size(); ++i) {
    const platform::Json& text = texts[i];
    if (!text.is_string())
      return ctx.FailAt(i, "expected text, found " + platform::JsonTypeName(text));
    if (text.get_ref<const std::string&>().empty())
      return ctx.FailAt(i, "empty text; every language fills every slot");
    out.push_back(text.get<std::string>());
  }
  return true;
}

bool LanguageTable::Load(const platform::Json& file, platform::LoadContext& ctx) {
  if (!file.is_object()) {
    ctx.Fail("expected an object of columns by language name, found " +
             platform::JsonTypeName(file));
    return false;
  }
  // Unknown names are looked for before missing ones, so a misspelt "Portugese" is reported under
  // its own key and not as a missing "Portuguese".
  for (const auto& [key, value] : file.items())
    if (NameIndex(key) < 0) return ctx.FailAt(key, "not one of the 34 language names");
  // Columns are gathered here first, so a fault in the last language leaves the table's present
  // texts untouched.
  std::vector<std::vector<std::string>> columns(kNames.size());
  for (size_t i = 0; i < kNames.size(); ++i) {
    const std::string name(kNames[i]);
    const auto entry = file.find(name);
    if (entry == file.end()) {
      ctx.Fail("no column for " + Quoted(name) + "; every language name needs one");
      return false;
    }
    // Held until the end of this pass of the loop, so the faults raised below are reported under
    // this language.
    const auto step = ctx.At(name);
    const platform::Json* texts = &*entry;
    if (texts->is_string()) {
      // Shares the column of the language it names, which must have texts of its own.
      const std::string& other = texts->get_ref<const std::string&>();
      const auto shared = file.find(other);
      // Sharing goes one step only: the named column must itself be an array. A chain of names, or
      // a language naming itself, is refused here, so no loop can arise.
      if (NameIndex(other) < 0 || shared == file.end() || !shared->is_array()) {
        ctx.Fail("shares the column of " + Quoted(platform::Echo(other)) +
                 ", which is not a language name with texts of its own");
      } else {
        // The borrowed texts are then checked and copied as this language's own column, so Column
        // needs no second lookup. If "Arabic" names "Thai" and a Thai text is faulty, the fault is
        // reported under Arabic, which comes first.
        texts = &*shared;
      }
    }
    // LoadColumn's result is not used because the context carries the failure: each later step is
    // skipped once it has failed, and the check at the end of the pass leaves the function.
    if (!ctx.Failed()) LoadColumn(*texts, columns[i], ctx);
    // Runs only after LoadColumn has accepted the column, so it has as many texts as english_ and
    // the slot index stays in range. The comparison stops at the first text that differs.
    if (!ctx.Failed() && name == "English") {
      for (size_t slot = 0; slot < english_.size() && !ctx.Failed(); ++slot) {
        if (columns[i][slot] != english_[slot])
          ctx.FailAt(slot,
                     "expected " + Quoted(english_[slot]) + ", the screen's own English text");
      }
    }
    if (ctx.Failed()) return false;
  }
  // The one point where the table changes. Pointers that Column returned earlier for languages
  // other than English refer to the replaced texts, so callers must not keep them across a load.
  columns_ = std::move(columns);
  return true;
}

// This accessor and those after it give callers a read-only view; the columns are changed only
// through LoadLanguageFile. The reference itself stays valid across loads, since the table is
// replaced in content and not in place.
const LanguageTable& StoreTable() {
  return Store();
}
const LanguageTable& GoldInadequateTable() {
  return GoldInadequate();
}
const LanguageTable& NoAdsTable() {
  return NoAds();
}
const LanguageTable& PauseMenuTable() {
  return Pause();
}
const LanguageTable& SettingsTable() {
  return SettingsTexts();
}
const LanguageTable& SaveNoticeTable() {
  return SaveNotice();
}
const LanguageTable& GuideTextTable() {
  return GuideText();
}
const LanguageTable& ResultTable() {
  return Result();
}
const LanguageTable& LeaderboardTable() {
  return Leaderboard();
}
const LanguageTable& WeaponUseTable() {
  return WeaponUse();
}
const LanguageTable& AmmoEmptyTable() {
  return AmmoEmpty();
}

// Falls back twice: to English when the language has no column or the slot is past its end, then
// to an empty text when English lacks the slot too. For the store table, slot 2 in an unlisted
// language gives "Ion laser cannon", and slot 8 gives the empty text, as its slots run from 0 to
// 7. The empty text is static so that the returned reference outlives the call.
const std::string& TextFor(const LanguageTable& table, std::string_view language, size_t slot) {
  const std::vector<std::string>* column = table.Column(language);
  if (!column || slot >= column->size()) column = &table.English();
  static const std::string none;
  return slot < column->size() ? (*column)[slot] : none;
}

// Asks for the language on every call and returns a reference into the table, not a copy, so it
// should be fetched again after a load. The result has SlotCount() texts in either case, so any
// valid slot can be indexed.
const std::vector<std::string>& TextsOf(const LanguageTable& table) {
  const std::vector<std::string>* column = table.Column(platform::SystemLanguage());
  return column ? *column : table.English();
}

}  // namespace barrage
