/*
 * Marks where a line may start, then fills lines greedily from those marks. BreakLines adds up
 * advances until a character that is not a space goes past the width, goes back to the latest mark
 * and starts the next line there. Without a mark it cuts at a cluster edge. The spans it returns
 * join up and cover the whole text, so a caller can map them straight back to characters.
 */
#include "platform/text/LineBreaker.h"

#include <algorithm>

namespace platform {
namespace {

bool IsCjkBreakable(char32_t c) {
  return (c >= 0x2E80 && c <= 0x2FFF) ||  // radicals
         (c >= 0x3040 && c <= 0x30FF) ||  // kana
         (c >= 0x3100 && c <= 0x31FF) ||  // bopomofo, kana extensions
         (c >= 0x3400 && c <= 0x4DBF) ||  // Han extension A
         (c >= 0x4E00 && c <= 0x9FFF) ||  // Han
         (c >= 0xAC00 && c <= 0xD7AF) ||  // Hangul syllables
         (c >= 0xF900 && c <= 0xFAFF) ||  // compatibility ideographs
         (c >= 0x20000 && c <= 0x3FFFF);  // Han supplementary planes
}

// Characters a line must not start with.
bool IsCloser(char32_t c) {
  static constexpr std::u32string_view kClosers =
      U".,!?:;)]}%\u00BB\u2019\u201D\u2026\u3001\u3002\u3009\u300B\u300D\u300F\u3011\u3015\u301F"
      U"\u30FC\u3041\u3043\u3045\u3047\u3049\u3063\u3083\u3085\u3087\u308E\u30A1\u30A3\u30A5"
      U"\u30A7\u30A9\u30C3\u30E3\u30E5\u30E7\u30EE\u30F5\u30F6\u30FB\uFF01\uFF09\uFF0C\uFF0E"
      U"\uFF1A\uFF1B\uFF1F\uFF3D\uFF5D";
  return kClosers.find(c) != std::u32string_view::npos;
}

// Characters a line must not end with.
bool IsOpener(char32_t c) {
  static constexpr std::u32string_view kOpeners =
      U"([{\u00AB\u2018\u201C\u3008\u300A\u300C\u300E\u3010\u3014\u301D\uFF08\uFF3B\uFF5B";
  return kOpeners.find(c) != std::u32string_view::npos;
}

bool IsDash(char32_t c) {
  return c == U'-' || c == 0x2010 || c == 0x2013 || c == 0x2014;
}

}  // namespace

bool IsBreakingSpace(char32_t c) {
  return c == U' ' || c == U'\t' || c == 0x3000 || c == 0x200B;
}

std::vector<bool> BreakOpportunities(std::u32string_view text) {
  std::vector<bool> may(text.size(), false);
  for (size_t i = 1; i < text.size(); ++i) {
    const char32_t before = text[i - 1];
    const char32_t at = text[i];
    if (IsBreakingSpace(at) || IsCloser(at) || IsOpener(before)) continue;
    if (IsBreakingSpace(before)) {
      may[i] = true;
    } else if (IsDash(before)) {
      // "well-known" may break before the k, but the minus in " -5" or at the start of the text
      // stays with its number, and a row of dashes can break only after its last one.
      may[i] = i >= 2 && !IsBreakingSpace(text[i - 2]) && !IsDash(at);
    } else {
      may[i] = IsCjkBreakable(before) || IsCjkBreakable(at);
    }
  }
  return may;
}

std::vector<LineSpan> BreakLines(std::u32string_view text, const std::vector<float>& advances,
                                 const std::vector<bool>& clusterStart, float wrapWidth) {
  const size_t n = text.size();
  // Empty text still gives one span, so an empty paragraph keeps its line.
  if (wrapWidth <= 0 || n == 0) return {{0, n}};
  const std::vector<bool> may = BreakOpportunities(text);
  std::vector<LineSpan> lines;
  size_t start = 0;
  while (start < n) {
    size_t end = n;
    size_t lastChance = 0;  // latest opportunity after start; 0 while there is none
    float width = 0;
    for (size_t i = start; i < n; ++i) {
      if (i > start && may[i]) lastChance = i;
      width += advances[i];
      // Spaces may hang past the edge, but their width still counts for what follows. With
      // advances of 10 and a width of 25, "ab cd" passes the space at 30, overflows at c and
      // breaks before it.
      if (IsBreakingSpace(text[i]) || width <= wrapWidth || i == start) continue;
      if (lastChance > start) {
        end = lastChance;
      } else {
        // No opportunity: break before the cluster that overflows, or after it if it is the first.
        end = i;
        while (end > start && !clusterStart[end]) --end;
        // The first cluster alone is too wide; taking it whole keeps end above start, so the outer
        // loop moves on.
        if (end == start) {
          end = i + 1;
          while (end < n && !clusterStart[end]) ++end;
        }
      }
      break;
    }
    lines.push_back({start, end});
    start = end;
  }
  return lines;
}

}  // namespace platform
