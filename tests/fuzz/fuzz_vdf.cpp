// Steam's key-value text on any bytes: it ends (no hang, no deep recursion), and whatever it
// accepts, written back fully quoted, reads back to the same pairs.
#include "game/vdf.hpp"

#include <cstdint>
#include <string>

namespace {

std::string quote(const std::string& s) {
    std::string out = "\"";
    for (char c : s) {
        switch (c) {
        case '"': out += "\\\""; break;
        case '\\': out += "\\\\"; break;
        case '\n': out += "\\n"; break;
        case '\t': out += "\\t"; break;
        default: out += c;
        }
    }
    return out + "\"";
}

void write(const yp::vdf::Node& block, std::string& out) {
    for (const auto& n : block.children) {
        out += quote(n.key);
        if (n.isBlock) {
            out += "\n{\n";
            write(n, out);
            out += "}\n";
        } else {
            out += "\t" + quote(n.value) + "\n";
        }
    }
}

bool same(const yp::vdf::Node& a, const yp::vdf::Node& b) {
    if (a.key != b.key || a.value != b.value || a.isBlock != b.isBlock || a.children.size() != b.children.size())
        return false;
    for (std::size_t i = 0; i < a.children.size(); ++i)
        if (!same(a.children[i], b.children[i])) return false;
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    const auto doc = yp::vdf::parse(text);
    if (!doc) return 0;
    std::string again;
    write(*doc, again);
    const auto reread = yp::vdf::parse(again);
    if (!reread || !same(*doc, *reread)) __builtin_trap();
    // Reading the places the way the search does must be safe on anything accepted.
    if (const auto* folders = yp::vdf::child(*doc, "libraryfolders"))
        for (const auto& entry : folders->children) (void)yp::vdf::valueOf(entry, "path");
    return 0;
}
