// The language list and the tables: which column each system-language name picks, that
// every column fills every slot, the Cyrillic rule, and the faults a broken table file is
// refused with.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <set>

#include <unistd.h>

#include "localization/LanguageTables.h"
#include "platform/content/Content.h"
#include "support/GameScene.h"

namespace barrage {
namespace {

// Checks the game's loaded language tables against expected names, English texts and lookups, then
// feeds broken JSON to a small table and compares the fault texts. Tables() pairs a table accessor
// with its expected English column, and most tests on real content loop over that list. Those
// tests read tables filled by the GameScene that the suite set-up builds, so the load has to come
// first. The fault cases touch none of that: they load ValidFile() into a table of their own and
// then a file with one thing changed. The last test runs a whole content load with an extra
// directory holding a file of an unknown name.
struct TableInfo {
  const char* name;
  // A function rather than a reference, so that the list can be built at any time and the table is
  // fetched when a test asks for it.
  const LanguageTable& (*table)();
  // In slot order; the size doubles as the expected slot count of the table.
  std::vector<std::string> english;
};

const std::vector<TableInfo>& Tables() {
  // Built on the first call and kept for the whole run. A new table needs an entry here, or the
  // loops over this list pass it by.
  static const std::vector<TableInfo> tables = {
      {"StoreScr",
       StoreTable,
       {".800 Shotgun", "Gatling gun", "Ion laser cannon", "Get", "Use", "Rate", "Task", "Done"}},
      {"GoldInadequateUI", GoldInadequateTable, {"Golds Inadequate", "Confirm", "Get it Now"}},
      {"noAds",
       NoAdsTable,
       {"Getting video...", "Video acquisition failed, You may not be connected to the network!"}},
      {"GuideText", GuideTextTable, {"Please shoot down all boxes"}},
      {"ResultUI",
       ResultTable,
       {"Time left", "Gold earned", "Time ran out", "You fell off the edge",
        "You took too many hits", "Caught in a rocket blast", "Caught in the UFO's beam",
        "A nuclear explosion went off"}},
      {"LeaderboardUI", LeaderboardTable, {"Leaderboard", "No levels won yet", "Level", "Close"}},
      {"WeaponUse", WeaponUseTable, {"In use"}},
      {"AmmoEmpty", AmmoEmptyTable, {"Out of ammo: top up here"}},
      {"PauseMenu",
       PauseMenuTable,
       {"Paused", "Resume", "Settings", "Controls", "Quit to start screen", "Quit game", "Back"}},
      {"Settings",
       SettingsTable,
       {"Mouse look",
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
        "High"}},
      {"SaveNotice",
       SaveNoticeTable,
       {"Another copy of the game is using the save folder: progress here is not saved.",
        "The save folder cannot be written: progress is not saved."}},
  };
  return tables;
}

// The real content, loaded once: the tables keep their columns after the scene is gone.
class LanguageTables : public ::testing::Test {
 protected:
  // gtest runs this before the first test of a suite. EachLanguage inherits it and counts as a
  // suite of its own, so a scene is built for that suite too. The scene is a local and ends with
  // this function, before any test body starts.
  static void SetUpTestSuite() { test::GameScene content; }
};

// One row per language: the first text of GoldInadequateUI and the first text of GuideText. These
// two show which column was picked; in the other tables the test checks that a column is there and
// how long it is.
struct NameCase {
  const char* language;
  const char* goldTitle;
  const char* hint;
};

// gtest finds this by argument-dependent lookup, so it has to stay in the namespace of NameCase.
// Without it a failing case would be printed as the raw bytes of three pointers.
void PrintTo(const NameCase& c, std::ostream* os) {
  *os << c.language;
}

// WithParamInterface adds the parameter alone. TestWithParam would bring in a second
// ::testing::Test base beside the one that LanguageTables already has.
class EachLanguage : public LanguageTables, public ::testing::WithParamInterface<NameCase> {};

TEST_P(EachLanguage, PicksItsOwnColumnInEveryTable) {
  const NameCase& c = GetParam();
  for (const TableInfo& t : Tables()) {
    const std::vector<std::string>* column = t.table().Column(c.language);
    // ASSERT and not EXPECT: it leaves the test before the null column is dereferenced on the next
    // line.
    ASSERT_NE(column, nullptr) << t.name;
    EXPECT_EQ(column->size(), t.english.size()) << t.name;
  }
  // No null check is needed for these two lookups, as both tables are in the loop above and a null
  // column there has already ended the test.
  EXPECT_EQ(GoldInadequateTable().Column(c.language)->at(0), c.goldTitle);
  EXPECT_EQ(GuideTextTable().Column(c.language)->at(0), c.hint);
}

// 34 rows, one per listed name. Cases are numbered by position (Arabic is 0), so a row put in the
// middle renumbers those after it. A new language needs a row here and a new count in the list
// test below.
INSTANTIATE_TEST_SUITE_P(
    Names, EachLanguage,
    ::testing::Values(
        NameCase{"Arabic", "عدم وجود العملات الذهبية", "يرجى اسقاط جميع المربعات"},
        NameCase{"Belarusian", "адсутнасць золата", "Калі ласка, збіць ўсе скрыні"},
        NameCase{"Bulgarian", "Липса на златни монети", "Моля, свалете всички кутии"},
        NameCase{"Catalan", "Manca de monedes d'or", "Elimina totes les caixes"},
        NameCase{"Chinese", "金币不足", "请击落所有箱子"},
        NameCase{"ChineseSimplified", "金币不足", "请击落所有箱子"},
        NameCase{"ChineseTraditional", "金幣不足", "請擊落所有箱子"},
        NameCase{"Czech", "Nedostatek zlatých mincí", "Prosím, sestřelte všechny krabice"},
        NameCase{"Danish", "Manglende guldmønter", "Venligst nedskyde alle bokse"},
        NameCase{"Dutch", "Gebrek aan gouden munten", "Gelieve neer te schieten alle vakjes"},
        NameCase{"English", "Golds Inadequate", "Please shoot down all boxes"},
        NameCase{"Finnish", "Kulta-kolikoiden puute", "Ota ampua alas kaikki laatikot"},
        NameCase{"French", "Manque de pièces d'or", "S'il vous plaît abattre toutes les cases"},
        NameCase{"German", "Mangel an Goldmünzen", "Bitte schießen Sie alle Boxen ab"},
        NameCase{"Greek", "Έλλειψη χρυσών νομισμάτων", "Παρακαλείστε να καταρρίψουν όλα τα κουτιά"},
        NameCase{"Hebrew", "חוסר מטבעות זהב", "נא להפיל את כל תיבות"},
        NameCase{"Hungarian", "Az aranyérmék hiánya", "Kérlek lődd le az összes dobozt"},
        NameCase{"Icelandic", "Skortur á gullpeningum", "Vinsamlegast skjóttu niður alla reiti"},
        NameCase{"Indonesian", "Kurangnya koin emas", "Silakan tembak semua kotak"},
        NameCase{"Italian", "Mancanza di monete d'oro", "Per favore abbatti tutte le scatole"},
        NameCase{"Japanese", "金貨がない", "すべての箱を撃墜してください"},
        NameCase{"Korean", "금화 부족", "모든 상자를 쏴주세요."},
        NameCase{"Norwegian", "Mangel på gullmynter", "Vennligst skyte ned alle boksene"},
        NameCase{"Polish", "Brak złotych monet", "Proszę zestrzelić wszystkie pola"},
        NameCase{"Portuguese", "Falta de moedas de ouro", "Por favor abata todas as caixas"},
        NameCase{"Romanian", "Lipsa monedelor de aur", "Vă rugăm să trage în jos toate casetele"},
        NameCase{"Russian", "Недостаток золотых монет", "Пожалуйста, сбейте все коробки"},
        NameCase{"Slovak", "Nedostatok zlatých mincí", "Prosím zostreliť všetky boxy"},
        NameCase{"Spanish", "Falta de monedas de oro", "Por favor, derribar todas las cajas"},
        NameCase{"Swedish", "Brist på guldmynt", "Vänligen skjuta ner alla rutor"},
        NameCase{"Thai", "ขาดเหรียญทอง", "กรุณายิงลงกล่องทั้งหมด"},
        NameCase{"Turkish", "Altın para eksikliği", "Lütfen tüm kutuları vur."},
        NameCase{"Ukrainian", "Відсутність золотих монет", "Будь ласка, збити все ящики"},
        NameCase{"Vietnamese", "Thiếu tiền vàng", "Hãy bắn hạ tất cả các hộp"}));

TEST_F(LanguageTables, TheListHoldsTheThirtyFourNamesOnce) {
  const auto& names = LanguageNames();
  EXPECT_EQ(names.size(), 34u);
  // The set compares the characters of the names, so a name listed twice shrinks it: 34 entries
  // with one repeat would give 33.
  EXPECT_EQ(std::set<std::string_view>(names.begin(), names.end()).size(), names.size());
  // Every listed name is a case of the column table above.
  for (std::string_view name : names) EXPECT_NE(GuideTextTable().Column(name), nullptr) << name;
}

TEST_F(LanguageTables, EachTableHasItsSlotsWithTheEnglishTextsAsTheEnglishColumn) {
  for (const TableInfo& t : Tables()) {
    EXPECT_EQ(t.table().Name(), t.name);
    EXPECT_EQ(t.table().SlotCount(), t.english.size()) << t.name;
    // Compares text by text and in order, so two swapped slots fail even though the count is
    // right.
    EXPECT_EQ(t.table().English(), t.english) << t.name;
    // Compares addresses: looking up "English" must give the very vector that English() returns,
    // not an equal copy.
    EXPECT_EQ(t.table().Column("English"), &t.table().English()) << t.name;
  }
}

TEST_F(LanguageTables, ChineseAndChineseSimplifiedShareAColumnApartFromTheTraditionalOne) {
  for (const TableInfo& t : Tables()) {
    // Compares the texts and not the pointers, so it holds whether the two names point to one
    // vector or to two equal ones.
    EXPECT_EQ(*t.table().Column("Chinese"), *t.table().Column("ChineseSimplified")) << t.name;
    // One differing slot is enough for this to hold; the full Traditional column is spelled out
    // for the store table below.
    EXPECT_NE(*t.table().Column("Chinese"), *t.table().Column("ChineseTraditional")) << t.name;
  }
  EXPECT_EQ(*StoreTable().Column("ChineseTraditional"),
            (std::vector<std::string>{".800 霰彈槍", "加特林機槍", "離子激光炮", "獲取", "使用",
                                      "評價", "任務", "完成"}));
}

TEST_F(LanguageTables, NamesOutsideTheListSelectNothing) {
  // The lookup is an exact match. The list tries real languages without a column, wrong case, a
  // trailing space, a letter too few, a letter too many and the empty name, so trimming, case
  // folding or prefix matching would each show up here.
  for (const char* name : {"Estonian", "Afrikaans", "Basque", "Latvian", "Slovenian", "Unknown",
                           "english", "ENGLISH", "Chinese ", "Englis", "Englishh", ""}) {
    for (const TableInfo& t : Tables()) EXPECT_EQ(t.table().Column(name), nullptr) << name;
  }
}

TEST_F(LanguageTables, StoreColumnsKeepEnglishWordsWhereTheTranslationDoes) {
  // Hungarian on the stand; Finnish translates only Get and Use; Ukrainian only the weapon names.
  EXPECT_EQ(StoreTable().Column("Hungarian")->at(0), ".800 vadászpuska");
  EXPECT_EQ(GoldInadequateTable().Column("Hungarian")->at(0), "Az aranyérmék hiánya");
  // Slots 0 to 2 are the weapon names and slots 3 to 7 are Get, Use, Rate, Task and Done, so
  // begin() + 3 splits the column between them.
  const std::vector<std::string> finnish = *StoreTable().Column("Finnish");
  EXPECT_EQ(std::vector<std::string>(finnish.begin() + 3, finnish.end()),
            (std::vector<std::string>{"päästä", "käyttö", "Rate", "Task", "Done"}));
  const std::vector<std::string> ukrainian = *StoreTable().Column("Ukrainian");
  EXPECT_EQ(
      std::vector<std::string>(ukrainian.begin(), ukrainian.begin() + 3),
      (std::vector<std::string>{".800 дробовик", "Пістолет Гатлінг", "Іонна лазерна гармата"}));
  // The tail is compared with the loaded English column rather than with literals, which says
  // directly that these five slots fall back to the English words.
  EXPECT_EQ(
      std::vector<std::string>(ukrainian.begin() + 3, ukrainian.end()),
      std::vector<std::string>(StoreTable().English().begin() + 3, StoreTable().English().end()));
}

TEST_F(LanguageTables, CyrillicRuleHoldsForExactlyFourNames) {
  const std::set<std::string_view> cyrillic = {"Russian", "Ukrainian", "Belarusian", "Bulgarian"};
  // Checks both directions: a listed name outside the set that answers true fails, and so does one
  // of the four that answers false.
  for (std::string_view name : LanguageNames())
    EXPECT_EQ(IsCyrillic(name), cyrillic.count(name) == 1) << name;
  // The rule goes by the exact listed name and not by the script: Serbian and Macedonian are
  // written in Cyrillic too, yet get false, as does "russian" in lower case.
  for (const char* name : {"russian", "Serbian", "Macedonian", "Kazakh", "Unknown", ""})
    EXPECT_FALSE(IsCyrillic(name)) << name;
}

// --- faults in a table file ---

// A complete, valid file for a two-slot table, to break one thing at a time.
platform::Json ValidFile() {
  platform::Json file = platform::Json::object();
  for (std::string_view name : LanguageNames()) {
    const std::string n(name);
    // The texts carry the language name ("Thai one", "Thai two"), so a test can tell whose column
    // it is reading.
    file[n] = platform::Json::array({n + " one", n + " two"});
  }
  // Has to follow the loop, which gave English "English one" and "English two". The table built in
  // the test has the English texts "one" and "two", and a file that differs from them is refused.
  file["English"] = platform::Json::array({"one", "two"});
  // A string in place of an array means that the name shares another one's column. Chinese keeps
  // its own array, as the target of a share must.
  file["ChineseSimplified"] = "Chinese";
  return file;
}

// The file comes from a function pointer, which a lambda without captures converts to, so a case
// builds a fresh file when its test runs and cannot disturb the next one.
struct FaultCase {
  const char* what;
  platform::Json (*make)();
  const char* message;  // everything after "file.json: "
};

void PrintTo(const FaultCase& c, std::ostream* os) {
  *os << c.what;
}

// Needs no game content, so it derives from TestWithParam directly and skips the scene set-up.
class TableFault : public ::testing::TestWithParam<FaultCase> {};

TEST_P(TableFault, IsRefusedNamingThePlaceAndTheTableStaysAsItWas) {
  LanguageTable table("Two", {"one", "two"});
  platform::LoadContext good("Two.json");
  // The good load comes first, so that the table holds columns which the refused load could
  // damage.
  ASSERT_TRUE(table.Load(ValidFile(), good)) << good.Error();

  // A second context, so that the error read below can come from the broken file alone. The name
  // given here heads the message.
  platform::LoadContext ctx("Two.json");
  EXPECT_FALSE(table.Load(GetParam().make(), ctx));
  EXPECT_EQ(ctx.Error(), std::string("Two.json: ") + GetParam().message);
  // A refused load must leave the earlier columns in place. The good file gave Thai "Thai one" and
  // "Thai two", so slot 1 still reads "Thai two".
  ASSERT_NE(table.Column("Thai"), nullptr);
  EXPECT_EQ(table.Column("Thai")->at(1), "Thai two");
}

// Apart from the first case, each one changes a single entry of ValidFile(), so one fault is there
// to report. The messages are compared whole and start with the place: $ is the root, $.Polish[1]
// the second Polish text.
INSTANTIATE_TEST_SUITE_P(
    Faults, TableFault,
    ::testing::Values(
        FaultCase{"not an object", [] { return platform::Json::array(); },
                  "$: expected an object of columns by language name, found an array"},
        FaultCase{"a name outside the list",
                  [] {
                    platform::Json f = ValidFile();
                    // Two texts, the right number for this table, so the name alone is at fault.
                    f["Estonian"] = platform::Json::array({"a", "b"});
                    return f;
                  },
                  "$.Estonian: not one of the 34 language names"},
        FaultCase{"a name in the wrong case",
                  [] {
                    platform::Json f = ValidFile();
                    // The proper "Thai" column stays in the file, so the fault is the extra name
                    // and not an absent column.
                    f["thai"] = f["Thai"];
                    return f;
                  },
                  "$.thai: not one of the 34 language names"},
        FaultCase{"a missing column",
                  [] {
                    platform::Json f = ValidFile();
                    // There is no entry left to point at, so the fault is reported at the root and
                    // names the language.
                    f.erase("Korean");
                    return f;
                  },
                  "$: no column for \"Korean\"; every language name needs one"},
        FaultCase{"a slot short",
                  [] {
                    platform::Json f = ValidFile();
                    // Removes index 1 and leaves ["Greek one"], hence "found 1 entries".
                    f["Greek"].erase(1);
                    return f;
                  },
                  "$.Greek: expected an array of 2 texts (\"one\", \"two\"), found 1 entries"},
        FaultCase{"a column that is a number",
                  [] {
                    platform::Json f = ValidFile();
                    f["Greek"] = 3;
                    return f;
                  },
                  "$.Greek: expected an array of 2 texts (\"one\", \"two\"), found an integer"},
        FaultCase{"a text that is not text",
                  [] {
                    platform::Json f = ValidFile();
                    f["Polish"][1] = true;
                    return f;
                  },
                  "$.Polish[1]: expected text, found a bool"},
        FaultCase{"an empty text",
                  [] {
                    platform::Json f = ValidFile();
                    f["Polish"][0] = "";
                    return f;
                  },
                  "$.Polish[0]: empty text; every language fills every slot"},
        FaultCase{"a shared column naming an unknown language",
                  [] {
                    platform::Json f = ValidFile();
                    f["ChineseSimplified"] = "Mandarin";
                    return f;
                  },
                  "$.ChineseSimplified: shares the column of \"Mandarin\", which is not a language "
                  "name with texts of its own"},
        FaultCase{"a shared column naming another shared one",
                  [] {
                    platform::Json f = ValidFile();
                    // ValidFile() already lets ChineseSimplified share Chinese, so the two now
                    // point at each other and neither has texts. A share has to name a column that
                    // holds an array.
                    f["Chinese"] = "ChineseSimplified";
                    return f;
                  },
                  "$.Chinese: shares the column of \"ChineseSimplified\", which is not a language "
                  "name with texts of its own"},
        FaultCase{"English texts that differ from the screen's own",
                  [] {
                    platform::Json f = ValidFile();
                    // Differs from "two" in case alone: the English check is exact.
                    f["English"][1] = "Two";
                    return f;
                  },
                  "$.English[1]: expected \"two\", the screen's own English text"}));

TEST(LanguageTableContent, AFileThatIsNotOneOfTheTablesStopsTheLoad) {
  // The process id keeps test processes that run side by side out of each other's directory.
  const std::filesystem::path overlay =
      std::filesystem::temp_directory_path() / ("barrage-lang-" + std::to_string(getpid()));
  std::filesystem::create_directories(overlay / "languages");
  // The stream is a temporary, destroyed at the end of the statement, so the file is written and
  // closed before the content load reads it.
  std::ofstream(overlay / "languages" / "Shop.json") << "{}";
  platform::World world;
  // The real content comes first and the overlay second, so Shop.json is the one thing added to a
  // content set that otherwise loads.
  platform::Content content({BARRAGE_SOURCE_CONTENT_DIR, overlay.string()});
  EXPECT_FALSE(content.Load(world));
  // The message lists the table names in a fixed order and is compared whole, so a new table
  // changes this text as well as Tables().
  EXPECT_EQ(content.Error(), (overlay / "languages" / "Shop.json").string() +
                                 ": $: not one of the game's language tables (StoreScr, "
                                 "GoldInadequateUI, noAds, GuideText, ResultUI, LeaderboardUI, "
                                 "WeaponUse, AmmoEmpty, PauseMenu, Settings, SaveNotice)");
  // The checks above are EXPECTs, which let the test go on after a failure, so the directory is
  // removed in that case too.
  std::filesystem::remove_all(overlay);
}

}  // namespace
}  // namespace barrage
