#pragma once
// The machine registry, kept as a store file in the text format of Wine's system.reg: keys
// are relative to HKEY_LOCAL_MACHINE, each key is a "[Software\\Zentrova\\Yowlpad]" section
// and its values follow in file order, so "the first value of a key" is well defined.
// Window-free: the windows reach it through the Registry interface below.

#include <ctime>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace yp {

// One value of a key. String values are decoded; every other type (dword, hex, str(N))
// keeps the text written after '=' so the store round-trips it untouched.
struct RegValue {
    enum class Type { String, Other };
    std::string name;   // "" for the key's default value ("@")
    Type type = Type::String;
    std::string data;   // the string (UTF-8) for String, the raw text for Other
};

// Where a store file stopped making sense.
struct RegistryDamage {
    int line = 0;        // 1-based
    std::string reason;
};

// A parsed store file. Lines the program does not interpret (comments, "#time=" lines,
// other value types) are kept as they were, so writing one value changes one line.
class RegistryStore {
public:
    // A store that has never been written: the file header and nothing else.
    RegistryStore();

    // Parses the text of a store file. Empty text is an empty store.
    static std::optional<RegistryDamage> parse(std::string_view text, RegistryStore& out);
    std::string serialize() const;

    // Key paths use '\' between names and compare without regard to case. A key exists when
    // it has a section of its own or when one of its sub-keys has.
    bool hasKey(std::string_view key) const;
    void createKey(std::string_view key, std::time_t now);
    // The value, or nothing when the key or the value is missing.
    std::optional<RegValue> value(std::string_view key, std::string_view name) const;
    std::optional<RegValue> firstValue(std::string_view key) const;
    // Sets a string value of an existing key (returns false when the key has no section).
    bool setString(std::string_view key, std::string_view name, std::string_view data);

private:
    struct Item {
        std::string raw;                 // the line(s) as they are written
        std::optional<RegValue> value;   // set for value lines
    };
    struct Section {
        std::string name;                // unescaped, without surrounding '\'
        std::vector<Item> items;         // the key line first, then everything up to the next key
    };
    Section* find(std::string_view key);
    const Section* find(std::string_view key) const;

    std::vector<std::string> header_;
    std::vector<Section> sections_;
};

// Texts of the store file format, exposed for tests and for tools that write store files.
namespace regtext {
std::string escape(std::string_view utf8);
// Reads a quoted string starting at text[pos] == '"'; on success `pos` is after the
// closing quote. Returns nothing for an unterminated string.
std::optional<std::string> unquote(std::string_view text, std::size_t& pos);
} // namespace regtext

// What the windows use. Every call reads the store afresh; every change is written at once.
// A store that cannot be read or written throws IoError, a damaged one FormatError.
class Registry {
public:
    virtual ~Registry() = default;
    // Opens a key without creating it: true when it exists.
    virtual bool openKey(const std::string& key) = 0;
    // Creates a key (and its parents) unless it exists.
    virtual void createKey(const std::string& key) = 0;
    virtual std::optional<std::string> readString(const std::string& key, const std::string& name) = 0;
    // Writes a string value of an existing key; a missing key is Refused.
    virtual void writeString(const std::string& key, const std::string& name, const std::string& data) = 0;
    // The value listed first for the key, whatever its name and type.
    virtual std::optional<RegValue> firstValue(const std::string& key) = 0;
};

// The most of a store file (ours, or a Wine prefix's system.reg) that is read: a Wine prefix's
// holds a few megabytes.
inline constexpr std::int64_t kRegistryStoreCap = std::int64_t(64) << 20;

// The registry kept in one store file. A damaged file makes every call throw FormatError
// naming the line; it is never written over. One that is no regular file (a named pipe, a
// device) or is larger than kRegistryStoreCap is refused as files::readWholeFile refuses it.
class FileRegistry : public Registry {
public:
    explicit FileRegistry(std::string path);
    const std::string& path() const { return path_; }

    bool openKey(const std::string& key) override;
    void createKey(const std::string& key) override;
    std::optional<std::string> readString(const std::string& key, const std::string& name) override;
    void writeString(const std::string& key, const std::string& name, const std::string& data) override;
    std::optional<RegValue> firstValue(const std::string& key) override;

private:
    RegistryStore load() const;
    void save(const RegistryStore& store) const;

    std::string path_;
};

// $YOWLPAD_REGISTRY, else $XDG_CONFIG_HOME/yowlpad/system.reg, else ~/.config/yowlpad/system.reg.
std::string defaultRegistryPath();

} // namespace yp
