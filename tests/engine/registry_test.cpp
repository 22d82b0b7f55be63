/*
 * Exercises the registry layer at three levels: regtext escaping and unquoting of quoted strings,
 * RegistryStore parsing text into keys and values and serializing it back, and FileRegistry, which
 * loads a store from a path, refuses to touch a damaged one and writes changes back to the file.
 * The RegistryStore tests check that untouched text comes back byte for byte, that key and value
 * names match regardless of case, and that a value keeps its place in the file. The last tests
 * cover where the store file lives, chosen from environment variables, and line ends that must
 * stay stable over repeated writes.
 */
#include "platform/error.hpp"
#include "platform/files.hpp"
#include "platform/registry.hpp"
#include "tests/support/tempdir.hpp"
#include "tests/support/thrown.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>

using namespace yp;
using yp::test::messageThrown;
using yp::test::TempDir;

namespace {

// A store as the store's own writer leaves it: header, "#time" lines, a dword, binary data
// running over two lines, a comment and a blank line between keys.
const char* kWineStore =
    "WINE REGISTRY Version 2\n"
    ";; All keys relative to \\\\Machine\n"
    "\n"
    "#arch=win32\n"
    "\n"
    "[Software\\\\Fox Interactive\\\\Aliens versus Predator] 1700000000\n"
    "#time=1d9a1b2c3d4e5f6\n"
    "\"Install Path\"=\"C:\\\\Games\\\\AVP\\\\\"\n"
    "\"Flags\"=dword:0000000a\n"
    "\"Blob\"=hex:01,02,03,\\\n"
    "  04,05\n"
    "\n"
    ";; a comment\n"
    "[Software\\\\Zentrova\\\\Patchwright] 1700000001\n"
    "@=\"default\"\n"
    "\"Path\"=\"C:\\\\Zentrova\\\\pw.exe\"\n";

// Parses text the caller expects to be well formed; a damage report fails the current test without
// stopping it, and the store is still returned so later checks run.
RegistryStore parsed(std::string_view text) {
    RegistryStore store;
    auto damage = RegistryStore::parse(text, store);
    EXPECT_FALSE(damage) << (damage ? damage->reason : "");
    return store;
}

} // namespace

TEST(RegistryText, EscapesRoundTrip) {
    struct Case { std::string plain; std::string written; };
    // Backslash, quote, newline and tab get backslash escapes, and each character outside ASCII
    // becomes \x with four hex digits per UTF-16 unit, so a character beyond the basic plane takes
    // two.
    const Case cases[] = {
        {"C:\\Games\\AVP\\", "C:\\\\Games\\\\AVP\\\\"},
        {"say \"hi\"", "say \\\"hi\\\""},
        {"two\nlines\ttab", "two\\nlines\\ttab"},
        {"caf\xC3\xA9", "caf\\x00e9"},                       // é as one UTF-16 unit
        {"\xF0\x9F\x94\x8A", "\\xd83d\\xdd0a"},             // beyond the basic plane: a surrogate pair
        {"", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(regtext::escape(c.plain), c.written) << c.plain;
        const std::string quoted = "\"" + c.written + "\"";
        // unquote reads from pos and must leave it just past the closing quote, here at the end of
        // the quoted text.
        std::size_t pos = 0;
        EXPECT_EQ(regtext::unquote(quoted, pos), c.plain) << c.written;
        EXPECT_EQ(pos, quoted.size());
    }
    // The store's own writer uses short "\x" forms where the next character is not a digit.
    std::size_t pos = 0;
    // Here \xe9 has only two hex digits, ended by the '!', and still decodes to é in UTF-8.
    EXPECT_EQ(regtext::unquote("\"caf\\xe9!\"", pos), "caf\xC3\xA9!");
    pos = 0;
    // The final quote is escaped by the backslash before it, so no closing quote is found and
    // unquote returns nothing.
    EXPECT_FALSE(regtext::unquote("\"unterminated\\\"", pos));
}

TEST(RegistryStore, ForeignStoreRoundTripsAndOneWriteChangesOneLine) {
    RegistryStore store = parsed(kWineStore);
    // Serializing an unchanged store must reproduce the header, #time lines, comments and blank
    // lines exactly.
    EXPECT_EQ(store.serialize(), kWineStore);

    // firstValue gives the key's first value in file order, with its string already unescaped.
    const auto first = store.firstValue("Software\\Fox Interactive\\Aliens versus Predator");
    ASSERT_TRUE(first);
    EXPECT_EQ(first->name, "Install Path");
    EXPECT_EQ(first->data, "C:\\Games\\AVP\\");

    // Names of keys and values ignore case; parents of a key exist.
    EXPECT_TRUE(store.hasKey("software\\FOX INTERACTIVE"));
    // Leading and trailing backslashes in a key path are ignored, and a name that merely begins an
    // existing key's name, like Patch for Patchwright, is not a key.
    EXPECT_TRUE(store.hasKey("\\Software\\Zentrova\\"));
    EXPECT_FALSE(store.hasKey("Software\\Zentrova\\Patch"));
    EXPECT_EQ(store.value("SOFTWARE\\zentrova\\patchwright", "path")->data, "C:\\Zentrova\\pw.exe");
    // An empty value name selects the key's default value, written as @ in the file.
    EXPECT_EQ(store.value("Software\\Zentrova\\Patchwright", "")->data, "default");
    const auto blob = store.value("Software\\Fox Interactive\\Aliens versus Predator", "Blob");
    ASSERT_TRUE(blob);
    EXPECT_EQ(blob->type, RegValue::Type::Other);
    // A value that is not a string is typed Other and keeps its raw text after '=', including the
    // continuation backslash, the newline and the indent.
    EXPECT_EQ(blob->data, "hex:01,02,03,\\\n  04,05");

    // Rewriting an existing value changes only its own line; the expected text is the original
    // with that single line replaced.
    ASSERT_TRUE(store.setString("Software\\Zentrova\\Patchwright", "Path", "/opt/pw"));
    std::string expected = kWineStore;
    const std::string before = "\"Path\"=\"C:\\\\Zentrova\\\\pw.exe\"";
    expected.replace(expected.find(before), before.size(), "\"Path\"=\"/opt/pw\"");
    EXPECT_EQ(store.serialize(), expected);
}

TEST(RegistryStore, ValuesKeepFileOrder) {
    RegistryStore store = parsed(kWineStore);
    const std::string key = "Software\\Fox Interactive\\Aliens versus Predator";
    // As the position checks below show, a new value goes after the key's last value but before
    // the comment and blank line that separate it from the next key.
    ASSERT_TRUE(store.setString(key, "Added", "x"));           // a new value goes last
    ASSERT_TRUE(store.setString(key, "Install Path", "D:\\"));  // a rewritten one keeps its place
    const RegistryStore again = parsed(store.serialize());
    EXPECT_EQ(again.firstValue(key)->name, "Install Path");
    EXPECT_EQ(again.firstValue(key)->data, "D:\\");
    EXPECT_EQ(again.value(key, "Added")->data, "x");
    const std::string text = store.serialize();
    EXPECT_LT(text.find("\"Blob\""), text.find("\"Added\""));
    EXPECT_LT(text.find("\"Added\""), text.find(";; a comment"));

    // A dword listed first is what the first value is.
    RegistryStore dword = parsed("WINE REGISTRY Version 2\n[K] 0\n\"n\"=dword:00000001\n\"s\"=\"v\"\n");
    // firstValue does not skip ahead to the first string: the leading dword comes back as type
    // Other.
    EXPECT_EQ(dword.firstValue("K")->type, RegValue::Type::Other);
    EXPECT_FALSE(dword.firstValue("Missing"));
    // setString never creates a key; on a missing key it returns false.
    EXPECT_FALSE(dword.setString("Missing", "n", "v"));
}

TEST(FileRegistry, CreatesWritesAndReadsBackThroughTheFile) {
    TempDir d;
    // The store's parent folders do not exist yet, so the first write must create them.
    const std::string path = d.file("config/yowlpad/system.reg");  // the folders do not exist yet
    {
        FileRegistry reg(path);
        // Before createKey, openKey finds nothing, and writeString to the missing key throws
        // Refused without creating the file.
        EXPECT_FALSE(reg.openKey("Software\\Zentrova\\Yowlpad"));
        EXPECT_THROW(reg.writeString("Software\\Zentrova\\Yowlpad", "Path", "x"), Refused);
        EXPECT_FALSE(files::exists(path)) << "a refused write wrote the store";
        ASSERT_NO_THROW(reg.createKey("Software\\Zentrova\\Yowlpad"));
        ASSERT_NO_THROW(reg.writeString("Software\\Zentrova\\Yowlpad", "Path", "/opt/y\xC3\xA9/yowlpad"));
        ASSERT_NO_THROW(reg.writeString("Software\\Zentrova\\Yowlpad", "Version", "1.2"));
    }
    // A fresh FileRegistry on the same path sees only what the first instance, now destroyed,
    // wrote to the file.
    FileRegistry reg(path);
    EXPECT_TRUE(reg.openKey("Software\\Zentrova"));
    EXPECT_EQ(reg.readString("Software\\Zentrova\\Yowlpad", "path"), "/opt/y\xC3\xA9/yowlpad");
    EXPECT_EQ(reg.firstValue("Software\\Zentrova\\Yowlpad")->name, "Path");
    const std::string text = d.read("config/yowlpad/system.reg");
    EXPECT_EQ(text.rfind("WINE REGISTRY Version 2\n", 0), 0u);
    EXPECT_NE(text.find("[Software\\\\Zentrova\\\\Yowlpad] "), std::string::npos);
    // Values are written in the order they were set, and é is escaped as \x00e9.
    EXPECT_NE(text.find("\"Path\"=\"/opt/y\\x00e9/yowlpad\"\n\"Version\"=\"1.2\"\n"), std::string::npos);
}

TEST(FileRegistry, DamagedStoreIsReportedAndNeverWritten) {
    const struct { const char* name; std::string text; int line; } cases[] = {
        {"no header", "REGEDIT4\n[K]\n", 1},
        {"value outside a key", "WINE REGISTRY Version 2\n\"a\"=\"b\"\n", 2},
        {"unterminated string", "WINE REGISTRY Version 2\n[K] 0\n\"a\"=\"b\n", 3},
        {"unknown type", "WINE REGISTRY Version 2\n[K] 0\n\"a\"=qword:1\n", 3},
        {"unclosed key", "WINE REGISTRY Version 2\n[K\n", 2},
        {"binary cut short", "WINE REGISTRY Version 2\n[K] 0\n\"a\"=hex:01,\\", 3},
        {"stray text", "WINE REGISTRY Version 2\n[K] 0\ngarbage\n", 3},
    };
    for (const auto& c : cases) {
        RegistryStore store;
        const auto damage = RegistryStore::parse(c.text, store);
        ASSERT_TRUE(damage) << c.name;
        EXPECT_EQ(damage->line, c.line) << c.name;

        TempDir d;
        const std::string path = d.write("system.reg", c.text);
        FileRegistry reg(path);
        // Every FileRegistry call on a damaged store must throw FormatError with exactly this
        // message, built from the path, the line and the parser's own reason.
        const std::string message = "Damaged registry store " + path + ", line " + std::to_string(c.line) + ": " +
                                    damage->reason;
        const std::vector<std::pair<const char*, std::function<void()>>> calls = {
            {"openKey", [&] { reg.openKey("K"); }},
            {"createKey", [&] { reg.createKey("Software\\Zentrova\\Yowlpad"); }},
            {"readString", [&] { reg.readString("K", "a"); }},
            {"writeString", [&] { reg.writeString("K", "a", "b"); }},
            {"firstValue", [&] { reg.firstValue("K"); }},
        };
        for (const auto& [call, run] : calls) {
            EXPECT_EQ(messageThrown<FormatError>(run), message) << c.name << ": " << call;
        }
        // Even after the attempted writeString and createKey, the file keeps its damaged bytes.
        EXPECT_EQ(d.read("system.reg"), c.text) << c.name;
    }
    // An empty file holds nothing yet and may be written.
    TempDir d;
    // An empty file is treated as an empty store, not as one missing its header.
    FileRegistry reg(d.write("system.reg", ""));
    EXPECT_NO_THROW(reg.createKey("K"));
    EXPECT_TRUE(reg.openKey("K"));
}

TEST(FileRegistry, StoreLocationFollowsTheEnvironment) {
    // The current values are copied into strings before any setenv, since a pointer from getenv
    // need not stay valid once the environment changes.
    const char* saved[] = {std::getenv("YOWLPAD_REGISTRY"), std::getenv("XDG_CONFIG_HOME"), std::getenv("HOME")};
    const std::string keep[] = {saved[0] ? saved[0] : "", saved[1] ? saved[1] : "", saved[2] ? saved[2] : ""};

    ::setenv("YOWLPAD_REGISTRY", "/r/system.reg", 1);
    ::setenv("XDG_CONFIG_HOME", "/x", 1);
    ::setenv("HOME", "/h", 1);
    // The order of precedence is YOWLPAD_REGISTRY naming the file itself, then
    // XDG_CONFIG_HOME/yowlpad/system.reg, then HOME/.config/yowlpad/system.reg.
    EXPECT_EQ(defaultRegistryPath(), "/r/system.reg");
    ::unsetenv("YOWLPAD_REGISTRY");
    EXPECT_EQ(defaultRegistryPath(), "/x/yowlpad/system.reg");
    ::unsetenv("XDG_CONFIG_HOME");
    EXPECT_EQ(defaultRegistryPath(), "/h/.config/yowlpad/system.reg");

    const char* names[] = {"YOWLPAD_REGISTRY", "XDG_CONFIG_HOME", "HOME"};
    // Restores each variable, unsetting those that were absent, so later tests see the original
    // environment; failing EXPECTs above do not stop the test before this point.
    for (int i = 0; i < 3; ++i) {
        if (saved[i]) ::setenv(names[i], keep[i].c_str(), 1);
        else ::unsetenv(names[i]);
    }
}

TEST(RegistryStore, RepeatedWritesLeaveLineEndsStable) {
    // Stray CRs before a line end once cost a byte of the line on every write of the store.
    const std::string text = "WINE REGISTRY Version 2\r\n\r\n[Software\\\\Odd] 1\r\n"
                             "\"Other\"=dword:00000001\r\r\r\n";
    // The first parse and serialize may normalise the stray carriage returns, but its output must
    // then be a fixed point, and the value's data carries none of them.
    RegistryStore first = parsed(text);
    const std::string once = first.serialize();
    RegistryStore second = parsed(once);
    EXPECT_EQ(second.serialize(), once);
    EXPECT_EQ(second.value("Software\\Odd", "Other")->data, "dword:00000001");
}
