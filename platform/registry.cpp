/*
 * Reads, edits and writes a line-based registry store text. parse splits the text into header
 * lines and one Section per "[key]" line, keeping each line's raw text in an Item and decoding
 * only string values. createKey and setString add or replace whole Items, and serialize joins
 * header and items with "\n", so lines the code never touched come out as they were read. escape
 * and unquote convert between UTF-8 strings and the file's backslash escapes. FileRegistry loads
 * and parses the whole file on every call and saves every change back through an atomic write.
 */
#include "platform/registry.hpp"

#include "platform/ascii.hpp"
#include "platform/error.hpp"
#include "platform/files.hpp"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <system_error>

namespace yp {

namespace {

// parse checks only that the first line starts with this text, so any further text on that line is
// kept as it is.
constexpr std::string_view kMagic = "WINE REGISTRY Version 2";


// "\Software\Zentrova\" and "Software\Zentrova" name the same key.
std::string_view trimKey(std::string_view key) {
    while (!key.empty() && key.front() == '\\') key.remove_prefix(1);
    while (!key.empty() && key.back() == '\\') key.remove_suffix(1);
    return key;
}

// Accepts both cases because unquote reads "\x" digits from files written elsewhere; escape itself
// writes lowercase.
bool isHex(char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}
// Only called after isHex, so anything that is not a decimal digit is a letter a to f in either
// case: 'C' lowers to 'c' and gives 12.
int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    return lowerAscii(c) - 'a' + 10;
}

// Picks the byte count by range. For example U+00E9 gives 0xC3 (0xC0|3) then 0xA9 (0x80|0x29). The
// callers here pass at most 0x10FFFF (a joined surrogate pair), so four bytes always suffice.
void appendUtf8(std::string& out, char32_t cp) {
    if (cp < 0x80) {
        out += char(cp);
    } else if (cp < 0x800) {
        out += char(0xC0 | (cp >> 6));
        out += char(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += char(0xE0 | (cp >> 12));
        out += char(0x80 | ((cp >> 6) & 0x3F));
        out += char(0x80 | (cp & 0x3F));
    } else {
        out += char(0xF0 | (cp >> 18));
        out += char(0x80 | ((cp >> 12) & 0x3F));
        out += char(0x80 | ((cp >> 6) & 0x3F));
        out += char(0x80 | (cp & 0x3F));
    }
}

// Decodes one UTF-8 sequence at s[i]; a byte that starts no valid sequence stands for itself
// (as Latin-1), so nothing is ever lost on the way to the file.
char32_t nextCodePoint(std::string_view s, std::size_t& i) {
    const auto b = static_cast<unsigned char>(s[i]);
    // The lead byte sets the expected length. Bytes 0x80 to 0xC1 (continuation bytes and the two
    // overlong leads) get length 1.
    int len = b >= 0xF0 && b < 0xF5 ? 4 : b >= 0xE0 ? 3 : b >= 0xC2 && b < 0xE0 ? 2 : 1;
    // ASCII, a lone non-lead byte, or a sequence that would run past the end is returned as its
    // own byte value, consuming one byte.
    if (b < 0x80 || len == 1 || i + len > s.size()) { ++i; return b; }
    // Keeps the payload bits of the lead byte: mask 0x1F for two bytes, 0x0F for three, 0x07 for
    // four.
    char32_t cp = b & (0x3F >> (len - 1));
    for (int k = 1; k < len; ++k) {
        const auto c = static_cast<unsigned char>(s[i + k]);
        // A byte that is not of the form 10xxxxxx abandons the sequence. Only the lead byte is
        // consumed, so the next byte is decoded afresh.
        if ((c & 0xC0) != 0x80) { ++i; return b; }
        cp = (cp << 6) | (c & 0x3F);
    }
    i += len;
    return cp;
}

std::string keyLine(std::string_view name, std::time_t now) {
    // The number after the key is the time of the last change in seconds; "#time=" repeats
    // it in 100 ns units since 1601, as the store's own writer does.
    const unsigned long long filetime = (static_cast<unsigned long long>(now) + 11644473600ULL) * 10000000ULL;
    char stamp[64];
    std::snprintf(stamp, sizeof stamp, "] %lld\n#time=%llx", static_cast<long long>(now), filetime);
    // The result holds two file lines, "[name] seconds" and "#time=...", in one Item. serialize
    // writes it as it is, and a later parse reads it back as a key line plus a '#' line.
    std::string line = "[";
    line += regtext::escape(name);
    line += stamp;
    return line;
}

std::string valueLine(const RegValue& v) {
    // Builds "name"="data", or @="data" for the default value. Both sides are escaped, so a quote
    // inside becomes \".
    std::string line(1, v.name.empty() ? '@' : '"');
    if (!v.name.empty()) {
        line += regtext::escape(v.name);
        line += '"';
    }
    line += '=';
    line += '"';
    line += regtext::escape(v.data);
    line += '"';
    return line;
}

// Every CR before a line's end is line-end noise: stripping only one would let each write of
// the store eat one more CR from such a line.
std::string_view stripCr(std::string_view line) {
    while (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    return line;
}

} // namespace

namespace regtext {

// Writes backslash, quote, LF, CR and tab as letter escapes and printable ASCII as it is.
// Everything else becomes "\x" and exactly four hex digits, so é followed by '1' gives "\x00e91"
// and unquote, which reads at most four digits, still stops in the right place.
std::string escape(std::string_view s) {
    std::string out;
    out.reserve(s.size() + 8);
    auto unit = [&](unsigned u) {
        char buf[8];
        // The 8-byte buffer fits "\x", four digits and the terminator.
        std::snprintf(buf, sizeof buf, "\\x%04x", u);
        out += buf;
    };
    for (std::size_t i = 0; i < s.size();) {
        const char32_t cp = nextCodePoint(s, i);
        switch (cp) {
        case '\\': out += "\\\\"; break;
        case '"': out += "\\\""; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\t': out += "\\t"; break;
        default:
            if (cp >= 0x20 && cp < 0x7F) {
                out += char(cp);
            } else if (cp < 0x10000) {
                unit(unsigned(cp));
            } else {
                // Characters beyond the basic plane travel as a UTF-16 surrogate pair.
                const char32_t v = cp - 0x10000;
                unit(0xD800 + unsigned(v >> 10));
                unit(0xDC00 + unsigned(v & 0x3FF));
            }
        }
    }
    return out;
}

// pendingHigh holds a high surrogate waiting for its low half. flushHigh turns one left unmatched
// into U+FFFD before anything else is appended, so a lone high half never reaches the output.
std::optional<std::string> unquote(std::string_view text, std::size_t& pos) {
    if (pos >= text.size() || text[pos] != '"') return std::nullopt;
    std::string out;
    char32_t pendingHigh = 0;
    auto flushHigh = [&] {
        if (pendingHigh) appendUtf8(out, 0xFFFD);
        pendingHigh = 0;
    };
    for (std::size_t i = pos + 1; i < text.size();) {
        const char c = text[i];
        if (c == '"') {
            flushHigh();
            pos = i + 1;
            return out;
        }
        // Bytes other than backslash and quote are copied as they are, so raw UTF-8 in the file
        // passes through undecoded.
        if (c != '\\') {
            flushHigh();
            out += c;
            ++i;
            continue;
        }
        // A backslash as the very last character leaves the string unterminated.
        if (i + 1 >= text.size()) return std::nullopt;
        const char e = text[i + 1];
        i += 2;
        if (e == 'x') {
            char32_t u = 0;
            int digits = 0;
            // Reads one to four hex digits, so "\x41" gives 'A' and "\x00e9" gives é.
            while (digits < 4 && i < text.size() && isHex(text[i])) {
                u = (u << 4) | char32_t(hexValue(text[i]));
                ++i;
                ++digits;
            }
            // "\x" with no digits after it stands for a plain 'x'.
            if (digits == 0) { flushHigh(); out += 'x'; continue; }
            // A second high half in a row replaces the first, which flushHigh has already turned
            // into U+FFFD.
            if (u >= 0xD800 && u < 0xDC00) { flushHigh(); pendingHigh = u; continue; }
            if (u >= 0xDC00 && u < 0xE000 && pendingHigh) {
                // Joins the halves: 0xD83D and 0xDE00 give 0x10000 + (0x3D << 10) + 0x200 =
                // 0x1F600.
                appendUtf8(out, 0x10000 + ((pendingHigh - 0xD800) << 10) + (u - 0xDC00));
                pendingHigh = 0;
                continue;
            }
            flushHigh();
            appendUtf8(out, u);
            continue;
        }
        flushHigh();
        if (e >= '0' && e <= '7') {
            unsigned v = unsigned(e - '0');
            // Reads up to three octal digits in all: "\101" is 65 ('A'). The largest, "\777", is
            // 511 and is written as two UTF-8 bytes.
            for (int k = 0; k < 2 && i < text.size() && text[i] >= '0' && text[i] <= '7'; ++k, ++i)
                v = v * 8 + unsigned(text[i] - '0');
            appendUtf8(out, v);
            continue;
        }
        switch (e) {
        case 'n': out += '\n'; break;
        case 'r': out += '\r'; break;
        case 't': out += '\t'; break;
        case 'a': out += '\a'; break;
        case 'b': out += '\b'; break;
        case 'e': out += '\x1b'; break;
        case 'f': out += '\f'; break;
        case 'v': out += '\v'; break;
        default: out += e; break; // \\ and \" and anything else stand for the character itself
        }
    }
    // Reached when the text ends before the closing quote.
    return std::nullopt;
}

} // namespace regtext

RegistryStore::RegistryStore()
    : header_{std::string(kMagic), ";; All keys relative to \\\\Machine", "", "#arch=win32"} {}

std::optional<RegistryDamage> RegistryStore::parse(std::string_view text, RegistryStore& out) {
    // Builds into a local store, so `out` is replaced only on success and keeps its old contents
    // when damage is returned.
    RegistryStore store;
    // The header starts empty so it holds exactly the lines of the file.
    store.header_.clear();
    std::vector<std::string_view> lines;
    for (std::size_t start = 0; start < text.size();) {
        const std::size_t end = text.find('\n', start);
        // Splits on LF only. A text ending in LF gives no extra empty line, so serialize, which
        // adds LF after every line, reproduces it.
        lines.push_back(stripCr(text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start)));
        start = end == std::string_view::npos ? text.size() : end + 1;
    }
    bool blank = true;
    for (auto l : lines)
        if (l.find_first_not_of(" \t") != std::string_view::npos) blank = false;
    // Text of nothing but empty, space and tab lines counts as a never-written store, the same as
    // a missing file.
    if (blank) {
        out = RegistryStore();
        return std::nullopt;
    }
    if (lines[0].substr(0, kMagic.size()) != kMagic)
        return RegistryDamage{1, "not a registry store (no \"WINE REGISTRY Version 2\" header)"};

    // Turns a 0-based line index into the 1-based line number of RegistryDamage.
    auto damage = [](std::size_t index, std::string reason) {
        return RegistryDamage{int(index + 1), std::move(reason)};
    };
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const std::string_view line = lines[i];
        const char first = line.empty() ? '\0' : line.front();
        // The header line, empty lines, ';' and '#' lines, and lines of only spaces or tabs are
        // kept as they are. They join the header before the first key and become plain Items of
        // the current key after it.
        if (i == 0 || first == '\0' || first == ';' || first == '#' || first == ' ' || first == '\t') {
            if (first == ' ' || first == '\t') {
                if (line.find_first_not_of(" \t") != std::string_view::npos)
                    return damage(i, "unexpected indented line");
            }
            if (store.sections_.empty())
                store.header_.emplace_back(line);
            else
                store.sections_.back().items.push_back({std::string(line), std::nullopt});
            continue;
        }
        if (first == '[') {
            // The name is escaped like a string: "\\" between names, "\x" for the rest.
            std::size_t j = 1;
            while (j < line.size() && line[j] != ']') j += (line[j] == '\\' && j + 1 < line.size()) ? 2 : 1;
            if (j >= line.size()) return damage(i, "key name without a closing ']'");
            // Quotes the name so unquote can decode it. qpos must land exactly at the end, which
            // rejects a bare '"' inside the name because it would close the string early.
            const std::string quoted = "\"" + std::string(line.substr(1, j - 1)) + "\"";
            std::size_t qpos = 0;
            auto name = regtext::unquote(quoted, qpos);
            if (!name || qpos != quoted.size()) return damage(i, "malformed key name");
            // The section name is decoded and trimmed. The key Item keeps the whole line,
            // including anything after ']', such as the seconds count.
            store.sections_.push_back({std::string(trimKey(*name)), {{std::string(line), std::nullopt}}});
            continue;
        }
        if (first == '"' || first == '@') {
            if (store.sections_.empty()) return damage(i, "value outside any key");
            RegValue v;
            std::size_t pos = 0;
            if (first == '"') {
                auto name = regtext::unquote(line, pos);
                if (!name) return damage(i, "unterminated value name");
                v.name = std::move(*name);
            } else {
                // '@' is the default value, and its name stays empty.
                pos = 1;
            }
            if (pos >= line.size() || line[pos] != '=') return damage(i, "value without '='");
            ++pos;
            std::string raw(line);
            if (pos < line.size() && line[pos] == '"') {
                auto data = regtext::unquote(line, pos);
                if (!data) return damage(i, "unterminated string value");
                // After a string value, only spaces and tabs may follow on the line.
                if (line.find_first_not_of(" \t", pos) != std::string_view::npos)
                    return damage(i, "text after a string value");
                v.type = RegValue::Type::String;
                v.data = std::move(*data);
            } else {
                const std::string_view rest = line.substr(pos);
                const bool known = rest.starts_with("dword:") || rest.starts_with("hex:") ||
                                   rest.starts_with("hex(") || rest.starts_with("str(");
                // Any other form after '=' is damage. The four known prefixes are kept as Other,
                // with their text undecoded.
                if (!known) return damage(i, "unknown value type");
                v.type = RegValue::Type::Other;
                v.data = std::string(rest);
                // Binary data runs on over lines that end with '\'.
                while (!raw.empty() && raw.back() == '\\') {
                    if (++i >= lines.size()) return damage(i - 1, "binary value cut short");
                    raw += "\n";
                    raw += lines[i];
                    v.data += "\n";
                    v.data += lines[i];
                }
            }
            store.sections_.back().items.push_back({std::move(raw), std::move(v)});
            continue;
        }
        // Any other first character, such as a letter, is damage.
        return damage(i, "line is neither a key nor a value");
    }
    out = std::move(store);
    return std::nullopt;
}

// Output of this function parses back into the same header and sections.
std::string RegistryStore::serialize() const {
    std::string out;
    for (const auto& h : header_) out += h + "\n";
    for (const auto& s : sections_)
        for (const auto& item : s.items) out += item.raw + "\n";
    return out;
}

// Returns the first section whose name matches without regard to case. Later sections with the
// same name are never found.
RegistryStore::Section* RegistryStore::find(std::string_view key) {
    key = trimKey(key);
    for (auto& s : sections_)
        if (equalsIgnoringCase(s.name, key)) return &s;
    return nullptr;
}

const RegistryStore::Section* RegistryStore::find(std::string_view key) const {
    // The non-const find changes nothing, so calling it through const_cast is only a way to share
    // one lookup.
    return const_cast<RegistryStore*>(this)->find(key);
}

bool RegistryStore::hasKey(std::string_view key) const {
    key = trimKey(key);
    // The empty path, the root, always exists.
    if (key.empty()) return true;
    for (const auto& s : sections_) {
        if (equalsIgnoringCase(s.name, key)) return true;
        // Counts as a prefix only at a '\' boundary: "Software" exists through "Software\X", but
        // "Soft" does not.
        if (s.name.size() > key.size() && s.name[key.size()] == '\\' &&
            equalsIgnoringCase(std::string_view(s.name).substr(0, key.size()), key))
            return true;
    }
    return false;
}

void RegistryStore::createKey(std::string_view key, std::time_t now) {
    key = trimKey(key);
    // Adds only the key's own section. Parents are not given sections, because hasKey already
    // finds them through this sub-key.
    if (find(key) || key.empty()) return;
    // Keep a blank line between keys, as the store's own writer does.
    const std::string* last = sections_.empty() ? (header_.empty() ? nullptr : &header_.back())
                                                : &sections_.back().items.back().raw;
    // A blank line is added only when the last line is not already empty, so blank lines do not
    // pile up.
    if (last && !last->empty()) {
        if (sections_.empty()) header_.emplace_back();
        else sections_.back().items.push_back({"", std::nullopt});
    }
    sections_.push_back({std::string(key), {{keyLine(key, now), std::nullopt}}});
}

std::optional<RegValue> RegistryStore::value(std::string_view key, std::string_view name) const {
    const Section* s = find(key);
    if (!s) return std::nullopt;
    for (const auto& item : s->items)
        if (item.value && equalsIgnoringCase(item.value->name, name)) return item.value;
    return std::nullopt;
}

std::optional<RegValue> RegistryStore::firstValue(std::string_view key) const {
    const Section* s = find(key);
    if (!s) return std::nullopt;
    // Key lines, comments and blank lines have no value, so the first value line in file order is
    // returned.
    for (const auto& item : s->items)
        if (item.value) return item.value;
    return std::nullopt;
}

bool RegistryStore::setString(std::string_view key, std::string_view name, std::string_view data) {
    Section* s = find(key);
    if (!s) return false;
    for (auto& item : s->items) {
        // An existing value of any type becomes a String and its raw text is rebuilt, so a
        // multi-line binary value shrinks to one line.
        if (item.value && equalsIgnoringCase(item.value->name, name)) {
            item.value->type = RegValue::Type::String;
            item.value->data = std::string(data);
            item.raw = valueLine(*item.value);
            return true;
        }
    }
    // A new value goes after the key's last value (or its "#" lines), before any blank line
    // or comment that separates it from the next key.
    std::size_t at = 1;
    // With items key, "#time=", "a"=..., blank line, ";c", `at` ends at 3, so the new value goes
    // before the blank line. A key with nothing after its key line gets it at 1.
    for (std::size_t i = 1; i < s->items.size(); ++i)
        if (s->items[i].value || s->items[i].raw.starts_with("#")) at = i + 1;
    RegValue v{std::string(name), RegValue::Type::String, std::string(data)};
    s->items.insert(s->items.begin() + std::ptrdiff_t(at), Item{valueLine(v), v});
    return true;
}

FileRegistry::FileRegistry(std::string path) : path_(std::move(path)) {}

RegistryStore FileRegistry::load() const {
    RegistryStore store;
    // A missing file loads as the default store; it is not an error.
    if (!files::exists(path_)) return store;
    // Any damage throws FormatError, so no later save can overwrite a damaged file.
    if (auto damage = RegistryStore::parse(files::readWholeFile(path_, kRegistryStoreCap), store))
        throw FormatError("Damaged registry store " + path_ + ", line " + std::to_string(damage->line) + ": " +
                          damage->reason);
    return store;
}

void FileRegistry::save(const RegistryStore& store) const {
    std::error_code ec;
    const std::string dir = files::parentDir(path_);
    // Creates missing parent folders before writing. An empty dir means the file is in the working
    // directory.
    if (!dir.empty()) std::filesystem::create_directories(dir, ec);
    if (ec) throw IoError("create", dir, ec.message());
    files::atomicWrite(path_, store.serialize());
}

bool FileRegistry::openKey(const std::string& key) { return load().hasKey(key); }

void FileRegistry::createKey(const std::string& key) {
    RegistryStore store = load();
    // A key that exists only through a sub-key passes hasKey, so it gets no section and the file
    // is not written. A later writeString to it is then Refused, because setString needs a section
    // of the key's own.
    if (store.hasKey(key)) return;
    store.createKey(key, std::time(nullptr));
    save(store);
}

std::optional<std::string> FileRegistry::readString(const std::string& key, const std::string& name) {
    auto v = load().value(key, name);
    // Values of the Other type read as nothing, just like missing ones.
    if (!v || v->type != RegValue::Type::String) return std::nullopt;
    return v->data;
}

void FileRegistry::writeString(const std::string& key, const std::string& name, const std::string& data) {
    RegistryStore store = load();
    if (!store.setString(key, name, data)) throw Refused("No such registry key: " + key);
    save(store);
}

std::optional<RegValue> FileRegistry::firstValue(const std::string& key) { return load().firstValue(key); }

std::string defaultRegistryPath() {
    // An empty variable counts as unset.
    if (const char* p = std::getenv("YOWLPAD_REGISTRY"); p && *p) return p;
    if (const char* x = std::getenv("XDG_CONFIG_HOME"); x && *x) return files::join(files::join(x, "yowlpad"), "system.reg");
    const char* home = std::getenv("HOME");
    // Without HOME, the path is relative to the working directory.
    return files::join(std::string(home && *home ? home : ".") + "/.config/yowlpad", "system.reg");
}

} // namespace yp
