#pragma once
// What the two programs' --help says beyond their options: the environment and files they use,
// in one place for both, and the whole help of the windowed program. Laid out as GNU programs
// lay out their help (a heading line ending in ':', entries with their text in a column), which
// is also what help2man reads to make the manual pages at build time: what --help prints and
// what `man` shows cannot drift apart.
#include <string>

namespace yp::helptext {

// The column where an entry's text begins, and the width lines are wrapped to.
inline constexpr std::size_t kTextColumn = 30;
inline constexpr std::size_t kWidth = 79;

// `text` wrapped to kWidth, the first line indented by `firstIndent` spaces and the others by
// `indent`. No line break at the end.
std::string wrap(const std::string& text, std::size_t indent, std::size_t firstIndent);

// The tag indented by `indent` spaces and its text at kTextColumn, wrapped there; a tag too
// long for the column has its text on the next line. Ends with a line break.
std::string entry(const std::string& tag, const std::string& text, std::size_t indent = 2);

// "Environment:" and "Files:", each with its entries, for both programs.
std::string environment();
std::string files();

// The whole of `yowlpad --help`.
std::string windowsProgramHelp();

} // namespace yp::helptext
