#include "cli/app.hpp"

#include "cli/commands.hpp"
#include "info/helptext.hpp"

#include <CLI/CLI.hpp>

#include <algorithm>
#include <memory>

namespace yp::cli {
namespace {

// A command's one-line summary: the first sentence of its description.
std::string summary(const std::string& description) {
    const auto end = description.find(". ");
    return end == std::string::npos ? description : description.substr(0, end + 1);
}

// The commands in their groups, the groups in the order a user meets them.
std::vector<std::pair<std::string, std::vector<const CLI::App*>>> grouped(const CLI::App* app) {
    std::vector<std::pair<std::string, std::vector<const CLI::App*>>> groups;
    for (const char* name : kCommandGroups) groups.push_back({name, {}});
    for (const CLI::App* command : app->get_subcommands({})) {
        if (command->get_name().empty() || command->get_group().empty()) continue;
        auto group = std::find_if(groups.begin(), groups.end(),
                                  [&](const auto& g) { return g.first == command->get_group(); });
        if (group == groups.end()) group = groups.insert(groups.end(), {command->get_group(), {}});
        group->second.push_back(command);
    }
    for (auto& [name, commands] : groups)
        std::sort(commands.begin(), commands.end(),
                  [](const CLI::App* a, const CLI::App* b) { return a->get_name() < b->get_name(); });
    std::erase_if(groups, [](const auto& g) { return g.second.empty(); });
    return groups;
}

// CLI11's help, laid out for reading: descriptions wrapped to the terminal's usual width, the
// commands in their groups with a one-line summary each, and --help-all written so that
// help2man makes the manual page from it (every command with its arguments and options, then
// the exit codes, the environment, the files and examples).
class HelpFormatter : public CLI::Formatter {
public:
    HelpFormatter() {
        label("SUBCOMMAND", "COMMAND");
        label("Positionals", "Arguments");
        column_width(helptext::kTextColumn);
    }

    std::string make_help(const CLI::App* app, std::string name, CLI::AppFormatMode mode) const override {
        if (app->get_parent() != nullptr || mode == CLI::AppFormatMode::Sub) return Formatter::make_help(app, name, mode);
        std::string out = make_description(app) + make_usage(app, name) + make_groups(app, mode) +
                          make_subcommands(app, mode) + "\n";
        if (mode == CLI::AppFormatMode::All) {
            // help2man files everything after "Environment:" under that section and the ones
            // after it: the table comes first.
            out += make_footer(app) + "\n" + helptext::environment() + "\n" + helptext::files() + "\n" + examples();
        } else {
            out += helptext::wrap("yowlpad-cli COMMAND --help describes a command, its arguments and options; "
                                  "yowlpad-cli --help-all describes them all.",
                                  0, 0) +
                   "\n\n" + make_footer(app);
        }
        return out;
    }

    std::string make_description(const CLI::App* app) const override {
        const std::string text = Formatter::make_description(app);
        if (text.empty()) return text;
        // A command's description is a paragraph: a blank line sets it off from its usage.
        return helptext::wrap(text, 0, 0) + (app->get_parent() ? "\n\n" : "\n");
    }

    std::string make_option(const CLI::Option* opt, bool positional) const override {
        return option(opt, positional, 2);
    }

    std::string make_subcommands(const CLI::App* app, CLI::AppFormatMode mode) const override {
        std::string out;
        for (const auto& [group, commands] : grouped(app)) {
            out += "\n" + group + ":\n";
            for (const CLI::App* command : commands)
                out += mode == CLI::AppFormatMode::All ? make_expanded(command) : make_subcommand(command);
        }
        return out;
    }

    std::string make_subcommand(const CLI::App* command) const override {
        return helptext::entry(command->get_name(), summary(command->get_description()));
    }

    // A command in full: its usage, its description, then each argument and option.
    // A command of commands ("pack install") is written out in full after the command it belongs to.
    std::string make_expanded(const CLI::App* command) const override {
        std::string path = command->get_name();
        for (const CLI::App* up = command->get_parent(); up; up = up->get_parent()) path = up->get_name() + " " + path;
        std::string usage = make_usage(command, path);
        usage = usage.substr(usage.find(':') + 2);
        std::string out = "  " + usage + helptext::wrap(command->get_description(), 6, 6) + "\n";
        const auto options = command->get_options([command](const CLI::Option* opt) {
            return !opt->get_group().empty() && opt != command->get_help_ptr() && opt != command->get_help_all_ptr();
        });
        for (const CLI::Option* opt : options) out += option(opt, opt->get_positional(), 4);
        out += "\n";
        for (const CLI::App* sub : command->get_subcommands({})) out += make_expanded(sub);
        return out;
    }

private:
    std::string option(const CLI::Option* opt, bool positional, std::size_t indent) const {
        return helptext::entry(make_option_name(opt, positional) + make_option_opts(opt), make_option_desc(opt),
                               indent);
    }

    static std::string examples() {
        // Each example: what it does (a sentence, no colon at its end, which help2man would take
        // for a heading), then its commands.
        return "Examples:\n"
               "In the game's fast-file folder (cd ~/Games/AvP/fastfile): list the sounds of a level's fast\n"
               "file, then take one out.\n"
               "  $ yowlpad-cli list SND12.FFL\n"
               "  $ yowlpad-cli extract SND12.FFL roar.wav -o roar.wav\n\n"
               "Put an edited WAV back, converting it if the game would not play it as it is.\n"
               "  $ yowlpad-cli import --convert SND12.FFL roar.wav roar.wav\n\n"
               "Take a level's sounds out as a pack, and after editing put them all back in one pass.\n"
               "  $ yowlpad-cli extract SND12.FFL --all snd12-pack\n"
               "  $ yowlpad-cli apply --dry-run SND12.FFL snd12-pack\n"
               "  $ yowlpad-cli apply SND12.FFL snd12-pack\n\n"
               "See what changed since the backup, and whether the game plays every sound.\n"
               "  $ yowlpad-cli diff SND12.FFL\n"
               "  $ yowlpad-cli check ~/Games/AvP\n\n"
               "Convert any audio into a WAV the game plays.\n"
               "  $ yowlpad-cli convert --fit howl.flac howl.wav\n\n"
               "Install two sound mods, see which wins a sound both change, take one off, and go back.\n"
               "  $ yowlpad-cli pack install marine-voices.zip\n"
               "  $ yowlpad-cli pack install alien-hiss.7z\n"
               "  $ yowlpad-cli pack conflicts\n"
               "  $ yowlpad-cli pack remove \"Marine Voices\"\n"
               "  $ yowlpad-cli history\n"
               "  $ yowlpad-cli vanilla\n\n"
               "Find a sound across the whole game, and the sounds the game keeps in several fast files.\n"
               "  $ yowlpad-cli find scream\n"
               "  $ yowlpad-cli copies\n";
    }
};

} // namespace

void buildApp(CLI::App& app, int& exitCode) {
    app.name("yowlpad-cli");
    // Commands take the formatter over as they are added.
    app.formatter(std::make_shared<HelpFormatter>());
    app.set_version_flag("--version", "yowlpad-cli " YOWLPAD_VERSION);
    app.require_subcommand(1);
    for (const auto& reg : registry()) reg(app, exitCode);
    // Set after the commands are added, which would otherwise each take them over: a command's
    // help names its own codes.
    app.set_help_all_flag("--help-all", "Print every command with its arguments and options, the exit codes, the "
                                        "environment, the files and examples, and exit");
    app.footer(exitCodeTable());
}

} // namespace yp::cli
