#include "editor/names.hpp"

#include <algorithm>

namespace yp::names {

namespace {

// The first control character of `text`, if any.
std::optional<unsigned char> controlCharacter(std::string_view text) {
    for (const char c : text) {
        const auto b = static_cast<unsigned char>(c);
        if (b < 0x20 || b == 0x7F) return b;
    }
    return std::nullopt;
}

std::string hexByte(unsigned char b) {
    static const char* hex = "0123456789ABCDEF";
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

std::optional<std::string> soundNameProblem(std::string_view name) {
    const std::string what = "The name " + quoted(name);
    const std::string rule = kSoundNameRule;
    if (const auto c = controlCharacter(name)) return what + " holds the control character " + hexByte(*c) + ". " + rule;
    if (name.find('\\') != std::string_view::npos)
        return what + " holds \"\\\", which the game reads as a folder separator. " + rule;
    const auto dots = std::count(name.begin(), name.end(), '.');
    if (dots == 0) return what + " has no extension. " + rule;
    if (dots > 1)
        return what + " holds more than one \".\": the game's reader ends a name three characters after its "
                      "first \".\". " + rule;
    const std::size_t extension = name.size() - name.find('.') - 1;
    if (extension != 3)
        return what + " has an extension of " + std::to_string(extension) + " characters, not 3. " + rule;
    if (name.find("RIFF") != std::string_view::npos)
        return what + " holds \"RIFF\", which the game's reader takes for the start of a sound. " + rule;
    return std::nullopt;
}

std::optional<std::string> internalPathProblem(std::string_view path) {
    const std::string what = "The internal path " + quoted(path);
    const std::string rule = kInternalPathRule;
    if (const auto c = controlCharacter(path)) return what + " holds the control character " + hexByte(*c) + ". " + rule;
    if (!path.starts_with("sound")) return what + " does not begin with \"sound\". " + rule;
    if (path.find('.') != std::string_view::npos)
        return what + " holds \".\", which the game's reader takes for the start of a sound's extension. " + rule;
    if (path.find("RIFF") != std::string_view::npos)
        return what + " holds \"RIFF\", which the game's reader takes for the start of a sound. " + rule;
    return std::nullopt;
}

} // namespace yp::names
