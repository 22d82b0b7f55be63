/*
 * Builds the table of writing commands. Each prepare lambda writes a fast file of three 8-bit
 * sounds and any inputs into the test folder, then returns the command line. leaves names what
 * fastfile/ should hold afterwards. Input WAVs go under in/ or pack/, outside the fast-file
 * folder.
 */
#include "tests/support/writingcommands.hpp"

#include "tests/support/fflbuilder.hpp"

namespace yp::test {

namespace {

// The sounds differ in length and fill byte, so a changed or swapped entry shows in the bytes.
std::vector<FflEntry> threeSounds() {
    return {{"sound\\Env\\s0.wav", wavBytes({.rate = 11025, .bits = 8, .dataLength = 300, .fill = 'a'})},
            {"sound\\Env\\s1.wav", wavBytes({.rate = 11025, .bits = 8, .dataLength = 500, .fill = 'b'})},
            {"sound\\Env\\s2.wav", wavBytes({.rate = 11025, .bits = 8, .dataLength = 200, .fill = 'c'})}};
}

std::string newWav() { return wavBytes({.rate = 22050, .bits = 16, .dataLength = 900, .fill = 'n'}); }

} // namespace

std::vector<WritingCommand> writingCommands() {
    return {
        {"import",
         [](const TempDir& d) {
             d.write("fastfile/SND01.ffl", rfflBytes(threeSounds()));
             // The expected leaves include SND01.bak, which the command must create beside
             // SND01.ffl.
             return std::vector<std::string>{"import", d.file("fastfile/SND01.ffl"), "1", d.write("in/new.wav", newWav())};
         },
         {"SND01.bak", "SND01.ffl"}},
        {"apply",
         [](const TempDir& d) {
             d.write("fastfile/SND01.ffl", rfflBytes(threeSounds()));
             // The pack's file name s2.wav matches the last part of the third sound's path.
             d.write("pack/s2.wav", newWav());
             return std::vector<std::string>{"apply", d.file("fastfile/SND01.ffl"), d.file("pack")};
         },
         {"SND01.bak", "SND01.ffl"}},
        {"restore",
         [](const TempDir& d) {
             // SND01.ffl differs from the backup in its first sound, and the expected leaves hold
             // only SND01.ffl.
             auto changed = threeSounds();
             changed[0].data = newWav();
             d.write("fastfile/SND01.ffl", rfflBytes(changed));
             d.write("fastfile/SND01.bak", rfflBytes(threeSounds()));
             return std::vector<std::string>{"restore", d.file("fastfile/SND01.bak")};
         },
         {"SND01.ffl"}},
        {"build",
         [](const TempDir& d) {
             d.write("fastfile/LEVEL.ffl", rfflBytes(threeSounds()));
             return std::vector<std::string>{"build", d.file("fastfile/LEVEL.ffl"), "--path", "sound\\Env\\Level",
                                             d.write("in/new.wav", newWav())};
         },
         {"LEVEL.ffl"}},
        {"register",
         [](const TempDir& d) {
             // The catalogue already holds two CRLF-ended lines, so the command meets an existing
             // file.
             d.write("fastfile/FFINFO.TXT", "graphics\\Env\\Menus;menus.ffl\r\nsound\\Env\\Colony;Colony.ffl\r\n");
             return std::vector<std::string>{"register", d.write("fastfile/NEWLEVEL.ffl", rfflBytes(threeSounds())),
                                             "--path", "sound\\Env\\NewLevel"};
         },
         {"FFINFO.TXT", "NEWLEVEL.ffl"}},
    };
}

} // namespace yp::test
