// Where the program's own local socket is made: in a folder of the user's own that no one else
// may enter, whatever the environment offers, and never in a folder another user could have
// prepared under the expected name.

#include "platform/localsocket.hpp"
#include "tests/support/scopedenv.hpp"
#include "tests/support/tempdir.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

using namespace yp;
using namespace yp::test;

namespace {

// The user id a folder is handed to when a case needs one of another user's; only root may.
constexpr uid_t kOtherUser = 65534;

struct Case {
    const char* what;
    // Prepares the scene in `d` (the temporary folder) and gives $XDG_RUNTIME_DIR ("" for none).
    std::function<std::string(const TempDir& d)> prepare;
    // The folder expected, relative to `d`; nothing when no socket may be made.
    std::optional<std::string> expected;
};

const std::string kMine = "yowlpad-" + std::to_string(::getuid());

void expectFolders(const std::vector<Case>& cases) {
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const TempDir d;
        const ScopedEnv tmp("TMPDIR", d.path());
        const std::string runtime = c.prepare(d);
        const ScopedEnv xdg("XDG_RUNTIME_DIR", runtime);
        const auto folder = localsocket::privateFolder();
        if (!c.expected) {
            EXPECT_EQ(folder, std::nullopt);
            EXPECT_EQ(localsocket::socketPath("TZentrova_Yowlpad"), std::nullopt);
            continue;
        }
        ASSERT_TRUE(folder.has_value());
        EXPECT_EQ(*folder, d.file(*c.expected));
        struct stat st {};
        ASSERT_EQ(::lstat(folder->c_str(), &st), 0);
        EXPECT_TRUE(S_ISDIR(st.st_mode));
        EXPECT_EQ(st.st_mode & 07777, 0700u);
        EXPECT_EQ(st.st_uid, ::getuid());
        EXPECT_EQ(localsocket::socketPath("TZentrova_Yowlpad"), *folder + "/TZentrova_Yowlpad");
    }
}

std::string privateDir(const TempDir& d, const std::string& name) {
    const std::string dir = d.mkdir(name);
    ::chmod(dir.c_str(), 0700);
    return dir;
}

} // namespace

TEST(LocalSocket, TheFolderIsTheUsersOwnAndClosedToOthers) {
    expectFolders({
        {"the session's runtime folder", [](const TempDir& d) { return privateDir(d, "run"); }, "run"},
        {"no runtime folder: one made in the temporary folder", [](const TempDir&) { return std::string(); }, kMine},
        {"a runtime folder others may enter is not used",
         [](const TempDir& d) {
             const std::string run = d.mkdir("run");
             ::chmod(run.c_str(), 0755);
             return run;
         },
         kMine},
        {"a runtime folder given as a relative path is not used",
         [](const TempDir& d) {
             privateDir(d, "run");
             return std::string("run");
         },
         kMine},
        {"a link for the runtime folder is not used",
         [](const TempDir& d) {
             EXPECT_EQ(::symlink(privateDir(d, "real").c_str(), d.file("run").c_str()), 0);
             return d.file("run");
         },
         kMine},
        {"a folder of the user's own opened to others is closed again",
         [](const TempDir& d) {
             ::chmod(d.mkdir(kMine).c_str(), 0777);
             return std::string();
         },
         kMine},
        {"a link under the folder's name is refused",
         [](const TempDir& d) {
             EXPECT_EQ(::symlink(privateDir(d, "elsewhere").c_str(), d.file(kMine).c_str()), 0);
             return std::string();
         },
         std::nullopt},
        {"a file under the folder's name is refused",
         [](const TempDir& d) {
             d.write(kMine, "taken");
             return std::string();
         },
         std::nullopt},
    });
}

// Only root can hand a folder to another user: the cases where another user got there first.
TEST(LocalSocket, AFolderOfAnotherUserIsNeverUsed) {
    if (::geteuid() != 0) GTEST_SKIP() << "only root can give a folder to another user";
    expectFolders({
        {"the folder's name taken by another user is refused",
         [](const TempDir& d) {
             EXPECT_EQ(::chown(privateDir(d, kMine).c_str(), kOtherUser, kOtherUser), 0);
             return std::string();
         },
         std::nullopt},
        {"a runtime folder of another user is not used",
         [](const TempDir& d) {
             const std::string run = privateDir(d, "run");
             EXPECT_EQ(::chown(run.c_str(), kOtherUser, kOtherUser), 0);
             return run;
         },
         kMine},
    });
}
