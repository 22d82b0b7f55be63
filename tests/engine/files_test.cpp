/*
 * Tests the platform file helpers in a temporary folder: case-insensitive lookup of a name inside
 * one folder, reads that refuse to come up short, and atomic replacement that keeps the old file
 * when a step or the writer fails. The replacement tests also check that it keeps the permissions
 * of the file it replaces, and the file tests cover copies that refuse to overwrite and the
 * read-only attribute. faults::failStep arms a failure at one numbered step of atomicReplace.
 * faults::disarm is called before the next checks, so they run without it.
 */
#include "platform/files.hpp"
#include "tests/support/tempdir.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>

using namespace yp;
using yp::test::TempDir;

TEST(Files, CaseInsensitiveLookupPrefersExactThenAnyCase) {
    TempDir d;
    d.write("FFINFO.TXT", "x");
    d.write("bg.bmp", "y");
    // Each lookup returns the name as it is stored on disk, whatever letter case was asked for.
    EXPECT_EQ(files::findCaseInsensitive(d.path(), "ffinfo.txt"), d.file("FFINFO.TXT"));
    EXPECT_EQ(files::findCaseInsensitive(d.path(), "BG.Bmp"), d.file("bg.bmp"));
    EXPECT_EQ(files::findCaseInsensitive(d.path(), "bg.bmp"), d.file("bg.bmp"));
    // A name not found yields an empty result rather than an exception.
    EXPECT_FALSE(files::findCaseInsensitive(d.path(), "missing.txt"));
    // A name is never a path: nothing outside the folder can be reached through it.
    EXPECT_FALSE(files::findCaseInsensitive(d.path(), "../etc"));
}

TEST(Files, ShortReadIsReadBeyondEndOfFile) {
    TempDir d;
    // The file holds six bytes: "RIFF", then 0x01 and 0x02.
    File f(d.write("a.bin", "RIFF\x01\x02"), File::Mode::Read);
    char buf[8];
    try {
        // Asking for 8 bytes from offset 2 finds only 4, and readAt treats any short read as this
        // error.
        f.readAt(2, buf, 8);
        FAIL() << "short read accepted";
    } catch (const IoError& e) {
        EXPECT_EQ(e.message, "Read beyond end of file");
    }
    EXPECT_THROW(f.readAt(-1, buf, 1), IoError);
    // readSomeAt instead returns the count it got: 6 - 2 = 4.
    EXPECT_EQ(f.readSomeAt(2, buf, 8), 4u);
    // 'R' 0x52, 'I' 0x49, 'F' 0x46 and 'F' 0x46, read little-endian, give 0x46464952.
    EXPECT_EQ(f.readI32At(0), 0x46464952);
}

TEST(Files, AtomicReplaceLeavesOldFileWhenAnyStepFails) {
    TempDir d;
    const std::string target = d.write("game.ffl", "old content");
    // Fail each mutating step in turn: create, writes, sync, rename.
    for (int step = 1; step <= 5; ++step) {
        faults::failStep(step);
        EXPECT_THROW(files::atomicReplace(target, [](File& f) {
            f.append("new ");
            f.append("content");
        }), IoError) << "step " << step;
        faults::disarm();
        // After each failed step the target still holds its old bytes, and the folder holds
        // game.ffl alone.
        EXPECT_EQ(d.read("game.ffl"), "old content") << "step " << step;
        EXPECT_EQ(files::listDir(d.path()).size(), 1u) << "temporary file left at step " << step;
    }
    files::atomicWrite(target, "new content");
    EXPECT_EQ(d.read("game.ffl"), "new content");
    EXPECT_EQ(files::listDir(d.path()).size(), 1u);
}

TEST(Files, AtomicWriteKeepsThePermissionsOfTheFileItReplaces) {
    TempDir d;
    // 0444 is a target with no write bit at all. It is still expected to be replaced and to keep
    // 0444.
    for (mode_t mode : {mode_t(0600), mode_t(0640), mode_t(0755), mode_t(0444)}) {
        SCOPED_TRACE(mode);
        const std::string target = d.write("private.txt", "old");
        ASSERT_EQ(::chmod(target.c_str(), mode), 0);
        files::atomicWrite(target, "new");
        struct stat st {};
        ASSERT_EQ(::stat(target.c_str(), &st), 0);
        // The mask 07777 drops the file-type bits and keeps the permission, setuid, setgid and
        // sticky bits.
        EXPECT_EQ(st.st_mode & 07777, mode);
        EXPECT_EQ(d.read("private.txt"), "new");
        ::unlink(target.c_str());
    }
}

TEST(Files, AtomicReplaceFailingWriterKeepsTarget) {
    TempDir d;
    const std::string target = d.write("FFINFO.TXT", "line\r\n");
    // The writer throws after a partial append. That IoError comes out of atomicReplace, and the
    // target keeps its line.
    EXPECT_THROW(files::atomicReplace(target, [](File& f) {
        f.append("partial");
        throw IoError("read", "src", "boom");
    }), IoError);
    EXPECT_EQ(d.read("FFINFO.TXT"), "line\r\n");
}

TEST(Files, CopyFailIfExistsNeverOverwrites) {
    TempDir d;
    const auto a = d.write("a.ffl", "AAAA");
    const auto b = d.write("a.bak", "BBBB");
    // true asks for the copy to fail if the destination exists, so copying onto the existing a.bak
    // throws and leaves BBBB.
    EXPECT_THROW(files::copyFile(a, b, true), IoError);
    EXPECT_EQ(d.read("a.bak"), "BBBB");
    files::copyFile(a, d.file("c.bak"), true);
    EXPECT_EQ(d.read("c.bak"), "AAAA");
}

TEST(Files, ReadOnlyAttributeIsOwnerWriteBit) {
    TempDir d;
    const auto p = d.write("x.ffl", "x");
    EXPECT_FALSE(files::isReadOnly(p));
    files::setReadOnly(p, true);
    EXPECT_TRUE(files::isReadOnly(p));
    files::setReadOnly(p, false);
    EXPECT_FALSE(files::isReadOnly(p));
    // On a file that does not exist, setReadOnly throws IoError rather than doing nothing.
    EXPECT_THROW(files::setReadOnly(d.file("none"), false), IoError);
}
