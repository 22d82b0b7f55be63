#pragma once
// Steam's key-value text files (libraryfolders.vdf, appmanifest_*.acf): quoted or bare keys,
// each followed by a value or by a braced block of further pairs. Window-free.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace yp::vdf {

struct Node {
    std::string key;
    std::string value;           // for a plain value
    std::vector<Node> children;  // for a block
    bool isBlock = false;
};

// The file's top-level pairs as the children of a nameless block. Damaged text (an
// unterminated string or block, a key without a value, a stray '}', nesting past any sensible
// depth) gives nothing: a half-read file could point the program at the wrong folder.
std::optional<Node> parse(std::string_view text);

// The first child whose key matches `key` without regard to case (Steam writes both
// "LibraryFolders" and "libraryfolders"); nothing for a plain value or no such child.
const Node* child(const Node& block, std::string_view key);
// The plain value of that child; nothing when it is missing or a block.
std::optional<std::string> valueOf(const Node& block, std::string_view key);

} // namespace yp::vdf
