#pragma once
// Splitting the plain-text files of the game and of skins into lines. Both are written by
// hand on all sorts of systems, so CR LF, a lone CR and a lone LF all end a line.
#include <string>
#include <string_view>
#include <vector>

namespace yp {

// A last line without an ending counts; a final line end does not start another line; an
// empty text has no lines.
std::vector<std::string> splitLines(std::string_view text);

} // namespace yp
