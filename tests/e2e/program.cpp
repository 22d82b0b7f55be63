/*
 * Lays out a throwaway installation of yowlpad under one temporary root and runs it as a child
 * process with an environment built only from that root. The Installation constructor makes the
 * folders, copies the executable and staged files from the build folder named by YOWLPAD_BIN_DIR,
 * writes the demo game and points avp.ovr at it; installFromBuild can later swap that copy for a
 * cmake install. Program::start forks and execs with Installation::environment, running reaps the
 * child with a non-blocking waitpid and keeps its exit code, waitExit polls running, and stop
 * escalates from SIGTERM to SIGKILL.
 */
#include "tests/e2e/program.hpp"

#include "tests/support/demogame.hpp"

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace fs = std::filesystem;

namespace yp::e2e {

std::string buildFolder() {
    const char* dir = std::getenv("YOWLPAD_BIN_DIR");
    // Every Installation and every installFromBuild call goes through here, so they throw when the
    // variable is unset or empty.
    if (!dir || !*dir) throw std::runtime_error("YOWLPAD_BIN_DIR is not set: run the end-to-end tests through ctest");
    return dir;
}

bool fileExists(const std::string& path) {
    std::error_code ec;
    // The error_code overload turns a path that cannot be examined into false instead of an
    // exception.
    return fs::exists(path, ec);
}

Installation::Installation() {
    root = dir_.path();
    programFolder = (fs::path(root) / "program").string();
    gameFolder = (fs::path(root) / "game").string();
    fastFileFolder = gameFolder + "/fastfile";
    wavFolder = gameFolder + "/wavs";
    homeFolder = (fs::path(root) / "home").string();
    registryFile = homeFolder + "/.config/yowlpad/system.reg";
    runtimeFolder = (fs::path(root) / "run").string();
    audioFile = (fs::path(root) / "audio.raw").string();
    outFolder = (fs::path(root) / "out").string();
    logFile = (fs::path(root) / "yowlpad.log").string();

    const fs::path build(buildFolder());
    fs::create_directories(programFolder);
    // A copy, not a link: the program folder is the folder of the running executable.
    fs::copy_file(build / "yowlpad", fs::path(programFolder) / "yowlpad");
    // A build without snd or skins still installs; the folder is simply absent from the copy.
    for (const char* sub : {"snd", "skins"})
        if (fs::is_directory(build / sub))
            fs::copy(build / sub, fs::path(programFolder) / sub, fs::copy_options::recursive);
    // Only files directly in the build folder are taken, not ones in its subfolders.
    for (const auto& entry : fs::directory_iterator(build))
        if (entry.is_regular_file() && (entry.path().extension() == ".html" || entry.path().extension() == ".css"))
            fs::copy_file(entry.path(), fs::path(programFolder) / entry.path().filename());

    test::writeDemoGame(gameFolder);
    // The override file holds the game folder's path and a newline.
    std::ofstream(fs::path(programFolder) / "avp.ovr") << gameFolder << "\n";

    fs::create_directories(fs::path(registryFile).parent_path());
    fs::create_directories(runtimeFolder);
    // Replace, not add: group and other lose all access, leaving the folder at mode 0700.
    fs::permissions(runtimeFolder, fs::perms::owner_all, fs::perm_options::replace);
    fs::create_directories(outFolder);
}

std::string Installation::installFromBuild() {
    const std::string prefix = (fs::path(root) / "prefix").string();
    // cmake's output and errors go to install.log under the root, which is read back into the
    // exception when the command returns nonzero.
    const std::string command = std::string(YOWLPAD_CMAKE) + " --install '" + buildFolder() + "' --prefix '" + prefix +
                                "' >'" + root + "/install.log' 2>&1";
    if (std::system(command.c_str()) != 0)
        throw std::runtime_error("cmake --install failed: " + readFile(root + "/install.log"));
    // The copied folder, and the avp.ovr inside it, are removed; the override is therefore
    // rewritten in the user's data folder for the installed copy.
    fs::remove_all(programFolder);
    programFolder = prefix + "/bin";
    const fs::path data = fs::path(homeFolder) / ".local/share/yowlpad";
    fs::create_directories(data);
    std::ofstream(data / "avp.ovr") << gameFolder << "\n";
    return prefix;
}

std::vector<std::string> Installation::environment(const std::string& display) const {
    const char* path = std::getenv("PATH");
    std::vector<std::string> env = {
        "PATH=" + std::string(path ? path : "/usr/bin:/bin"),
        "HOME=" + homeFolder,
        "XDG_CONFIG_HOME=" + homeFolder + "/.config",
        "XDG_RUNTIME_DIR=" + runtimeFolder,
        "TMPDIR=" + runtimeFolder,
        "YOWLPAD_REGISTRY=" + registryFile,
        "DISPLAY=" + display,
        "QT_QPA_PLATFORM=xcb",
        "LANG=C.UTF-8",
        // Played sounds go to a file the test reads back.
        "SDL_AUDIODRIVER=disk",
        "SDL_DISKAUDIOFILE=" + audioFile,
        // No desktop session: no accessibility bus to look for.
        "NO_AT_BRIDGE=1",
    };
    // A sanitized build's program runs with the suite's sanitizer settings (leak suppressions included).
    for (const char* name : {"ASAN_OPTIONS", "UBSAN_OPTIONS", "LSAN_OPTIONS"})
        if (const char* value = std::getenv(name)) env.push_back(std::string(name) + "=" + value);
    for (const auto& [name, value] : extraEnvironment) {
        // Any entry starting with "NAME=" is erased before the new one is appended. For example,
        // {"LANG", "de_DE"} drops "LANG=C.UTF-8"; of two extras with one name, the later wins.
        std::erase_if(env, [&name](const std::string& e) { return e.starts_with(name + "="); });
        env.push_back(name + "=" + value);
    }
    return env;
}

Program::~Program() { stop(); }

bool Program::start(const Installation& inst, const std::string& display, const std::vector<std::string>& args,
                    std::string& why) {
    const std::string exe = inst.programFolder + "/yowlpad";
    std::vector<std::string> argv = {exe};
    argv.insert(argv.end(), args.begin(), args.end());
    const std::vector<std::string> env = inst.environment(display);
    // The char* arrays point into argv and env, which outlive execve; building them before the
    // fork leaves the child only system calls to make.
    std::vector<char*> cargv, cenv;
    for (const std::string& a : argv) cargv.push_back(const_cast<char*>(a.c_str()));
    cargv.push_back(nullptr);
    for (const std::string& e : env) cenv.push_back(const_cast<char*>(e.c_str()));
    cenv.push_back(nullptr);

    // Cleared so that waitExit after this start never reports the previous run's exit code.
    status_.reset();
    const pid_t pid = ::fork();
    if (pid < 0) {
        why = "fork failed";
        return false;
    }
    if (pid == 0) {
        // The program goes with the test, however the test ends.
        ::prctl(PR_SET_PDEATHSIG, SIGTERM);
        const int log = ::open(inst.logFile.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
        // If the log cannot be opened, the program writes to the test's own stdout and stderr.
        if (log >= 0) {
            ::dup2(log, 1);
            ::dup2(log, 2);
        }
        ::chdir(inst.homeFolder.c_str());
        ::execve(exe.c_str(), cargv.data(), cenv.data());
        ::_exit(127);
    }
    pid_ = pid;
    return true;
}

bool Program::running() {
    if (pid_ <= 0) return false;
    int status = 0;
    // WNOHANG returns 0 while the child runs; any result other than pid_, an error included,
    // counts as still running. Once reaped, pid_ is -1 and later calls return false at once.
    if (::waitpid(pid_, &status, WNOHANG) == pid_) {
        // A child ended by a signal is recorded as -1.
        status_ = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        pid_ = -1;
        return false;
    }
    return true;
}

std::optional<int> Program::waitExit(int timeoutMs) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    // Polls every 20 ms; with no child started it returns at once with status_, which is empty
    // after a failed fork.
    while (running()) {
        if (std::chrono::steady_clock::now() >= deadline) return std::nullopt;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return status_;
}

void Program::stop() {
    if (!running()) return;
    ::kill(pid_, SIGTERM);
    // Two seconds of grace after SIGTERM; a SIGKILLed child is reaped with a blocking wait and
    // leaves status_ empty.
    if (waitExit(2000)) return;
    ::kill(pid_, SIGKILL);
    int status = 0;
    ::waitpid(pid_, &status, 0);
    pid_ = -1;
}

} // namespace yp::e2e
