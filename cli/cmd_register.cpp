// yowlpad-cli register FILE --path P [--fastfile-dir DIR] [--yes | --no]
// Registers a fast file in the catalogue FFINFO.TXT of the fast-file folder (DIR, else the
// folder of FILE) under the internal path P, by the editor's rules: a path that belongs to
// another fast file is refused, and a file already listed under another path is moved to P
// only when the question is answered with --yes. The file counts as registered when the
// catalogue names it, exactly as when the editor loads it.
//
// Nothing written is a refusal: the reasons are on stderr, as the editor's message boxes would
// show them, and a question with no --yes/--no is one of them.
#include "cli/commands.hpp"
#include "cli/gamefolder.hpp"
#include "editor/document.hpp"
#include "editor/registration.hpp"
#include "platform/files.hpp"
#include "platform/writing.hpp"

#include <CLI/CLI.hpp>
#include <iostream>
#include <memory>

namespace yp::cli {
namespace {

struct RegisterOptions {
    std::string file;
    std::string path;
    std::string fastfileDir;
    bool yes = false;
    bool no = false;
};

struct Unanswered {};

int runRegister(const RegisterOptions& o) {
    try {
        std::string dir = o.fastfileDir;
        if (dir.empty()) dir = files::parentDir(o.file);
        if (dir.empty()) dir = ".";
        // Held from reading the catalogue to writing it: a line another writer adds meanwhile
        // would otherwise be lost, or the line chosen be another one by then.
        const files::FolderLock lock(dir);
        const auto cat = readCatalogue(dir);

        RegistrationInput in;
        in.untitled = false;
        in.unsavedMark = false;
        in.internalPath = o.path;
        in.fileName = files::fileName(o.file);
        if (cat) {
            in.fflup = cat->fflup;
            in.count = cat->count;
        }
        in.reglabel = IsRegisteredName(in.fileName, in.fflup, in.count) ? kRegisteredYes : kRegisteredNo;

        RegistrationUi ui;
        ui.message = [](const std::string& text) { std::cerr << text << "\n"; };
        ui.ask = [&o](const std::string& question) {
            if (o.yes) return true;
            if (o.no) return false;
            std::cerr << question << " (answer with --yes or --no)\n";
            throw Unanswered{};
        };
        if (!registerFastFile(in, ui, dir)) return kExitRefused;
        std::cout << "Registered: " << in.internalPath << ";" << in.fileName << "\n";
        return kExitOk;
    } catch (const Unanswered&) {
        return kExitRefused;
    } catch (const Error& e) {
        return reportError(e);
    }
}

const CommandRegistration reg([](CLI::App& app, int& exitCode) {
    auto opts = std::make_shared<RegisterOptions>();
    auto* cmd = app.add_subcommand(
        "register",
        "Register a fast file in the catalogue FFINFO.TXT. " +
            exitCodes({{kExitOk, "registered"},
                       {kExitRefused, "no catalogue, a path registered to another fast file, the file already "
                                      "registered, a changed path not answered with --yes"},
                       {kExitIoError, "the catalogue cannot be read or written"}}));
    cmd->group(kGroupFastFiles);
    cmd->add_option("FILE", opts->file, "The fast file to register")->required()->transform(inTheGame())->check(CLI::ExistingFile);
    cmd->add_option("--path", opts->path, "Internal path, e.g. sound\\Env\\MyLevel")->required();
    cmd->add_option("--fastfile-dir", opts->fastfileDir, "Folder holding FFINFO.TXT (default: the file's folder)")
        ->check(CLI::ExistingDirectory);
    auto* yes = cmd->add_flag("--yes", opts->yes, "Answer Yes to the question about a changed path");
    auto* no = cmd->add_flag("--no", opts->no, "Answer No to the question about a changed path");
    yes->excludes(no);
    cmd->callback([opts, &exitCode] { exitCode = runRegister(*opts); });
});

} // namespace
} // namespace yp::cli
