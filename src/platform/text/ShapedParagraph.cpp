/*
 * Cuts a paragraph into runs that HarfBuzz can shape in one call, and shapes them. Levels and
 * scripts are worked out for the whole text first, since both depend on neighbouring characters;
 * then FacePicker goes through the characters in order, each choice depending on the face before
 * it. A new run starts where level, face or script changes. The runs are shaped last, when their
 * ends are settled, with the full paragraph as context. Cluster values therefore index the
 * paragraph, not the run.
 */
#include "platform/text/ShapedParagraph.h"

#include <fribidi.h>
#include <hb.h>

#include <algorithm>
#include <cctype>
#include <optional>

namespace platform {
namespace {

bool IsNeutralScript(hb_script_t s) {
  return s == HB_SCRIPT_COMMON || s == HB_SCRIPT_INHERITED || s == HB_SCRIPT_UNKNOWN;
}

// Characters that never choose a face of their own: joiners, bidi controls, variation selectors.
bool IsDefaultIgnorable(char32_t c) {
  return c == 0x00AD || (c >= 0x200B && c <= 0x200F) || (c >= 0x202A && c <= 0x202E) ||
         (c >= 0x2060 && c <= 0x206F) || (c >= 0xFE00 && c <= 0xFE0F) || c == 0xFEFF;
}

WritingSystem SystemOf(hb_script_t s) {
  switch (s) {
    case HB_SCRIPT_ARABIC:
      return WritingSystem::Arabic;
    case HB_SCRIPT_HEBREW:
      return WritingSystem::Hebrew;
    case HB_SCRIPT_THAI:
      return WritingSystem::Thai;
    case HB_SCRIPT_HAN:
    case HB_SCRIPT_BOPOMOFO:
      return WritingSystem::Han;
    case HB_SCRIPT_HIRAGANA:
    case HB_SCRIPT_KATAKANA:
      return WritingSystem::Kana;
    case HB_SCRIPT_HANGUL:
      return WritingSystem::Hangul;
    default:
      return WritingSystem::Alphabetic;
  }
}

std::string Lower(std::string s) {
  // std::tolower needs a value in unsigned char range; a negative char would be undefined
  // behaviour.
  std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return std::tolower(c); });
  return s;
}

// The CJK forms a language tag asks for, if it names a CJK language.
std::optional<FaceRole> CjkForLanguage(const std::string& tag) {
  const std::string t = Lower(tag);
  // "zh-Hant-HK" gives "zh"; with no separator, find_first_of returns npos and substr keeps the
  // whole tag.
  const auto primary = t.substr(0, t.find_first_of("-_"));
  if (primary == "ja") return FaceRole::Japanese;
  if (primary == "ko") return FaceRole::Korean;
  if (primary != "zh") return std::nullopt;
  // Plain "zh" and "zh-CN" match none of these and get the simplified forms.
  const bool traditional =
      t.find("hant") != std::string::npos || t.find("-tw") != std::string::npos ||
      t.find("-hk") != std::string::npos || t.find("-mo") != std::string::npos ||
      t.find("_tw") != std::string::npos || t.find("_hk") != std::string::npos;
  return traditional ? FaceRole::ChineseTraditional : FaceRole::ChineseSimplified;
}

// Without a CJK language: kana means Japanese, hangul Korean, Han alone simplified Chinese.
FaceRole GuessCjk(std::u32string_view text, const std::vector<hb_script_t>& scripts) {
  bool hangul = false;
  // Kana settles it at once, even after hangul; hangul has to wait for the end of the text because
  // kana may still follow.
  for (size_t i = 0; i < text.size(); ++i) {
    if (scripts[i] == HB_SCRIPT_HIRAGANA || scripts[i] == HB_SCRIPT_KATAKANA)
      return FaceRole::Japanese;
    hangul = hangul || scripts[i] == HB_SCRIPT_HANGUL;
  }
  return hangul ? FaceRole::Korean : FaceRole::ChineseSimplified;
}

const char* UsualLanguage(hb_script_t script, FaceRole cjk) {
  switch (script) {
    case HB_SCRIPT_ARABIC:
      return "ar";
    case HB_SCRIPT_HEBREW:
      return "he";
    case HB_SCRIPT_THAI:
      return "th";
    case HB_SCRIPT_CYRILLIC:
      return "ru";
    case HB_SCRIPT_GREEK:
      return "el";
    case HB_SCRIPT_HIRAGANA:
    case HB_SCRIPT_KATAKANA:
      return "ja";
    case HB_SCRIPT_HANGUL:
      return "ko";
    case HB_SCRIPT_HAN:
      // Han characters are shared between languages, so the language follows the forms chosen for
      // the paragraph.
      switch (cjk) {
        case FaceRole::ChineseTraditional:
          return "zh-Hant";
        case FaceRole::Japanese:
          return "ja";
        case FaceRole::Korean:
          return "ko";
        default:
          return "zh-Hans";
      }
    default:
      return "en";
  }
}

std::vector<int> BidiLevels(std::u32string_view text, TextDirection direction, int& baseLevel) {
  const auto n = static_cast<FriBidiStrIndex>(text.size());
  std::vector<FriBidiChar> chars(text.begin(), text.end());
  std::vector<FriBidiCharType> types(text.size());
  std::vector<FriBidiBracketType> brackets(text.size());
  std::vector<FriBidiLevel> levels(text.size());
  fribidi_get_bidi_types(chars.data(), n, types.data());
  fribidi_get_bracket_types(chars.data(), n, types.data(), brackets.data());
  // FRIBIDI_PAR_ON lets FriBidi decide from the text; it writes the direction it found back into
  // base, which is why baseLevel is read after the call.
  FriBidiParType base = direction == TextDirection::LeftToRight   ? FRIBIDI_PAR_LTR
                        : direction == TextDirection::RightToLeft ? FRIBIDI_PAR_RTL
                                                                  : FRIBIDI_PAR_ON;
  // The call returns 0 on failure, and then every character gets the base level. Empty text skips
  // it, so a forced right-to-left paragraph still has baseLevel 1.
  const bool ok = n == 0 || fribidi_get_par_embedding_levels_ex(types.data(), brackets.data(), n,
                                                                &base, levels.data()) != 0;
  baseLevel = FRIBIDI_DIR_TO_LEVEL(base);
  if (!ok) return std::vector<int>(text.size(), baseLevel);
  return std::vector<int>(levels.begin(), levels.end());
}

// Scripts with Common and Inherited characters taking the script before them (or, at the start,
// the first one after them), so punctuation and marks stay in their word's run.
std::vector<hb_script_t> ResolvedScripts(std::u32string_view text, std::vector<bool>& neutral) {
  hb_unicode_funcs_t* unicode = hb_unicode_funcs_get_default();
  // Text with no script of its own, such as "123", stays Latin.
  std::vector<hb_script_t> scripts(text.size(), HB_SCRIPT_LATIN);
  neutral.assign(text.size(), false);
  std::optional<hb_script_t> last;
  const size_t pendingFrom = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    const hb_script_t s = hb_unicode_script(unicode, text[i]);
    neutral[i] = IsNeutralScript(s);
    if (neutral[i]) {
      if (last) scripts[i] = *last;
      continue;
    }
    // The first real script also fills the neutral characters before it: an opening bracket ahead
    // of a Hebrew word becomes Hebrew.
    if (!last)
      std::fill(scripts.begin() + static_cast<long>(pendingFrom),
                scripts.begin() + static_cast<long>(i), s);
    last = s;
    scripts[i] = s;
  }
  return scripts;
}

class FacePicker {
 public:
  FacePicker(const ShapeRequest& request, FaceRole cjk) : request_(request), cjk_(cjk) {}

  const FontFace* Pick(char32_t c, hb_script_t script, bool neutral, const FontFace* previous) {
    // Staying on the previous face keeps runs long: a joiner or variation selector does not split
    // one by face, and neither does a space if the face has it.
    if (previous && (IsDefaultIgnorable(c) || (neutral && previous->Covers(c)))) return previous;
    const auto& chain = ChainFor(SystemOf(script));
    for (const FontFace* f : chain) {
      if (f->Covers(c)) return f;
    }
    // No face in the chain has the character, so it will normally shape to glyph 0. front() needs
    // a chain with at least one face.
    return previous ? previous : chain.front();
  }

 private:
  const std::vector<const FontFace*>& ChainFor(WritingSystem system) {
    // Built on first use and kept, which works because the primary face and cjk_ stay fixed for
    // the picker's life.
    auto& chain = chains_[static_cast<size_t>(system)];
    if (chain.empty()) chain = request_.fonts.Chain(system, request_.primary, cjk_);
    return chain;
  }

  // A reference, so the request has to outlive the picker.
  const ShapeRequest& request_;
  FaceRole cjk_;
  std::vector<const FontFace*> chains_[kWritingSystemCount];
};

void Shape(std::u32string_view text, TextRun& run, hb_script_t script, const char* language,
           float sizePx) {
  hb_buffer_t* buffer = hb_buffer_create();
  static_assert(sizeof(char32_t) == sizeof(uint32_t));
  // The run is passed as a slice of the full text so HarfBuzz sees the letters on both sides,
  // which Arabic joining needs when a run ends inside a word.
  hb_buffer_add_utf32(buffer, reinterpret_cast<const uint32_t*>(text.data()),
                      static_cast<int>(text.size()), static_cast<unsigned>(run.start),
                      static_cast<int>(run.end - run.start));
  hb_buffer_set_direction(buffer, run.Rtl() ? HB_DIRECTION_RTL : HB_DIRECTION_LTR);
  hb_buffer_set_script(buffer, script);
  hb_buffer_set_language(buffer, hb_language_from_string(language, -1));
  hb_buffer_set_flags(
      buffer, static_cast<hb_buffer_flags_t>((run.start == 0 ? HB_BUFFER_FLAG_BOT : 0) |
                                             (run.end == text.size() ? HB_BUFFER_FLAG_EOT : 0)));
  hb_shape(run.face->ShapingFont(), buffer, nullptr, 0);

  unsigned count = 0;
  const hb_glyph_info_t* infos = hb_buffer_get_glyph_infos(buffer, &count);
  const hb_glyph_position_t* positions = hb_buffer_get_glyph_positions(buffer, &count);
  // Takes positions as font units: an advance of 1024 at 2048 units per em and 16 px is 8 pixels.
  const float scale = sizePx / static_cast<float>(run.face->UnitsPerEm());
  run.glyphs.resize(count);
  for (unsigned i = 0; i < count; ++i) {
    // After hb_shape, codepoint holds a glyph index, no longer a character.
    run.glyphs[i] = {infos[i].codepoint, infos[i].cluster,
                     static_cast<float>(positions[i].x_advance) * scale,
                     static_cast<float>(positions[i].x_offset) * scale,
                     static_cast<float>(positions[i].y_offset) * scale};
  }
  // infos and positions point into the buffer, so it is destroyed after the copy.
  hb_buffer_destroy(buffer);
}

}  // namespace

ShapedParagraph ShapeParagraph(std::u32string_view text, const ShapeRequest& request) {
  ShapedParagraph paragraph;
  const std::vector<int> levels = BidiLevels(text, request.direction, paragraph.baseLevel);
  std::vector<bool> neutral;
  const std::vector<hb_script_t> scripts = ResolvedScripts(text, neutral);
  const FaceRole cjk = CjkForLanguage(request.language).value_or(GuessCjk(text, scripts));
  FacePicker picker(request, cjk);

  // Parallel to paragraph.runs: one entry is pushed with each run.
  std::vector<hb_script_t> runScripts;
  const FontFace* previous = nullptr;
  for (size_t i = 0; i < text.size(); ++i) {
    const FontFace* face = picker.Pick(text[i], scripts[i], neutral[i], previous);
    previous = face;
    auto& runs = paragraph.runs;
    // With one face per script, "ab " followed by two Hebrew letters gives runs [0, 3) and [3, 5)
    // in a left-to-right paragraph: the space has taken Latin from the b.
    if (runs.empty() || runs.back().level != levels[i] || runs.back().face != face ||
        runScripts.back() != scripts[i]) {
      runs.push_back({i, i + 1, levels[i], face, {}});
      runScripts.push_back(scripts[i]);
    } else {
      runs.back().end = i + 1;
    }
  }
  for (size_t r = 0; r < paragraph.runs.size(); ++r) {
    const char* language =
        request.language.empty() ? UsualLanguage(runScripts[r], cjk) : request.language.c_str();
    Shape(text, paragraph.runs[r], runScripts[r], language, request.sizePx);
  }
  return paragraph;
}

}  // namespace platform
