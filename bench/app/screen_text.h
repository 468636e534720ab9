// The source the screen benchmarks edit and the text they paste: the same
// for the in-process benchmark and for the side-by-side script in tmux.
#pragma once

#include <string>

namespace qide::bench {

inline constexpr int kScreenSourceLines = 2000;
inline constexpr int kPasteLines = 2900;

// A QPL source of kScreenSourceLines lines of the usual shape: procedures
// with declarations, loops, conditions, strings, numbers and comments,
// indented by two spaces a level. Each line ends in LF.
std::string ScreenSource();

// kPasteLines lines of code, about 200 KB, without indentation (whether
// pasted lines are indented again is not what is measured), LF-ended.
std::string PasteText();

}  // namespace qide::bench
