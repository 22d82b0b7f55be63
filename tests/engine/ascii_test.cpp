// Letter case as the game's names have it: A-Z and a-z only. The characters next to the letter
// ranges and every byte above 0x7F (Latin-1 letters in fast-file names, UTF-8 in paths) keep
// their value, so "\xE9" and "\xC9" stay two different names.
#include "platform/ascii.hpp"

#include <gtest/gtest.h>

using namespace yp;

TEST(Ascii, OnlyAsciiLettersChangeCase) {
    struct Case {
        std::string text, upper, lower;
    };
    const std::vector<Case> cases = {
        {"Snd12.ffl", "SND12.FFL", "snd12.ffl"},
        {"@AZ[`az{", "@AZ[`AZ{", "@az[`az{"},
        {"r\xE9veil \xC9T\xC3\xA9", "R\xE9VEIL \xC9T\xC3\xA9", "r\xE9veil \xC9t\xC3\xA9"},
        {std::string("a\0b", 3), std::string("A\0B", 3), std::string("a\0b", 3)},
        {"", "", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(upperAscii(c.text), c.upper) << c.text;
        EXPECT_EQ(lowerAscii(c.text), c.lower) << c.text;
    }
}

TEST(Ascii, ComparisonsIgnoreOnlyAsciiCase) {
    struct Case {
        const char* a;
        const char* b;
        bool equal;
        bool startsWith;  // a starts with b
    };
    const std::vector<Case> cases = {
        {"COMMON.FFL", "common.ffl", true, true},
        {"Sound\\Env\\X", "SOUND", false, true},
        {"Sou", "SOUND", false, false},
        {"\xC9t\xE9", "\xE9T\xC9", false, false},
        {"x[", "X{", false, false},
        {"snd12.bak", "SND12.BAK", true, true},
        {"", "", true, true},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(equalsIgnoringCase(c.a, c.b), c.equal) << c.a << " | " << c.b;
        EXPECT_EQ(equalsIgnoringCase(c.b, c.a), c.equal) << c.b << " | " << c.a;
        EXPECT_EQ(startsWithIgnoringCase(c.a, c.b), c.startsWith) << c.a << " | " << c.b;
    }
}
