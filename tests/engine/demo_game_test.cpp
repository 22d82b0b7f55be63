/*
 * Writes a demo game folder and reads it back through the same readers the program uses: the
 * fast-file catalogue, each listed fast file, COMMON.FFL and the per-sound WAV summary.
 * expectShortSound compares every record's name, length and stored bytes with what the generator
 * produced, and checks that each sound is a short 22050 Hz 16-bit WAV. The test then confirms CR
 * LF line ends, a mix of mono and stereo sounds, and that the top folder holds nothing beyond its
 * three entries.
 */
#include "fastfile/catalogue.hpp"
#include "fastfile/commonffl.hpp"
#include "fastfile/rffl.hpp"
#include "platform/files.hpp"
#include "sound/wavinfo.hpp"
#include "tests/support/demogame.hpp"
#include "tests/support/tempdir.hpp"

#include <gtest/gtest.h>

using namespace yp;
using namespace yp::test;

namespace {

// Checks one sound as the program would see it: a 22050 Hz 16-bit PCM WAV of a few hundred ms.
void expectShortSound(const std::string& ffl, const WavRec& rec, const DemoSound& sound) {
    EXPECT_EQ(rec.name, sound.name);
    // ASSERT returns from this helper only, so a wrong length skips the byte read rather than
    // reading past the record.
    ASSERT_EQ(rec.length, std::int32_t(sound.bytes.size())) << sound.name;
    std::string bytes(sound.bytes.size(), '\0');
    File(ffl, File::Mode::Read).readAt(rec.offset, bytes.data(), bytes.size());
    EXPECT_EQ(bytes, sound.bytes) << sound.name;
    // Lines come back in a fixed order: validity, rate, channel text, then bit depth.
    const std::vector<std::string> lines = wavinfo::readWavInfo(ffl, rec.offset);
    EXPECT_EQ(lines[0], "YES") << sound.name;
    EXPECT_EQ(lines[1], "22050 Hz") << sound.name;
    EXPECT_EQ(lines[3], "16 bit") << sound.name;
    const int channels = lines[2] == "2 Stereo" ? 2 : 1;
    // Duration assumes a 44-byte header and 2 bytes per sample, so 22094 mono bytes give 22050 /
    // 44100 = 0.5 s.
    const double seconds = double(sound.bytes.size() - 44) / (22050.0 * 2 * channels);
    EXPECT_GE(seconds, 0.05) << sound.name;
    EXPECT_LE(seconds, 1.0) << sound.name;
}

} // namespace

TEST(DemoGame, IsAGameFolderTheProgramCanRead) {
    TempDir d;
    writeDemoGame(d.path());
    EXPECT_TRUE(files::isRegularFile(d.file("avp.exe")));

    const std::string catalogueText = d.read("fastfile/FFINFO.TXT");
    // Each LF must follow a CR, and a LF at position 0 fails because it has no byte before it.
    for (std::size_t at = catalogueText.find('\n'); at != std::string::npos; at = catalogueText.find('\n', at + 1))
        EXPECT_TRUE(at > 0 && catalogueText[at - 1] == '\r') << "lines end in CR LF";
    const auto cat = readCatalogue(d.file("fastfile"));
    ASSERT_TRUE(cat);
    const auto fastFiles = demoFastFiles();
    ASSERT_EQ(cat->count, int(fastFiles.size()));
    // The catalogue also lists graphics entries, so its lines outnumber the fast files while count
    // covers only the fast files.
    EXPECT_GT(cat->lines.size(), fastFiles.size()) << "graphics lines as well";

    bool someStereo = false, someMono = false;
    for (std::size_t i = 0; i < fastFiles.size(); ++i) {
        EXPECT_EQ(cat->fflup[i].path, fastFiles[i].internalPath);
        // resolveCatalogueFile turns a catalogue file name into a path inside the folder, or
        // nothing if none is found.
        const auto ffl = resolveCatalogueFile(d.file("fastfile"), cat->fflup[i].filename);
        ASSERT_TRUE(ffl && files::isRegularFile(*ffl)) << cat->fflup[i].filename;
        const auto listing = rffl::readFastFile(*ffl);
        ASSERT_TRUE(listing.ok()) << *ffl;
        ASSERT_EQ(listing.recs.size(), fastFiles[i].sounds.size()) << *ffl;
        for (std::size_t k = 0; k < listing.recs.size(); ++k) {
            EXPECT_EQ(listing.recs[k].path, fastFiles[i].internalPath);
            expectShortSound(*ffl, listing.recs[k], fastFiles[i].sounds[k]);
            (fastFiles[i].sounds[k].bytes[22] == 2 ? someStereo : someMono) = true;
        }
    }
    EXPECT_TRUE(someStereo && someMono);

    const auto common = commonffl::readCommonFfl(d.file("fastfile/COMMON.FFL"));
    EXPECT_EQ(common.ending, commonffl::Ending::Normal);
    const auto commonSounds = demoCommonSounds();
    ASSERT_EQ(common.recs.size(), commonSounds.size());
    for (std::size_t k = 0; k < common.recs.size(); ++k)
        expectShortSound(d.file("fastfile/COMMON.FFL"), common.recs[k], commonSounds[k]);
    // COMMON.FFL must end in two 0xFF bytes, which fits the Normal ending reported above.
    EXPECT_EQ(d.read("fastfile/COMMON.FFL").substr(d.read("fastfile/COMMON.FFL").size() - 2), "\xFF\xFF");

    // Loose WAVs to add in the editor, and nothing left over from composing the fast files.
    EXPECT_FALSE(files::listDir(d.file("wavs")).empty());
    // Exactly these three entries, so no scratch files from building the fast files are left
    // behind.
    EXPECT_EQ(files::listDir(d.path()), (std::vector<std::string>{"avp.exe", "fastfile", "wavs"}));
}
