/*
 * Checks newly entered sound names and internal paths against the game reader's rules. It throws
 * Refused with a message that quotes the text, names the first rule broken and then appends the
 * full rule text. The checks run in a fixed order, so text that breaks several rules reports only
 * the first one.
 */
#include "editor/names.hpp"

#include "platform/error.hpp"

#include <algorithm>
#include <optional>
#include <string>

namespace yp::names {

namespace {

// The first control character of `text`, if any.
std::optional<unsigned char> controlCharacter(std::string_view text) {
    for (const char c : text) {
        const auto b = static_cast<unsigned char>(c);
        // Bytes below 0x20 and DEL count as control characters; bytes from 0x80 up pass.
        if (b < 0x20 || b == 0x7F) return b;
    }
    return std::nullopt;
}

std::string hexByte(unsigned char b) {
    static const char* hex = "0123456789ABCDEF";
    // Two upper-case hex digits from the high and low nibble, e.g. byte 9 gives "0x09".
    return std::string("0x") + hex[b >> 4] + hex[b & 0xF];
}

std::string quoted(std::string_view text) {
    std::string out;
    out.reserve(text.size() + 2);
    out += '"';
    out += text;
    out += '"';
    return out;
}

} // namespace

void checkSoundName(std::string_view name) {
    const std::string what = "The name " + quoted(name);
    const std::string rule = kSoundNameRule;
    if (const auto c = controlCharacter(name)) throw Refused(what + " holds the control character " + hexByte(*c) + ". " + rule);
    if (name.find('\\') != std::string_view::npos)
        throw Refused(what + " holds \"\\\", which the game reads as a folder separator. " + rule);
    // The dots are counted first, so the find('.') below always lands on the only dot.
    const auto dots = std::count(name.begin(), name.end(), '.');
    if (dots == 0) throw Refused(what + " has no extension. " + rule);
    if (dots > 1)
        throw Refused(what + " holds more than one \".\": the game's reader ends a name three characters after its "
                      "first \".\". " + rule);
    // The characters after the dot, e.g. "drip.wav": 8 - 4 - 1 = 3.
    const std::size_t extension = name.size() - name.find('.') - 1;
    if (extension != 3)
        throw Refused(what + " has an extension of " + std::to_string(extension) + " characters, not 3. " + rule);
    if (name.find("RIFF") != std::string_view::npos)
        throw Refused(what + " holds \"RIFF\", which the game's reader takes for the start of a sound. " + rule);
}

void checkInternalPath(std::string_view path) {
    const std::string what = "The internal path " + quoted(path);
    const std::string rule = kInternalPathRule;
    if (const auto c = controlCharacter(path)) throw Refused(what + " holds the control character " + hexByte(*c) + ". " + rule);
    // Case-sensitive, so "Sound" is refused.
    if (!path.starts_with("sound")) throw Refused(what + " does not begin with \"sound\". " + rule);
    if (path.find('.') != std::string_view::npos)
        throw Refused(what + " holds \".\", which the game's reader takes for the start of a sound's extension. " + rule);
    if (path.find("RIFF") != std::string_view::npos)
        throw Refused(what + " holds \"RIFF\", which the game's reader takes for the start of a sound. " + rule);
}

} // namespace yp::names
