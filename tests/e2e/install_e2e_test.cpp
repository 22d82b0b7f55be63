// The installed yowlpad (cmake --install into a private prefix) in a real X server: it finds
// its help page and skins in share/yowlpad, and writes only into the user's own folders, so a
// read-only install keeps the user's skin over a restart.
#include "tests/e2e/session.hpp"

#include <gtest/gtest.h>

#include <QImage>

#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;

namespace yp::e2e {
namespace {

using namespace mainlayout;

class EndToEndInstalled : public Session {
protected:
    void SetUp() override {
        Session::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        prefix_ = fs::canonical(inst_->installFromBuild()).string();
        shared_ = prefix_ + "/share/yowlpad";
        userData_ = inst_->homeFolder + "/.local/share/yowlpad";
        userConfig_ = inst_->homeFolder + "/.config/yowlpad";
    }
    void TearDown() override {
        Session::TearDown();
        // The temporary folder goes with the test; a read-only prefix could not be removed.
        std::error_code ec;
        if (!prefix_.empty())
            for (const auto& entry : fs::recursive_directory_iterator(prefix_, ec))
                fs::permissions(entry.path(), fs::perms::owner_write, fs::perm_options::add, ec);
        fs::permissions(prefix_, fs::perms::owner_write, fs::perm_options::add, ec);
    }

    // Takes write permission away from everything installed, as an install under /usr is to a user.
    void makeInstallReadOnly() {
        const auto noWrite = fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write;
        for (const auto& entry : fs::recursive_directory_iterator(prefix_))
            if (!entry.is_symlink()) fs::permissions(entry.path(), noWrite, fs::perm_options::remove);
        fs::permissions(prefix_, noWrite, fs::perm_options::remove);
    }

    Shot mainShot() {
        const WindowInfo w = mainWindow();
        return x_.grab(w.x, w.y, w.width, w.height);
    }

    std::string prefix_, shared_, userData_, userConfig_;
};

TEST_F(EndToEndInstalled, OpensItsHelpPageFromShareAndWritesTheDefaultSkinToTheUsersDataFolder) {
    // A stand-in for the desktop's opener that notes what it was given.
    const std::string opened = inst_->root + "/opened.txt";
    const std::string opener = inst_->root + "/opener";
    fs::create_directories(opener);
    std::ofstream(opener + "/xdg-open") << "#!/bin/sh\nprintf '%s\\n' \"$1\" >> '" << opened << "'\n";
    fs::permissions(opener + "/xdg-open", fs::perms::owner_all);
    const char* path = std::getenv("PATH");
    inst_->extraEnvironment.emplace_back("PATH", opener + ":" + (path ? path : "/usr/bin:/bin"));

    startProgram();
    // The shipped choice, the built-in look, is completed in the user's data folder, not in share.
    require(waitUntil([&] { return fileExists(userData_ + "/skins/default/bg.bmp"); }),
            "the default skin to be written to the user's data folder at start-up");
    const QImage builtIn(QString::fromStdString(shared_ + "/skins/default/bg.bmp"));
    ASSERT_FALSE(builtIn.isNull());
    EXPECT_GT(backgroundShowing(mainShot(), builtIn), 0.95);

    chooseFromMenu(kHelpMenu, "c", "Help");
    require(waitUntil([&] { return !readFile(opened).empty(); }), "the help page to be handed to the opener");
    const std::string page = readFile(opened);
    EXPECT_NE(page.find(shared_ + "/yowlpad.html"), std::string::npos) << "opened: " << page;
    EXPECT_FALSE(fileExists(prefix_ + "/bin/skins"));
    EXPECT_FALSE(fileExists(prefix_ + "/bin/currentskin.cfg"));
}

TEST_F(EndToEndInstalled, SkinChosenInAReadOnlyInstallIsKeptOverARestart) {
    makeInstallReadOnly();
    const QImage metal(QString::fromStdString(shared_ + "/skins/Metal/bg.bmp"));
    const QImage builtIn(QString::fromStdString(shared_ + "/skins/default/bg.bmp"));
    ASSERT_FALSE(metal.isNull()) << "Metal is not shipped in share/yowlpad";
    ASSERT_FALSE(builtIn.isNull());
    startProgram();
    EXPECT_GT(backgroundShowing(mainShot(), builtIn), 0.95);

    // The list holds the shipped skins: [default], then [Metal].
    chooseNextSkin();
    require(waitUntil([&] { return readFile(userConfig_ + "/currentskin.cfg") == "Metal\r\n"; }),
            "currentskin.cfg in the user's config folder to name Metal");
    EXPECT_TRUE(waitUntil([&] { return backgroundShowing(mainShot(), metal) > 0.95; }));

    exitThroughExitButton();
    startProgram();
    EXPECT_GT(backgroundShowing(mainShot(), metal), 0.95);
    EXPECT_LT(backgroundShowing(mainShot(), builtIn), 0.5);
    EXPECT_EQ(readFile(shared_ + "/currentskin.cfg"), "default\r\n");
}

} // namespace
} // namespace yp::e2e
