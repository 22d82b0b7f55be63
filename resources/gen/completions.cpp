// Writes yowlpad-cli's shell completions for bash, zsh and fish from the program's own command
// line (cli/app.cpp), so that a command or option added to the program is completed the day it
// is added. Run by the build:
//   write_completions OUT_FOLDER
// writes OUT_FOLDER/yowlpad-cli.bash, OUT_FOLDER/_yowlpad-cli and OUT_FOLDER/yowlpad-cli.fish.
#include "cli/app.hpp"

#include <CLI/CLI.hpp>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <string>
#include <vector>

namespace {

// What a word is completed with.
enum class Kind { Nothing, FastFile, Backup, Wav, Audio, Folder, AnyFile, Bits, Archive, InstalledPack };

// The kind of a command's argument or option, by the name the program gives it: the names say
// what they hold (FILE is a fast file, DIR a folder, WAV a WAV file, IN any audio).
Kind kindOf(const std::string& command, const std::string& name) {
    // Names are compared exactly and the first match wins, so the order of these checks matters.
    // An option comes here by its last name, its long one when it has one.
    if (name == "FILE") return Kind::FastFile;
    if (name == "BACKUP") return Kind::Backup;
    if (name == "WAV") return Kind::Wav;
    if (name == "IN") return Kind::Audio;
    // Only `build` writes a fast file; an OUT of any other command is a WAV.
    if (name == "OUT") return command == "build" ? Kind::FastFile : Kind::Wav;
    // This must come before the test for PATH or --output below, or pack create's --output would
    // be completed as any file rather than an archive.
    if (name == "--output" && command == "pack create") return Kind::Archive;
    if (name == "DIR" || name == "--fastfile-dir" || name == "--all" || name == "--game") return Kind::Folder;
    if (name == "PACK") return Kind::Archive;
    if (name == "NAME" && command == "pack remove") return Kind::InstalledPack;
    if (name == "PATH" || name == "--output") return Kind::AnyFile;
    if (name == "--bits") return Kind::Bits;
    return Kind::Nothing;  // a sound's name or index, an internal path, a rate
}

// All three shells use this list: bash and zsh join it with "|" into one glob, while fish passes
// each extension as a word of its own.
const char* const kAudioExtensions[] = {"wav", "flac", "ogg", "oga", "opus", "mp3", "aif", "aiff"};
// A pack as downloaded; a folder is one too.
const char* const kArchiveExtensions[] = {"zip", "7z", "rar"};
// The installed packs' names, as pack list prints them (the second column).
constexpr const char* kInstalledPacks = "yowlpad-cli pack list 2>/dev/null | cut -f2";

// Joins the strings with "|" into a glob's alternatives, e.g. {"zip", "7z", "rar"} gives
// "zip|7z|rar"; an empty range gives an empty string.
std::string alternatives(const char* const* begin, const char* const* end) {
    std::string alts;
    for (const char* const* e = begin; e != end; ++e) alts += (alts.empty() ? "" : "|") + std::string(*e);
    return alts;
}

// One option as the three writers need it. `excludes` holds every name of every option it cannot
// be given with, so zsh can stop offering those once this one is on the line.
struct Opt {
    std::vector<std::string> names;  // "-o", "--output"
    std::string help;
    bool takesValue = false;
    Kind kind = Kind::Nothing;
    std::vector<std::string> excludes;
};

// A positional argument. `many` marks one that takes more than one value: it is completed at its
// own place and at every place after it.
struct Arg {
    std::string name;
    Kind kind = Kind::Nothing;
    bool many = false;
};

// main reads only two levels of commands, so `depth` is 1 or 2.
struct Command {
    std::string name;      // "pack install" for a command of a command
    std::string summary;
    std::vector<Opt> opts;
    std::vector<Arg> args;
    std::vector<std::pair<std::string, std::string>> subs;  // its own commands: name, summary
    int depth = 1;         // words from the program's name to this command's
};

// Keeps the text up to the first ". " with that period, then drops a final period: "Plays a sound.
// Needs a device." gives "Plays a sound", and "Lists packs." gives "Lists packs". Empty text stays
// empty.
std::string firstSentence(const std::string& text) {
    const auto end = text.find(". ");
    std::string s = end == std::string::npos ? text : text.substr(0, end + 1);
    if (!s.empty() && s.back() == '.') s.pop_back();
    return s;
}

// Short names come first and long names after, so back() is a long name whenever the option has
// one.
std::vector<std::string> namesOf(const CLI::Option* opt) {
    std::vector<std::string> names;
    for (const auto& s : opt->get_snames()) names.push_back("-" + s);
    for (const auto& l : opt->get_lnames()) names.push_back("--" + l);
    return names;
}

Opt optOf(const std::string& command, const CLI::Option* opt) {
    Opt o;
    o.names = namesOf(opt);
    o.help = firstSentence(opt->get_description());
    // Only an option that needs at least one value gets its value completed in the scripts.
    o.takesValue = opt->get_expected_min() > 0;  // a flag expects no value
    o.kind = kindOf(command, o.names.back());
    for (const CLI::Option* other : opt->get_excludes())
        for (const auto& n : namesOf(other)) o.excludes.push_back(n);
    return o;
}

// With no parent the app is a command of the program (depth 1). With one, its name is the parent's
// name and its own joined by a space, e.g. "pack install", at depth 2.
Command commandOf(const CLI::App* app, const std::string& parent = {}) {
    Command c;
    c.name = parent.empty() ? app->get_name() : parent + " " + app->get_name();
    c.depth = parent.empty() ? 1 : 2;
    c.summary = firstSentence(app->get_description());
    // An empty filter returns every subcommand.
    for (const CLI::App* sub : app->get_subcommands({})) c.subs.push_back({sub->get_name(), firstSentence(sub->get_description())});
    for (const CLI::Option* opt : app->get_options()) {
        // Positionals become arguments, kept in the order the app gives them; their place in
        // `args` is the number the scripts complete them at.
        if (opt->get_positional()) {
            // `many` is set when the positional accepts more than one value, so it completes its
            // own place and each one after it.
            c.args.push_back({opt->get_name(true, false), kindOf(c.name, opt->get_name(true, false)),
                              opt->get_expected_max() > 1});
        } else {
            c.opts.push_back(optOf(c.name, opt));
        }
    }
    return c;
}

// ---- bash ------------------------------------------------------------------------------------

std::string bashCompletes(Kind kind) {
    // Each case returns one bash statement, which is pasted into a `case` branch. `_filedir` comes
    // from bash-completion; ":" does nothing, so that word gets no completion.
    switch (kind) {
    case Kind::FastFile: return "_filedir ffl";
    case Kind::Backup: return "_filedir bak";
    case Kind::Wav: return "_filedir wav";
    case Kind::Audio: {
        std::string alts;
        // Builds the same "wav|flac|..." string that alternatives() would, here placed inside an
        // extglob @(...).
        for (const char* e : kAudioExtensions) alts += (alts.empty() ? "" : "|") + std::string(e);
        return "_filedir '@(" + alts + ")'";
    }
    case Kind::Folder: return "_filedir -d";
    case Kind::AnyFile: return "_filedir";
    case Kind::Bits: return "COMPREPLY=($(compgen -W '8 16' -- \"$cur\"))";
    case Kind::Archive:
        return "_filedir '@(" + alternatives(std::begin(kArchiveExtensions), std::end(kArchiveExtensions)) + ")'";
    case Kind::InstalledPack:
        // IFS is set to a newline only, so a pack name with spaces stays one completion.
        return std::string("local IFS=$'\\n'; COMPREPLY=($(compgen -W \"$(") + kInstalledPacks + ")\" -- \"$cur\"))";
    case Kind::Nothing: return ":";
    }
    return ":";
}

// `names` holds the command names at depth 1, offered when no command has been typed yet;
// `topNames` holds every name of every top-level option.
std::string bash(const std::vector<Opt>& top, const std::vector<Command>& commands) {
    std::string names, topNames;
    for (const Command& c : commands)
        if (c.depth == 1) names += (names.empty() ? "" : " ") + c.name;
    for (const Opt& o : top)
        for (const auto& n : o.names) topNames += (topNames.empty() ? "" : " ") + n;
    // The script finds the first word after the program that is not an option and takes it as the
    // command. `_init_completion -s` splits a word of the form --opt=value, so $prev is the option
    // name when its value is being completed.
    std::string out =
        "# bash completion for yowlpad-cli, written by the build from the program's own commands.\n\n"
        "# The number of the argument being completed (from 0): the words after the command that are\n"
        "# neither options nor the values of the options named after the command's index.\n"
        "_yowlpad_cli_position() {\n"
        "    local i=$(($1 + 1)) n=0 w valued=\" ${*:2} \"\n"
        "    for ((; i < cword; i++)); do\n"
        "        w=${words[i]}\n"
        "        if [[ $w == -* ]]; then\n"
        "            [[ $w != *=* && $valued == *\" $w \"* ]] && ((i++))\n"
        "        else\n"
        "            ((n++))\n"
        "        fi\n"
        "    done\n"
        "    echo $n\n"
        "}\n\n"
        "_yowlpad_cli() {\n"
        "    local cur prev words cword split\n"
        "    _init_completion -s || return\n\n"
        "    local at command=\n"
        "    for ((at = 1; at < cword; at++)); do\n"
        "        [[ ${words[at]} != -* ]] && { command=${words[at]}; break; }\n"
        "    done\n"
        "    if [[ -z $command ]]; then\n"
        "        if [[ $cur == -* ]]; then\n"
        "            COMPREPLY=($(compgen -W '" + topNames + "' -- \"$cur\"))\n"
        "        else\n"
        "            COMPREPLY=($(compgen -W '" + names + "' -- \"$cur\"))\n"
        "        fi\n"
        "        return\n"
        "    fi\n\n"
        "    case $command in\n";
    // A command of commands: the first word after it that is no option nor an option's value
    // names the command meant.
    for (const Command& c : commands) {
        // Only a command of commands gets a branch in this first `case`. That branch appends the
        // next plain word to $command and moves $at to it, so the second `case` matches e.g. "pack
        // install" instead of "pack".
        if (c.subs.empty()) continue;
        // Collects the names of this command's options that take a value, so the value after such
        // an option is not taken for the subcommand's name.
        std::string valued;
        for (const Opt& o : c.opts)
            if (o.takesValue)
                for (const auto& n : o.names) valued += " " + n;
        // Example: for "yowlpad-cli pack install a.zip", $at is 1 and $command is "pack"; j=2
        // finds "install", so $command becomes "pack install" and $at becomes 2.
        out += "        " + c.name + ")\n"
               "            local j valued=\"" + valued + " \"\n"
               "            for ((j = at + 1; j < cword; j++)); do\n"
               "                if [[ ${words[j]} == -* ]]; then\n"
               "                    [[ ${words[j]} != *=* && $valued == *\" ${words[j]} \"* ]] && ((j++))\n"
               "                else\n"
               "                    command=\"$command ${words[j]}\" at=$j\n"
               "                    break\n"
               "                fi\n"
               "            done\n"
               "            ;;\n";
    }
    out += "    esac\n\n"
           "    case $command in\n";
    // A second `case` gets one branch for every command, at depth 1 and at depth 2 alike.
    for (const Command& c : commands) {
        std::string valued, all, prevCases;
        for (const Opt& o : c.opts) {
            std::string alts;
            for (const auto& n : o.names) {
                all += (all.empty() ? "" : " ") + n;
                if (o.takesValue) valued += " " + n;
                alts += (alts.empty() ? "" : "|") + n;
            }
            // When the previous word is an option that takes a value, its value is completed and
            // the branch returns before anything else is tried.
            if (o.takesValue) prevCases += "                " + alts + ") " + bashCompletes(o.kind) + "; return ;;\n";
        }
        // A name at depth 2 holds a space, so it is quoted to match as one pattern.
        out += "        " + (c.depth > 1 ? "\"" + c.name + "\"" : c.name) + ")\n";
        if (!prevCases.empty()) out += "            case $prev in\n" + prevCases + "            esac\n";
        out += "            if [[ $cur == -* ]]; then\n"
               "                COMPREPLY=($(compgen -W '" + all + "' -- \"$cur\"))\n"
               "                return\n"
               "            fi\n";
        // For a command of commands, its own commands' names are offered for a word that does not
        // start with a dash.
        if (!c.subs.empty()) {
            std::string subs;
            for (const auto& [name, summary] : c.subs) subs += (subs.empty() ? "" : " ") + name;
            out += "            COMPREPLY=($(compgen -W '" + subs + "' -- \"$cur\"))\n";
        }
        if (!c.args.empty()) {
            // Counting starts after the command's word at $at; the value-taking options are passed
            // so their values are not counted as arguments.
            out += "            case $(_yowlpad_cli_position $at" + valued + ") in\n";
            for (std::size_t i = 0; i < c.args.size(); ++i)
                out += "                " + (c.args[i].many ? std::string("*") : std::to_string(i)) + ") " +
                       bashCompletes(c.args[i].kind) + " ;;\n";
            out += "            esac\n";
        }
        out += "            ;;\n";
    }
    // The `complete` line runs only if the function was defined without error.
    out += "    esac\n"
           "} &&\n"
           "    complete -F _yowlpad_cli yowlpad-cli\n";
    return out;
}

// ---- zsh -------------------------------------------------------------------------------------

// Text inside an _arguments spec or a _describe entry, itself inside single quotes.
std::string zshText(const std::string& text) {
    // Inside single quotes, a quote is written as '\'' (close, escaped quote, reopen). Brackets,
    // colons and backslashes are syntax in _arguments specs and _describe entries, so each gets a
    // backslash: "a:b" gives "a\:b".
    std::string out;
    for (char ch : text) {
        if (ch == '\'') out += "'\\''";
        else if (ch == '[' || ch == ']' || ch == ':' || ch == '\\') out += std::string("\\") + ch;
        else out += ch;
    }
    return out;
}

std::string zshFiles(const std::string& extensions) {
    // "(#i)" makes the extension match in any case, and the "(-.)" qualifier keeps regular files,
    // following symlinks. zshFiles("ffl") gives _files -g "*.(#i)ffl(-.)".
    return "_files -g \"*.(#i)" + extensions + "(-.)\"";
}

std::string zshCompletes(Kind kind) {
    switch (kind) {
    case Kind::FastFile: return zshFiles("ffl");
    case Kind::Backup: return zshFiles("bak");
    case Kind::Wav: return zshFiles("wav");
    case Kind::Audio: {
        std::string alts;
        for (const char* e : kAudioExtensions) alts += (alts.empty() ? "" : "|") + std::string(e);
        return zshFiles("(" + alts + ")");
    }
    case Kind::Folder: return "_files -/";
    case Kind::AnyFile: return "_files";
    // In an _arguments action, a parenthesised list offers exactly those words.
    case Kind::Bits: return "(8 16)";
    case Kind::Archive:
        return "_files -g \"*.(#i)(" + alternatives(std::begin(kArchiveExtensions), std::end(kArchiveExtensions)) + ")(-.)\"";
    // An action in braces runs as code: "(f)" splits the command's output into lines, and compadd
    // offers each line as a pack name.
    case Kind::InstalledPack: return std::string("{local -a packs; packs=(${(f)\"$(") + kInstalledPacks + ")\"}); compadd -a packs}";
    // An action of a single space tells _arguments there are no matches but still shows the
    // message.
    case Kind::Nothing: return " ";
    }
    return " ";
}

// An option with several names lists its own names among its exclusions, so once one of them is
// given, none of them is offered again.
std::string zshOption(const Opt& o) {
    std::string exclusions;
    for (const auto& n : o.excludes) exclusions += (exclusions.empty() ? "" : " ") + n;
    if (o.names.size() > 1)
        for (const auto& n : o.names) exclusions += (exclusions.empty() ? "" : " ") + n;
    std::string spec = exclusions.empty() ? "" : "'(" + exclusions + ")'";
    // The brace list sits outside the quotes, so zsh expands it into one spec per name with the
    // same exclusions and help.
    if (o.names.size() > 1) {
        std::string braces;
        for (const auto& n : o.names) braces += (braces.empty() ? "" : ",") + n;
        spec += "{" + braces + "}";
    } else {
        spec += "'" + o.names.front() + "'";
    }
    // "=" lets a single-named option take its value after "=" or as the next word.
    spec += "'" + std::string(o.takesValue && o.names.size() == 1 ? "=" : "") + "[" + zshText(o.help) + "]";
    // The message shown while a value is completed is the last name without its two dashes. For an
    // option whose only name is short, e.g. "-x", it comes out empty. Example: '--bits=[Bits per
    // sample]:bits:(8 16)'.
    if (o.takesValue) spec += ":" + zshText(o.names.back().substr(2)) + ":" + zshCompletes(o.kind);
    return spec + "'";
}

std::string zsh(const std::vector<Opt>& top, const std::vector<Command>& commands) {
    std::string out = "#compdef yowlpad-cli\n"
                      "# zsh completion for yowlpad-cli, written by the build from the program's own commands.\n\n"
                      "_yowlpad-cli_commands() {\n"
                      "  local -a commands=(\n";
    for (const Command& c : commands)
        if (c.depth == 1) out += "    '" + c.name + ":" + zshText(c.summary) + "'\n";
    out += "  )\n"
           "  _describe -t commands 'yowlpad-cli command' commands\n"
           "}\n\n"
           "_yowlpad-cli() {\n"
           "  local curcontext=$curcontext state line ret=1\n"
           "  typeset -A opt_args\n"
           "  _arguments -C \\\n";
    // Every top-level option excludes "-", meaning all options, and "*", meaning the rest
    // arguments. Once one is given, no other option and no command's words from the '*::' spec are
    // offered.
    for (const Opt& o : top) {
        Opt alone = o;
        alone.excludes = {"-", "*"};
        std::string spec = zshOption(alone);
        out += "    " + spec + " \\\n";
    }
    // '*::' narrows $words to the words from the command on, so $words[1] is the command's name in
    // the `case` below.
    out += "    '1: :_yowlpad-cli_commands' \\\n"
           "    '*:: :->args' && ret=0\n\n"
           "  case $state in\n"
           "    args)\n"
           "      curcontext=${curcontext%:*:*}:yowlpad-cli-$words[1]:\n"
           "      case $words[1] in\n";
    // One command's completion, `indent` deep: its options and arguments, or for a command of
    // commands, its commands and then each of theirs.
    const std::function<void(const Command&, const std::string&)> command = [&](const Command& c, const std::string& indent) {
        // The last word of the name: "pack install" gives "install". A name with no space gives
        // npos + 1, which is 0, so the whole name is kept.
        const std::string word = c.name.substr(c.name.rfind(' ') + 1);
        out += indent + word + ")\n";
        if (!c.subs.empty()) {
            // Each command of commands gets its own state name, so its nested _arguments -C does
            // not share the outer "args" state.
            const std::string state = "args_" + word;
            out += indent + "  local -a " + word + "_commands=(\n";
            for (const auto& [name, summary] : c.subs) out += indent + "    '" + name + ":" + zshText(summary) + "'\n";
            out += indent + "  )\n" + indent + "  _arguments -C";
            for (const Opt& o : c.opts) out += " \\\n" + indent + "    " + zshOption(o);
            out += " \\\n" + indent + "    '1: :{_describe -t commands \"yowlpad-cli " + word + " command\" " + word +
                   "_commands}' \\\n" + indent + "    '*:: :->" + state + "' && ret=0\n";
            out += indent + "  case $state in\n" + indent + "    " + state + ")\n" + indent +
                   "      curcontext=${curcontext%:*:*}:yowlpad-cli-" + word + "-$words[1]:\n" + indent +
                   "      case $words[1] in\n";
            // rfind(..., 0) == 0 tests for a prefix. The trailing space keeps "pack" from matching
            // another command whose name merely begins with "pack".
            for (const Command& nested : commands)
                if (nested.depth == 2 && nested.name.rfind(c.name + " ", 0) == 0) command(nested, indent + "        ");
            out += indent + "      esac\n" + indent + "      ;;\n" + indent + "  esac\n" + indent + ";;\n";
            return;
        }
        out += indent + "  _arguments";
        for (const Opt& o : c.opts) out += " \\\n" + indent + "    " + zshOption(o);
        // zsh numbers normal arguments from 1, while `args` counts from 0, so i + 1 is used here;
        // a `many` argument becomes the rest spec "*".
        for (std::size_t i = 0; i < c.args.size(); ++i)
            out += " \\\n" + indent + "    '" + (c.args[i].many ? std::string("*") : std::to_string(i + 1)) + ":" +
                   c.args[i].name + ":" + zshCompletes(c.args[i].kind) + "'";
        out += " && ret=0\n" + indent + "  ;;\n";
    };
    // Only commands at depth 1 are written from here; commands at depth 2 are reached through the
    // recursion above.
    for (const Command& c : commands)
        if (c.depth == 1) command(c, "        ");
    out += "      esac\n"
           "      ;;\n"
           "  esac\n"
           "  return ret\n"
           "}\n\n"
           "_yowlpad-cli \"$@\"\n";
    return out;
}

// ---- fish ------------------------------------------------------------------------------------

std::string fishText(const std::string& text) {
    // A fish single-quoted string in which only a quote and a backslash need a backslash: it's
    // gives 'it\'s'.
    std::string out = "'";
    for (char ch : text) {
        if (ch == '\'' || ch == '\\') out += '\\';
        out += ch;
    }
    return out + "'";
}

// Arguments of `complete` that offer the words of `kind`.
std::string fishCompletes(Kind kind) {
    switch (kind) {
    // -k keeps the helper's order. The single-quoted command substitution runs each time a
    // completion is asked for, and yields the matching files plus folders to go into.
    case Kind::FastFile: return "-k -a '(__yowlpad_cli_files ffl)'";
    case Kind::Backup: return "-k -a '(__yowlpad_cli_files bak)'";
    case Kind::Wav: return "-k -a '(__yowlpad_cli_files wav)'";
    case Kind::Audio: {
        std::string exts;
        for (const char* e : kAudioExtensions) exts += std::string(" ") + e;
        return "-k -a '(__yowlpad_cli_files" + exts + ")'";
    }
    case Kind::Folder: return "-a '(__fish_complete_directories)'";
    // -F turns file completion back on for this word only; the script's global "complete -c
    // yowlpad-cli -f" turns it off everywhere else.
    case Kind::AnyFile: return "-F";
    case Kind::Bits: return "-a '8 16'";
    case Kind::Archive: {
        std::string exts;
        for (const char* e : kArchiveExtensions) exts += std::string(" ") + e;
        return "-k -a '(__yowlpad_cli_files" + exts + ")'";
    }
    case Kind::InstalledPack: return std::string("-a '(") + kInstalledPacks + ")'";
    // An empty result gives no rule for an argument (see below). For an option it leaves just -r,
    // with nothing offered.
    case Kind::Nothing: return "";
    }
    return "";
}

std::string fish(const std::vector<Opt>& top, const std::vector<Command>& commands) {
    std::string names;
    for (const Command& c : commands)
        if (c.depth == 1) names += (names.empty() ? "" : " ") + c.name;
    // The position helper gets the 1-based index of the first word after the command in
    // "commandline -opc". For "yowlpad-cli pack install a.zip", depth 2 gives index 4, the words
    // [a.zip] give n=1, and the next argument is number 1.
    std::string out =
        "# fish completion for yowlpad-cli, written by the build from the program's own commands.\n\n"
        "# Files with one of the given extensions, in any case, and folders to go into.\n"
        "function __yowlpad_cli_files\n"
        "    set -l token (commandline -ct)\n"
        "    for f in $token*\n"
        "        if test -d $f\n"
        "            echo $f/\n"
        "        else\n"
        "            for ext in $argv\n"
        "                if string match -qi -- \"*.$ext\" $f\n"
        "                    echo $f\n"
        "                    break\n"
        "                end\n"
        "            end\n"
        "        end\n"
        "    end\n"
        "end\n\n"
        "# The number of the argument being completed (from 0): the words from the one numbered by the\n"
        "# first argument on that are neither options nor the values of the options given after it;\n"
        "# -1 for an option's value.\n"
        "function __yowlpad_cli_position\n"
        "    set -l n 0\n"
        "    set -l skip 0\n"
        "    set -l from $argv[1]\n"
        "    set -e argv[1]\n"
        "    set -l words (commandline -opc)\n"
        "    if test (count $words) -lt $from\n"
        "        set words\n"
        "    else\n"
        "        set words $words[$from..-1]\n"
        "    end\n"
        "    for w in $words\n"
        "        if test $skip = 1\n"
        "            set skip 0\n"
        "        else if string match -q -- '-*' $w\n"
        "            if contains -- $w $argv\n"
        "                set skip 1\n"
        "            end\n"
        "        else\n"
        "            set n (math $n + 1)\n"
        "        end\n"
        "    end\n"
        "    # The word being completed is an option's value, not an argument.\n"
        "    if test $skip = 1\n"
        "        echo -1\n"
        "    else\n"
        "        echo $n\n"
        "    end\n"
        "end\n\n"
        "set -l commands " + names + "\n"
        "complete -c yowlpad-cli -f\n";
    // Top-level options and commands are offered only until a command's name has been seen.
    const std::string none = "-n \"not __fish_seen_subcommand_from $commands\"";
    for (const Opt& o : top) {
        out += "complete -c yowlpad-cli " + none;
        // A name of two characters such as "-o" is short (-s o); any other is long, with its
        // dashes removed (-l output).
        for (const auto& n : o.names) out += n.size() == 2 ? " -s " + n.substr(1) : " -l " + n.substr(2);
        out += " -d " + fishText(o.help) + "\n";
    }
    for (const Command& c : commands)
        if (c.depth == 1) out += "complete -c yowlpad-cli " + none + " -a " + c.name + " -d " + fishText(c.summary) + "\n";
    std::string parents;
    for (const Command& c : commands)
        if (!c.subs.empty()) parents += " " + c.name;
    for (const Command& c : commands) {
        out += "\n";
        // Within a command of commands, its own are offered until one is given; a command's name
        // that is also one of theirs ("list", "restore") counts only outside them.
        std::string in;
        if (c.depth == 2) {
            const std::string parent = c.name.substr(0, c.name.find(' '));
            in = "__fish_seen_subcommand_from " + parent + "; and __fish_seen_subcommand_from " + c.name.substr(parent.size() + 1);
        } else if (!c.subs.empty()) {
            std::string subs;
            for (const auto& [name, summary] : c.subs) subs += " " + name;
            in = "__fish_seen_subcommand_from " + c.name + "; and not __fish_seen_subcommand_from" + subs;
            for (const auto& [name, summary] : c.subs)
                out += "complete -c yowlpad-cli -n '" + in + "' -a " + name + " -d " + fishText(summary) + "\n";
        } else {
            in = "__fish_seen_subcommand_from " + c.name + (parents.empty() ? "" : "; and not __fish_seen_subcommand_from" + parents);
        }
        // Collects the value-taking option names passed to __yowlpad_cli_position, so their values
        // are skipped and not counted as arguments.
        std::string valued;
        for (const Opt& o : c.opts) {
            out += "complete -c yowlpad-cli -n '" + in + "'";
            for (const auto& n : o.names) {
                out += n.size() == 2 ? " -s " + n.substr(1) : " -l " + n.substr(2);
                if (o.takesValue) valued += " " + n;
            }
            // -r makes fish complete the option's value with the rule that follows.
            if (o.takesValue) out += " -r " + fishCompletes(o.kind);
            out += " -d " + fishText(o.help) + "\n";
        }
        for (std::size_t i = 0; i < c.args.size(); ++i) {
            const std::string completes = fishCompletes(c.args[i].kind);
            // A Nothing argument gets no rule at all, and with the global -f nothing is offered
            // for it.
            if (completes.empty()) continue;
            // A `many` argument completes at its own place and at every place after it.
            const std::string test = c.args[i].many ? "-ge" : "-eq";
            // depth + 2 is the index of the first word after the command: the program is word 1, a
            // command at depth 1 is word 2, and a command at depth 2 is word 3.
            out += "complete -c yowlpad-cli -n '" + in + "; and test (__yowlpad_cli_position " + std::to_string(c.depth + 2) +
                   valued + ") " + test +
                   " " + std::to_string(i) + "' " + completes + "\n";
        }
    }
    return out;
}

} // namespace

// Exits with 2 on wrong usage and 1 when a file cannot be written.
int main(int argc, char** argv) {
    if (argc != 2) {
        std::cerr << "usage: write_completions OUT_FOLDER\n";
        return 2;
    }
    // The app is built by the program's own buildApp, so the scripts follow its commands, options
    // and descriptions.
    CLI::App app{yp::cli::kProgramDescription, "yowlpad-cli"};
    int exitCode = 0;
    yp::cli::buildApp(app, exitCode);

    std::vector<Opt> top;
    // Top-level options are passed an empty command, so none of kindOf's command-specific cases
    // applies to them.
    for (const CLI::Option* opt : app.get_options()) top.push_back(optOf("", opt));
    std::vector<Command> commands;
    // Only two levels are read: each command and its own commands. A command at depth 2 is named
    // with its parent's name.
    for (const CLI::App* sub : app.get_subcommands({})) {
        commands.push_back(commandOf(sub));
        for (const CLI::App* nested : sub->get_subcommands({})) commands.push_back(commandOf(nested, sub->get_name()));
    }
    // The scripts list commands in name order, e.g. "pack" before "pack install".
    std::sort(commands.begin(), commands.end(), [](const Command& a, const Command& b) { return a.name < b.name; });

    const std::filesystem::path dir = argv[1];
    // Creates the folder and any missing parents; a folder that already exists is fine.
    std::filesystem::create_directories(dir);
    // All three texts are built before any file is opened.
    const std::pair<const char*, std::string> files[] = {
        {"yowlpad-cli.bash", bash(top, commands)},
        {"_yowlpad-cli", zsh(top, commands)},
        {"yowlpad-cli.fish", fish(top, commands)},
    };
    for (const auto& [name, text] : files) {
        // Binary mode writes "\n" as it stands, so the scripts get no carriage returns on any
        // platform.
        std::ofstream out(dir / name, std::ios::binary);
        out << text;
        // A failed flush stops the program with 1; the files written before the failing one stay
        // in place.
        if (!out.flush()) {
            std::cerr << "write_completions: cannot write " << (dir / name).string() << '\n';
            return 1;
        }
    }
    return 0;
}
