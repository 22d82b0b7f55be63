// The operations that write a user's file, on a disk that really is full: a small tmpfs is
// filled up until only a little room is left, and each operation runs out of space part-way.
// Each must report the system's own "No space left on device", leave every file byte-identical
// and leave no temporary file behind; with the room given back, the same operation succeeds,
// which shows that the disk alone stopped it.

#include "platform/files.hpp"
#include "skin/skinfile.hpp"
#include "tests/support/clirun.hpp"
#include "tests/support/fflbuilder.hpp"
#include "tests/support/prerequisite.hpp"
#include "tests/support/snapshot.hpp"
#include "tests/support/systemtext.hpp"
#include "tests/support/tempdir.hpp"

#include <gtest/gtest.h>

#include <cerrno>
#include <fcntl.h>
#include <functional>
#include <linux/magic.h>
#include <map>
#include <sched.h>
#include <string>
#include <sys/mount.h>
#include <sys/statfs.h>
#include <system_error>
#include <unistd.h>
#include <vector>

using namespace yp;
using namespace yp::test;

namespace {

constexpr std::int64_t kPage = 4096;

// The mounts of this test are made in a mount namespace of the test process's own, with no
// propagation to the system's: whatever ends the process (a failed assertion, a crash, a kill
// by the test runner), its mounts go with it, and nobody else ever sees them. Returns why
// that could not be set up, or "" when it was.
const std::string& privateMounts() {
    static const std::string why = [] {
        if (::unshare(CLONE_NEWNS) != 0) return "no mount namespace of its own (unshare: " + systemText(errno) + ")";
        if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
            return "cannot make the mounts private (mount: " + systemText(errno) + ")";
        return std::string();
    }();
    return why;
}

// A tmpfs of `bytes` mounted on `dir` for the life of the object.
class SmallDisk {
public:
    SmallDisk(std::string dir, std::int64_t bytes) : dir_(std::move(dir)), bytes_(bytes) {
        why_ = privateMounts();
        if (!why_.empty()) return;
        const std::string options = "size=" + std::to_string(bytes) + ",mode=0755";
        if (::mount("tmpfs", dir_.c_str(), "tmpfs", MS_NOSUID | MS_NODEV, options.c_str()) != 0) {
            why_ = "cannot mount a tmpfs (mount: " + systemText(errno) + ")";
            return;
        }
        mounted_ = true;
        struct statfs st {};
        if (::statfs(dir_.c_str(), &st) != 0 || st.f_type != TMPFS_MAGIC ||
            std::int64_t(st.f_blocks) * std::int64_t(st.f_bsize) != bytes)
            why_ = "the tmpfs mounted is not the size asked for";
    }
    ~SmallDisk() {
        if (!mounted_) return;
        if (::umount2(dir_.c_str(), 0) != 0) {
            ADD_FAILURE() << "unmounting " << dir_ << ": " << systemText(errno) << "; detached instead";
            ::umount2(dir_.c_str(), MNT_DETACH);
        }
    }
    SmallDisk(const SmallDisk&) = delete;
    SmallDisk& operator=(const SmallDisk&) = delete;

    const std::string& whyNot() const { return why_; }

    // Fills the disk with one file until the system says it is full, then gives `room` bytes
    // back. Returns the free space left, as the system counts it.
    std::int64_t fill(std::int64_t room) {
        const std::string filler = dir_ + "/filler";
        const int fd = ::open(filler.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        if (fd < 0) return -1;
        const std::string block(64 * 1024, 'f');
        std::int64_t size = 0;
        int err = 0;
        // Bounded by the disk's size, so a disk that never fills up cannot keep this going.
        while (size <= bytes_) {
            const ssize_t w = ::write(fd, block.data(), block.size());
            if (w > 0) {
                size += w;
            } else if (w < 0 && errno != EINTR) {
                err = errno;
                break;
            }
        }
        const bool shrunk = err == ENOSPC && size >= room && ::ftruncate(fd, size - room) == 0;
        ::close(fd);
        if (!shrunk) return -1;
        return freeBytes();
    }
    void unfill() { ::unlink((dir_ + "/filler").c_str()); }

    std::int64_t freeBytes() const {
        struct statfs st {};
        if (::statfs(dir_.c_str(), &st) != 0) return -1;
        return std::int64_t(st.f_bavail) * std::int64_t(st.f_bsize);
    }

private:
    std::string dir_;
    std::int64_t bytes_;
    std::string why_;
    bool mounted_ = false;
};

// Every folder and file below `dir` with its bytes, by relative path.
std::map<std::string, std::string> snapshot(const std::string& dir) { return test::snapshotTree(dir, /*withFolders=*/true); }

// The names added, removed or changed between two snapshots ("+name", "-name", "~name").
std::vector<std::string> changes(const std::map<std::string, std::string>& before,
                                 const std::map<std::string, std::string>& after) {
    std::vector<std::string> out;
    for (const auto& [name, bytes] : before) {
        const auto now = after.find(name);
        if (now == after.end()) out.push_back("-" + name);
        else if (now->second != bytes) out.push_back("~" + name);
    }
    for (const auto& [name, bytes] : after)
        if (!before.count(name)) out.push_back("+" + name);
    return out;
}

struct Outcome {
    int exitCode;
    std::string text;  // what the operation said
};

// yowlpad-cli, ended by the system should it run for more than 30 seconds.
Outcome cli(const std::vector<std::string>& args) {
    const CliRun r = runCli(args, "", 30);
    return {r.signal ? -r.signal : r.exitCode, r.err + r.out};
}

// The scene: `game` is a folder on the small disk, `outside` one on the ordinary disk for
// inputs that need not take room on the small one.
struct Scene {
    std::string game;
    std::string outside;
    std::string in(const std::string& name) const { return files::join(game, name); }
    std::string out(const std::string& name) const { return files::join(outside, name); }
};

struct Case {
    const char* what;
    std::string target;          // the file the operation writes, relative to the scene's game folder
    std::int64_t room;           // bytes left free on the disk
    std::function<void(const Scene&)> prepare;
    std::function<Outcome(const Scene&)> run;
};

} // namespace

TEST(FullDisk, EveryWritingOperationRunsOutOfSpaceCleanly) {
    const std::string ffl = rfflBytes({{"sound\\Env\\X\\a.wav", wavBytes(8000, 1, 8, 20000)},
                                       {"sound\\Env\\X\\b.wav", wavBytes(22050, 1, 16, 30000)}});
    const std::string olderFfl = rfflBytes({{"sound\\Env\\X\\a.wav", wavBytes(11025, 1, 8, 40000)},
                                            {"sound\\Env\\X\\b.wav", wavBytes(22050, 1, 8, 9000)}});
    const std::string roar = wavBytes(22050, 2, 16, 30000);
    std::string catalogue;
    for (int i = 0; i < 400; ++i) catalogue += "sound\\Env\\Level" + std::to_string(i) + ";SND" + std::to_string(i) + ".ffl\r\n";
    const auto game = [&](const Scene& s) {
        files::atomicWrite(s.in("fastfile/SND12.ffl"), ffl);
        files::atomicWrite(s.out("roar.wav"), roar);
    };

    const std::vector<Case> cases = {
        // No backup yet: the one-time backup runs out first (answered "go on"), then the rebuild.
        {"import", "fastfile/SND12.ffl", kPage, game,
         [](const Scene& s) { return cli({"import", s.in("fastfile/SND12.ffl"), "1", s.out("roar.wav"), "--yes"}); }},
        {"restore", "fastfile/SND12.ffl", kPage,
         [&](const Scene& s) {
             game(s);
             files::atomicWrite(s.in("fastfile/SND12.bak"), olderFfl);
         },
         [](const Scene& s) { return cli({"restore", s.in("fastfile/SND12.bak")}); }},
        {"editor save over a fast file", "fastfile/SND12.ffl", kPage, game,
         [](const Scene& s) { return cli({"build", s.in("fastfile/SND12.ffl"), s.out("roar.wav")}); }},
        {"catalogue registration", "fastfile/FFINFO.TXT", kPage,
         [&](const Scene& s) {
             game(s);
             files::atomicWrite(s.in("fastfile/FFINFO.TXT"), catalogue);
         },
         [](const Scene& s) {
             return cli({"register", s.in("fastfile/SND12.ffl"), "--path", "sound\\Env\\New", "--yes"});
         }},
        {"extract to a new file", "out/b.wav", kPage, game,
         [](const Scene& s) { return cli({"extract", s.in("fastfile/SND12.ffl"), "1", "-o", s.in("out/b.wav")}); }},
        {"extract over an existing file", "out/b.wav", kPage,
         [&](const Scene& s) {
             game(s);
             files::atomicWrite(s.in("out/b.wav"), "an older extract");
         },
         [](const Scene& s) { return cli({"extract", s.in("fastfile/SND12.ffl"), "1", "-o", s.in("out/b.wav")}); }},
        // A line of a few bytes: only a disk with no room at all refuses it.
        {"currentskin.cfg", "currentskin.cfg", 0,
         [](const Scene& s) { files::atomicWrite(s.in("currentskin.cfg"), "default\r\n"); },
         [](const Scene& s) {
             try {
                 writeCurrentSkin(s.game, "Metal");
                 return Outcome{0, ""};
             } catch (const IoError& e) {
                 // The code the command line gives a failed write.
                 return Outcome{4, e.message};
             }
         }},
    };

    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir outside;
        TempDir base;
        const std::string mountPoint = base.mkdir("disk");
        SmallDisk disk(mountPoint, 256 * 1024);
        if (!disk.whyNot().empty()) YOWLPAD_PREREQUISITE_MISSING("no small disk to fill: " + disk.whyNot());

        const Scene s{files::join(mountPoint, "game"), outside.path()};
        base.mkdir("disk/game/fastfile");
        base.mkdir("disk/game/out");
        c.prepare(s);
        const auto before = snapshot(s.game);
        const std::string targetBefore = files::exists(s.in(c.target)) ? files::readWholeFile(s.in(c.target)) : "";
        ASSERT_EQ(disk.fill(c.room), c.room);

        const Outcome full = c.run(s);
        EXPECT_EQ(full.exitCode, 4) << full.text;
        EXPECT_NE(full.text.find(systemText(ENOSPC)), std::string::npos) << full.text;
        EXPECT_EQ(changes(before, snapshot(s.game)), std::vector<std::string>{})
            << "a file changed or a temporary file was left";

        disk.unfill();
        const Outcome roomy = c.run(s);
        EXPECT_EQ(roomy.exitCode, 0) << roomy.text;
        ASSERT_TRUE(files::exists(s.in(c.target)));
        EXPECT_NE(files::readWholeFile(s.in(c.target)), targetBefore) << "the operation did not write its file";
    }
}
