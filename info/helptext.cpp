/*
 * Builds help text as plain strings. wrap fills words greedily into lines no wider than kWidth.
 * entry sets a tag and its wrapped text in two columns. environment, files and windowsProgramHelp
 * each join a heading line with a run of entries. Every piece ends with a line break except what
 * wrap returns, so callers add the breaks after wrapped paragraphs themselves.
 */
#include "info/helptext.hpp"

#include <sstream>
#include <vector>

namespace yp::helptext {

std::string wrap(const std::string& text, std::size_t indent, std::size_t firstIndent) {
    std::istringstream words(text);
    // The first indent is written even when text holds no words, so an empty text gives just
    // firstIndent spaces.
    std::string out(firstIndent, ' ');
    std::size_t column = firstIndent;
    bool lineEmpty = true;
    // Reading with >> splits on any whitespace, so runs of spaces and line breaks in text collapse
    // to a single space.
    for (std::string word; words >> word;) {
        // A word stays on the current line only if it and its separating space fit. For example,
        // at column 75 the word "files" needs 75 + 1 + 5 = 81 > 79, so it starts a new line. A
        // word on an empty line is placed even when longer than kWidth, so such a line overruns
        // instead of looping.
        if (!lineEmpty && column + 1 + word.size() > kWidth) {
            out += '\n' + std::string(indent, ' ');
            column = indent;
            lineEmpty = true;
        }
        if (!lineEmpty) {
            out += ' ';
            ++column;
        }
        out += word;
        column += word.size();
        lineEmpty = false;
    }
    return out;
}

std::string entry(const std::string& tag, const std::string& text, std::size_t indent) {
    const std::string head = std::string(indent, ' ') + tag;
    // The body's first line is indented to kTextColumn too, so it begins with 30 spaces that the
    // head can overwrite without moving the text.
    std::string body = wrap(text, kTextColumn, kTextColumn);
    // Tag and text need at least two spaces between them. With indent 2, "YOWLPAD_REGISTRY" gives
    // 18 + 2 = 20 ≤ 30 and shares the line. "~/.config/yowlpad/currentskin.cfg" gives 35 + 2 > 30,
    // so its text goes on the next line.
    if (head.size() + 2 > kTextColumn) return head + '\n' + body + '\n';
    // Any head reaching here is at most 28 characters, shorter than the 30 leading spaces, so
    // replace only overwrites spaces and the text still starts at column 30.
    return body.replace(0, head.size(), head) + '\n';
}

std::string environment() {
    // Each entry ends with its own line break, so entries are simply concatenated after the
    // heading line.
    return "Environment:\n" +
           entry("YOWLPAD_REGISTRY",
                 "The registry store: a file in the format of Wine's system.reg where Yowlpad keeps its own key "
                 "and looks first for the game's. Default: $XDG_CONFIG_HOME/yowlpad/system.reg.") +
           entry("XDG_CONFIG_HOME",
                 "Yowlpad's settings go to its yowlpad folder (default ~/.config/yowlpad): the registry store, the "
                 "game folder chosen in the Avp Paths dialog (avp.ovr) and, when installed, the chosen skin "
                 "(currentskin.cfg).") +
           entry("XDG_DATA_HOME",
                 "When installed, Yowlpad writes skins into its yowlpad folder (default ~/.local/share/yowlpad), "
                 "and looks there for a skin or an override file avp.ovr before the installed share/yowlpad.") +
           entry("WINEPREFIX",
                 "A Wine prefix that holds the game, asked before ~/.wine, Proton's prefixes, the prefixes of "
                 "~/Games, Heroic, Bottles and PlayOnLinux, and Steam's libraries.") +
           entry("HOME", "Where the folders above are when their variables are not set.") +
           entry("YOWLPAD_LOCK_WAIT",
                 "Seconds a command that writes a fast file or the catalogue waits while another Yowlpad is "
                 "changing the same fast-file folder (default 10); after that it is refused and writes nothing.") +
           entry("TMPDIR", "Where converted copies of sounds are made on their way into a fast file (default /tmp).");
}

std::string files() {
    return "Files:\n" +
           entry("avp.ovr",
                 "The override file: its first line is the game folder, taken before any other place. Read from "
                 "beside the program in a build folder; when installed, from $XDG_DATA_HOME/yowlpad, then "
                 "share/yowlpad.") +
           entry("~/.config/yowlpad/avp.ovr",
                 "The game folder chosen in the Avp Paths dialog, taken when nothing else names the game.") +
           entry("~/.config/yowlpad/system.reg", "The registry store (see YOWLPAD_REGISTRY).") +
           entry("~/.config/yowlpad/currentskin.cfg", "The skin chosen in the skin selector.") +
           entry("~/.local/share/yowlpad/", "Skins written by the skin selector, and the user's own skins.") +
           entry("/usr/share/yowlpad/", "The help pages, the shipped skins and the interface sounds.") +
           entry("GAME/fastfile/",
                 "The game's fast-file folder (in any case): the catalogue FFINFO.TXT, the shared sounds COMMON.FFL "
                 "and the sound fast files *.ffl.") +
           entry("GAME/fastfile/NAME.bak",
                 "The backup of NAME.ffl, made by the first import or apply and never overwritten; restore puts it "
                 "back.") +
           entry("pack.json",
                 "The manifest of a sound pack, written by extract --all and read by apply: the fast file and, for "
                 "each sound, its index, name, internal path and file.");
}

std::string windowsProgramHelp() {
    // The paragraphs are wrapped with no indent at all. The "\n\n" that follows each one supplies
    // the line break wrap leaves off, plus a blank line.
    return "Usage: yowlpad [-nosplash] [FILE.ffl]\n" +
           wrap("Yowlpad edits the sound archives of the game \"Aliens versus Predator\": it opens the game's "
                "sound fast files (RFFL archives and COMMON.FFL), lists, plays and extracts their WAV sounds, "
                "imports a WAV over a sound (with a backup), applies sound packs, composes new fast files and "
                "registers them in the game's catalogue FFINFO.TXT, builds sound patches and dresses its main "
                "window in skins. The game folder is found by itself: see Files and Environment below. "
                "yowlpad-cli does the same work from the command line.",
                0, 0) +
           "\n\nOptions:\n" + entry("-nosplash", "Start without the splash window.") +
           entry("-h, --help", "Print this help and exit, without starting a window.") +
           entry("--version", "Print the version and exit, without starting a window.") + "\n" +
           wrap("FILE.ffl is opened once the game folder is found. When Yowlpad already runs, the file is "
                "handed to the running program, which opens it, and this start ends.",
                0, 0) +
           "\n\n" + environment() + "\n" + files() + "\n" +
           // Each example: what it does (a sentence, no colon at its end, which help2man would
           // take for a heading), then its command.
           "Examples:\n"
           "Start Yowlpad on the game it finds.\n"
           "  $ yowlpad\n\n"
           "Open a level's sounds, in the Yowlpad already running if there is one.\n"
           "  $ yowlpad -nosplash ~/Games/AvP/fastfile/SND12.FFL\n\n"
           "Name the game folder when Yowlpad cannot find it.\n"
           "  $ mkdir -p ~/.local/share/yowlpad && echo ~/Games/AvP > ~/.local/share/yowlpad/avp.ovr\n";
}

} // namespace yp::helptext
