// Where a paragraph's lines may break, and where they do for a given width.
//
// Breaks fall after spaces, after a hyphen or dash inside a word, and between CJK characters
// (never before closing punctuation or small kana, never after opening punctuation). A word wider
// than the line breaks between its grapheme clusters. Thai has no dictionary here: a Thai phrase
// without spaces breaks between clusters when it must.
#pragma once

#include <string_view>
#include <vector>

namespace platform {

// [i] is true when a line may start at character i (so [0] is always false).
std::vector<bool> BreakOpportunities(std::u32string_view text);

bool IsBreakingSpace(char32_t c);

struct LineSpan {
  size_t start = 0, end = 0;  // characters [start, end); trailing spaces included
};

// Greedy lines no wider than `wrapWidth` (not counting spaces at their ends), each holding at least
// one cluster. `advances[i]` is the width character i adds; `clusterStart[i]` says whether a
// cluster begins at i. wrapWidth <= 0 gives one line.
std::vector<LineSpan> BreakLines(std::u32string_view text, const std::vector<float>& advances,
                                 const std::vector<bool>& clusterStart, float wrapWidth);

}  // namespace platform
