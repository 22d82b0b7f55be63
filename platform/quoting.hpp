#pragma once
// Text taken from files (names, paths, manifests, catalogue lines) in what the program writes
// for people to read. Such text may hold anything: bytes that steer a terminal (an escape
// sequence can recolour, retitle or clear it), line breaks that fake lines of output, or
// megabytes of one value. Shown text is therefore escaped the one way `yowlpad-cli list` does
// it, and a message quotes only the start of a long text.
#include <cstddef>
#include <string>
#include <string_view>

namespace yp {

// The most of one input a message quotes, in bytes.
inline constexpr std::size_t kQuotedBytes = 200;

// UTF-8 text as it is shown: every control character (C0, DEL and C1, whether as a raw byte or
// as UTF-8), every byte that is not part of well-formed UTF-8, and '%' itself, written as '%'
// and two upper-case hex digits per byte ("%1B" for ESC, "%0A" for a line feed, "%25" for '%',
// "%C2%9B" for the C1 CSI). Everything else stays as it is.
std::string escapedText(std::string_view utf8);

// escapedText of at most the first kQuotedBytes of `utf8` (cut at a character's start), then,
// when there was more, "... (N bytes)" giving the input's whole size.
std::string quotedText(std::string_view utf8);

// The length of the well-formed UTF-8 character starting `text` (1 to 4), or 0 when `text` does
// not start with one.
std::size_t utf8CharLength(std::string_view text);

} // namespace yp
