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
#include <iostream>
#include <string>
#include <vector>

namespace {

// What a word is completed with.
enum class Kind { Nothing, FastFile, Backup, Wav, Audio, Folder, AnyFile, Bits };

// The kind of a command's argument or option, by the name the program gives it: the names say
// what they hold (FILE is a fast file, DIR a folder, WAV a WAV file, IN any audio).
Kind kindOf(const std::string& command, const std::string& name) {
    if (name == "FILE") return Kind::FastFile;
    if (name == "BACKUP") return Kind::Backup;
    if (name == "WAV") return Kind::Wav;
    if (name == "IN") return Kind::Audio;
    if (name == "OUT") return command == "build" ? Kind::FastFile : Kind::Wav;
    if (name == "DIR" || name == "--fastfile-dir" || name == "--all") return Kind::Folder;
    if (name == "PATH" || name == "--output") return Kind::AnyFile;
    if (name == "--bits") return Kind::Bits;
    return Kind::Nothing;  // a sound's name or index, an internal path, a rate
}

const char* const kAudioExtensions[] = {"wav", "flac", "ogg", "oga", "opus", "mp3", "aif", "aiff"};

struct Opt {
    std::vector<std::string> names;  // "-o", "--output"
    std::string help;
    bool takesValue = false;
    Kind kind = Kind::Nothing;
    std::vector<std::string> excludes;
};

struct Arg {
    std::string name;
    Kind kind = Kind::Nothing;
    bool many = false;
};

struct Command {
    std::string name;
    std::string summary;
    std::vector<Opt> opts;
    std::vector<Arg> args;
};

std::string firstSentence(const std::string& text) {
    const auto end = text.find(". ");
    std::string s = end == std::string::npos ? text : text.substr(0, end + 1);
    if (!s.empty() && s.back() == '.') s.pop_back();
    return s;
}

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
    o.takesValue = opt->get_expected_min() > 0;  // a flag expects no value
    o.kind = kindOf(command, o.names.back());
    for (const CLI::Option* other : opt->get_excludes())
        for (const auto& n : namesOf(other)) o.excludes.push_back(n);
    return o;
}

Command commandOf(const CLI::App* app) {
    Command c;
    c.name = app->get_name();
    c.summary = firstSentence(app->get_description());
    for (const CLI::Option* opt : app->get_options()) {
        if (opt->get_positional()) {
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
    switch (kind) {
    case Kind::FastFile: return "_filedir ffl";
    case Kind::Backup: return "_filedir bak";
    case Kind::Wav: return "_filedir wav";
    case Kind::Audio: {
        std::string alts;
        for (const char* e : kAudioExtensions) alts += (alts.empty() ? "" : "|") + std::string(e);
        return "_filedir '@(" + alts + ")'";
    }
    case Kind::Folder: return "_filedir -d";
    case Kind::AnyFile: return "_filedir";
    case Kind::Bits: return "COMPREPLY=($(compgen -W '8 16' -- \"$cur\"))";
    case Kind::Nothing: return ":";
    }
    return ":";
}

std::string bash(const std::vector<Opt>& top, const std::vector<Command>& commands) {
    std::string names, topNames;
    for (const Command& c : commands) names += (names.empty() ? "" : " ") + c.name;
    for (const Opt& o : top)
        for (const auto& n : o.names) topNames += (topNames.empty() ? "" : " ") + n;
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
    for (const Command& c : commands) {
        std::string valued, all, prevCases;
        for (const Opt& o : c.opts) {
            std::string alts;
            for (const auto& n : o.names) {
                all += (all.empty() ? "" : " ") + n;
                if (o.takesValue) valued += " " + n;
                alts += (alts.empty() ? "" : "|") + n;
            }
            if (o.takesValue) prevCases += "                " + alts + ") " + bashCompletes(o.kind) + "; return ;;\n";
        }
        out += "        " + c.name + ")\n";
        if (!prevCases.empty()) out += "            case $prev in\n" + prevCases + "            esac\n";
        out += "            if [[ $cur == -* ]]; then\n"
               "                COMPREPLY=($(compgen -W '" + all + "' -- \"$cur\"))\n"
               "                return\n"
               "            fi\n";
        if (!c.args.empty()) {
            out += "            case $(_yowlpad_cli_position $at" + valued + ") in\n";
            for (std::size_t i = 0; i < c.args.size(); ++i)
                out += "                " + (c.args[i].many ? std::string("*") : std::to_string(i)) + ") " +
                       bashCompletes(c.args[i].kind) + " ;;\n";
            out += "            esac\n";
        }
        out += "            ;;\n";
    }
    out += "    esac\n"
           "} &&\n"
           "    complete -F _yowlpad_cli yowlpad-cli\n";
    return out;
}

// ---- zsh -------------------------------------------------------------------------------------

// Text inside an _arguments spec or a _describe entry, itself inside single quotes.
std::string zshText(const std::string& text) {
    std::string out;
    for (char ch : text) {
        if (ch == '\'') out += "'\\''";
        else if (ch == '[' || ch == ']' || ch == ':' || ch == '\\') out += std::string("\\") + ch;
        else out += ch;
    }
    return out;
}

std::string zshFiles(const std::string& extensions) {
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
    case Kind::Bits: return "(8 16)";
    case Kind::Nothing: return " ";
    }
    return " ";
}

std::string zshOption(const Opt& o) {
    std::string exclusions;
    for (const auto& n : o.excludes) exclusions += (exclusions.empty() ? "" : " ") + n;
    if (o.names.size() > 1)
        for (const auto& n : o.names) exclusions += (exclusions.empty() ? "" : " ") + n;
    std::string spec = exclusions.empty() ? "" : "'(" + exclusions + ")'";
    if (o.names.size() > 1) {
        std::string braces;
        for (const auto& n : o.names) braces += (braces.empty() ? "" : ",") + n;
        spec += "{" + braces + "}";
    } else {
        spec += "'" + o.names.front() + "'";
    }
    spec += "'" + std::string(o.takesValue && o.names.size() == 1 ? "=" : "") + "[" + zshText(o.help) + "]";
    if (o.takesValue) spec += ":" + zshText(o.names.back().substr(2)) + ":" + zshCompletes(o.kind);
    return spec + "'";
}

std::string zsh(const std::vector<Opt>& top, const std::vector<Command>& commands) {
    std::string out = "#compdef yowlpad-cli\n"
                      "# zsh completion for yowlpad-cli, written by the build from the program's own commands.\n\n"
                      "_yowlpad-cli_commands() {\n"
                      "  local -a commands=(\n";
    for (const Command& c : commands) out += "    '" + c.name + ":" + zshText(c.summary) + "'\n";
    out += "  )\n"
           "  _describe -t commands 'yowlpad-cli command' commands\n"
           "}\n\n"
           "_yowlpad-cli() {\n"
           "  local curcontext=$curcontext state line ret=1\n"
           "  typeset -A opt_args\n"
           "  _arguments -C \\\n";
    for (const Opt& o : top) {
        Opt alone = o;
        alone.excludes = {"-", "*"};
        std::string spec = zshOption(alone);
        out += "    " + spec + " \\\n";
    }
    out += "    '1: :_yowlpad-cli_commands' \\\n"
           "    '*:: :->args' && ret=0\n\n"
           "  case $state in\n"
           "    args)\n"
           "      curcontext=${curcontext%:*:*}:yowlpad-cli-$words[1]:\n"
           "      case $words[1] in\n";
    for (const Command& c : commands) {
        out += "        " + c.name + ")\n          _arguments";
        for (const Opt& o : c.opts) out += " \\\n            " + zshOption(o);
        for (std::size_t i = 0; i < c.args.size(); ++i)
            out += " \\\n            '" + (c.args[i].many ? std::string("*") : std::to_string(i + 1)) + ":" +
                   c.args[i].name + ":" + zshCompletes(c.args[i].kind) + "'";
        out += " && ret=0\n          ;;\n";
    }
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
    case Kind::FastFile: return "-k -a '(__yowlpad_cli_files ffl)'";
    case Kind::Backup: return "-k -a '(__yowlpad_cli_files bak)'";
    case Kind::Wav: return "-k -a '(__yowlpad_cli_files wav)'";
    case Kind::Audio: {
        std::string exts;
        for (const char* e : kAudioExtensions) exts += std::string(" ") + e;
        return "-k -a '(__yowlpad_cli_files" + exts + ")'";
    }
    case Kind::Folder: return "-a '(__fish_complete_directories)'";
    case Kind::AnyFile: return "-F";
    case Kind::Bits: return "-a '8 16'";
    case Kind::Nothing: return "";
    }
    return "";
}

std::string fish(const std::vector<Opt>& top, const std::vector<Command>& commands) {
    std::string names;
    for (const Command& c : commands) names += (names.empty() ? "" : " ") + c.name;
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
        "# The number of the argument being completed (from 0): the words after the command that are\n"
        "# neither options nor the values of the options given as arguments; -1 for an option's value.\n"
        "function __yowlpad_cli_position\n"
        "    set -l n 0\n"
        "    set -l skip 0\n"
        "    for w in (commandline -opc)[3..-1]\n"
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
    const std::string none = "-n \"not __fish_seen_subcommand_from $commands\"";
    for (const Opt& o : top) {
        out += "complete -c yowlpad-cli " + none;
        for (const auto& n : o.names) out += n.size() == 2 ? " -s " + n.substr(1) : " -l " + n.substr(2);
        out += " -d " + fishText(o.help) + "\n";
    }
    for (const Command& c : commands)
        out += "complete -c yowlpad-cli " + none + " -a " + c.name + " -d " + fishText(c.summary) + "\n";
    for (const Command& c : commands) {
        out += "\n";
        const std::string in = "__fish_seen_subcommand_from " + c.name;
        std::string valued;
        for (const Opt& o : c.opts) {
            out += "complete -c yowlpad-cli -n '" + in + "'";
            for (const auto& n : o.names) {
                out += n.size() == 2 ? " -s " + n.substr(1) : " -l " + n.substr(2);
                if (o.takesValue) valued += " " + n;
            }
            if (o.takesValue) out += " -r " + fishCompletes(o.kind);
            out += " -d " + fishText(o.help) + "\n";
        }
        for (std::size_t i = 0; i < c.args.size(); ++i) {
            const std::string completes = fishCompletes(c.args[i].kind);
            if (completes.empty()) continue;
            const std::string test = c.args[i].many ? "-ge" : "-eq";
            out += "complete -c yowlpad-cli -n '" + in + "; and test (__yowlpad_cli_position" + valued + ") " + test +
                   " " + std::to_string(i) + "' " + completes + "\n";
        }
    }
    return out;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::cerr << "usage: write_completions OUT_FOLDER\n";
        return 2;
    }
    CLI::App app{yp::cli::kProgramDescription, "yowlpad-cli"};
    int exitCode = 0;
    yp::cli::buildApp(app, exitCode);

    std::vector<Opt> top;
    for (const CLI::Option* opt : app.get_options()) top.push_back(optOf("", opt));
    std::vector<Command> commands;
    for (const CLI::App* sub : app.get_subcommands({})) commands.push_back(commandOf(sub));
    std::sort(commands.begin(), commands.end(), [](const Command& a, const Command& b) { return a.name < b.name; });

    const std::filesystem::path dir = argv[1];
    std::filesystem::create_directories(dir);
    const std::pair<const char*, std::string> files[] = {
        {"yowlpad-cli.bash", bash(top, commands)},
        {"_yowlpad-cli", zsh(top, commands)},
        {"yowlpad-cli.fish", fish(top, commands)},
    };
    for (const auto& [name, text] : files) {
        std::ofstream out(dir / name, std::ios::binary);
        out << text;
        if (!out.flush()) {
            std::cerr << "write_completions: cannot write " << (dir / name).string() << '\n';
            return 1;
        }
    }
    return 0;
}
