#include "platform/writing.hpp"
#include "tests/support/scopedenv.hpp"
#include "tests/support/tempdir.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace yp;
using namespace yp::test;
using namespace std::chrono_literals;

namespace {

// Another process holding an advisory lock on `path` (a folder or a file), as a second Yowlpad
// (or a killed one's leftovers still held by a live process) would; released when this goes.
class HeldElsewhere {
public:
    explicit HeldElsewhere(const std::string& path) {
        int ready[2];
        if (::pipe(ready) != 0) throw std::runtime_error("pipe");
        pid_ = ::fork();
        if (pid_ == 0) {
            const int fd = ::open(path.c_str(), O_RDONLY);
            const char ok = fd >= 0 && ::flock(fd, LOCK_EX) == 0 ? 'y' : 'n';
            (void)!::write(ready[1], &ok, 1);
            for (;;) ::pause();
        }
        ::close(ready[1]);
        char ok = 'n';
        (void)!::read(ready[0], &ok, 1);
        ::close(ready[0]);
        if (ok != 'y') throw std::runtime_error("the other process could not lock " + path);
    }
    ~HeldElsewhere() {
        ::kill(pid_, SIGKILL);
        ::waitpid(pid_, nullptr, 0);
    }

private:
    pid_t pid_ = -1;
};

bool lockableElsewhere(const std::string& dir) {
    const pid_t pid = ::fork();
    if (pid == 0) {
        const int fd = ::open(dir.c_str(), O_RDONLY);
        ::_exit(fd >= 0 && ::flock(fd, LOCK_EX | LOCK_NB) == 0 ? 0 : 1);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

} // namespace

// The new content has no name in the folder until it is complete, is never written over an
// existing file, and is gone without a trace when the write stops.
TEST(TempFile, NamedOnlyWhenCompleteAndNeverOverAnExistingFile) {
    TempDir d;
    const std::string dir = d.mkdir("fastfile");
    const std::string target = d.write("fastfile/SND12.FFL", "old");
    d.write("fastfile/tmp.ffl", "the user's own");
    {
        files::TempFile tmp(target);
        tmp.file().append(std::string("new content"));
        EXPECT_EQ(files::listDir(dir), (std::vector<std::string>{"SND12.FFL", "tmp.ffl"}));
    }
    EXPECT_EQ(files::listDir(dir), (std::vector<std::string>{"SND12.FFL", "tmp.ffl"}));
    EXPECT_EQ(d.read("fastfile/SND12.FFL"), "old");

    files::TempFile tmp(target);
    tmp.file().append(std::string("new content"));
    tmp.commitOver(target);
    EXPECT_EQ(d.read("fastfile/SND12.FFL"), "new content");
    EXPECT_EQ(d.read("fastfile/tmp.ffl"), "the user's own");
    EXPECT_EQ(files::listDir(dir).size(), 2u);
}

// A backup is put in place whole or not at all, and an existing one is never replaced.
TEST(TempFile, PublishedUnderANameThatMustNotExist) {
    TempDir d;
    const std::string dir = d.mkdir("fastfile");
    {
        files::TempFile copy(d.file("fastfile/SND12.bak"));
        copy.file().append(std::string("whole"));
        copy.seal(d.file("fastfile/SND12.bak"));
        copy.publishAs(d.file("fastfile/SND12.bak"));
    }
    EXPECT_EQ(d.read("fastfile/SND12.bak"), "whole");
    files::TempFile again(d.file("fastfile/SND12.bak"));
    again.file().append(std::string("second"));
    again.seal(d.file("fastfile/SND12.bak"));
    EXPECT_THROW(again.publishAs(d.file("fastfile/SND12.bak")), IoError);
    again.discard();
    EXPECT_EQ(d.read("fastfile/SND12.bak"), "whole");
    EXPECT_EQ(files::listDir(dir), std::vector<std::string>{"SND12.bak"});
}

TEST(TempFile, OurNamesAndNoOthers) {
    struct Case {
        const char* name;
        bool ours;
    };
    for (const Case c : {Case{".SND12.FFL.yp-0123456789abcdef.tmp", true}, Case{".a.yp-ffffffffffffffff.tmp", true},
                         Case{"tmp.ffl", false}, Case{"SND12.FFL.yp-0123456789abcdef.tmp", false},
                         Case{".SND12.FFL.yp-0123456789ABCDEF.tmp", false}, Case{".SND12.FFL.yp-0123456789abcde.tmp", false},
                         Case{".yp-0123456789abcdef.tmp", false}, Case{".SND12.FFL.0123456789abcdef.tmp", false},
                         Case{".SND12.FFL.yp-0123456789abcdef.tmp~", false}})
        EXPECT_EQ(files::isOurTemporaryName(c.name), c.ours) << c.name;
}

// What a killed run left is removed by the next writer in the folder; a file another live
// process holds, and every file of another name or kind, stays.
TEST(FolderLock, TakingItRemovesOnlyTheLeftoversOfKilledRuns) {
    TempDir d;
    const std::string dir = d.mkdir("fastfile");
    const std::string killed = d.write("fastfile/.SND12.FFL.yp-00000000000000aa.tmp", "a killed run's");
    const std::string live = d.write("fastfile/.SND12.FFL.yp-00000000000000bb.tmp", "still being written");
    d.write("fastfile/tmp.ffl", "the user's");
    d.write("fastfile/.SND12.FFL.yp-notours.tmp", "the user's");
    d.write("fastfile/.SND12.FFL.0123456789abcdef.tmp", "the user's");
    d.mkdir("fastfile/.x.yp-00000000000000cc.tmp");
    std::filesystem::create_symlink(d.write("elsewhere.txt", "kept"), d.file("fastfile/.l.yp-00000000000000dd.tmp"));
    const HeldElsewhere writer(live);
    {
        const files::FolderLock lock(dir, 0ms);
    }
    EXPECT_FALSE(files::exists(killed));
    EXPECT_EQ(d.read("fastfile/.SND12.FFL.yp-00000000000000bb.tmp"), "still being written");
    EXPECT_EQ(files::listDir(dir),
              (std::vector<std::string>{".SND12.FFL.0123456789abcdef.tmp", ".SND12.FFL.yp-00000000000000bb.tmp",
                                        ".SND12.FFL.yp-notours.tmp", ".l.yp-00000000000000dd.tmp",
                                        ".x.yp-00000000000000cc.tmp", "tmp.ffl"}));
    EXPECT_EQ(d.read("elsewhere.txt"), "kept");
}

// One writer at a time: a second one is refused once its wait runs out, naming the folder; the
// lock is one per process (taken again inside an operation that holds it), and it is free
// again once the last holder lets go.
TEST(FolderLock, ASecondWriterWaitsThenIsRefused) {
    TempDir d;
    const std::string dir = d.mkdir("fastfile");
    {
        const HeldElsewhere other(dir);
        const auto start = std::chrono::steady_clock::now();
        try {
            const files::FolderLock lock(dir, 300ms);
            ADD_FAILURE() << "taken while another process held it";
        } catch (const Refused& e) {
            EXPECT_EQ(std::string(e.what()), dir + " is being changed by another Yowlpad; try again when it has finished");
        }
        EXPECT_GE(std::chrono::steady_clock::now() - start, 300ms);
    }
    {
        const files::FolderLock outer(dir, 0ms);
        const files::FolderLock inner(dir, 0ms);
        EXPECT_FALSE(lockableElsewhere(dir));
    }
    EXPECT_TRUE(lockableElsewhere(dir));
    EXPECT_THROW(files::FolderLock(d.file("missing"), 0ms), IoError);
}

TEST(FolderLock, WaitComesFromTheEnvironment) {
    struct Case {
        const char* value;
        std::chrono::milliseconds wait;
    };
    for (const Case c : {Case{"0.25", 250ms}, Case{"3", 3000ms}, Case{"0", 0ms}, Case{"soon", 10000ms},
                         Case{"-1", 10000ms}, Case{"", 10000ms}}) {
        const ScopedEnv env("YOWLPAD_LOCK_WAIT", c.value);
        EXPECT_EQ(files::lockWait(), c.wait) << c.value;
    }
}
