#include "game/gamesession.hpp"
#include "tests/support/fflbuilder.hpp"
#include "tests/support/snapshot.hpp"
#include "tests/support/tempdir.hpp"
#include "tests/support/thrown.hpp"

#include <gtest/gtest.h>

using namespace yp;
using namespace yp::test;

namespace {

struct Written : SessionListener {
    std::vector<std::string> paths;
    void fastFileWritten(const std::string& path) override { paths.push_back(path); }
};

} // namespace

// The session works on the fast file it has open, puts the backup in the fast-file folder even
// when the file was opened from elsewhere, and tells its listeners of the file written.
TEST(PackSession, ExtractsPlansAndAppliesTheOpenFastFile) {
    TempDir d;
    const std::string folder = d.mkdir("fastfile");
    const std::vector<FflEntry> entries = {{"sound\\A\\drip.wav", wavBytes(22050, 1, 16, 100)},
                                           {"sound\\A\\roar.wav", wavBytes(22050, 1, 16, 300)}};
    const std::string original = rfflBytes(entries);
    const std::string path = d.write("elsewhere/Snd12.ffl", original);
    GameSession session;
    session.setFastFileFolder(folder);
    Written written;
    session.addListener(&written);

    // Nothing open: refused with the window's words, nothing written.
    for (const auto& call : std::vector<std::function<void()>>{
             [&] { session.extractAll(d.file("pack")); }, [&] { session.planPack(d.file("pack")); }}) {
        EXPECT_EQ(messageThrown<Refused>(call), std::optional<std::string>("No Fast File Open"));
    }
    EXPECT_FALSE(files::exists(d.file("pack")));

    session.open(path);
    const pack::ExtractAllResult extracted = session.extractAll(d.file("pack"));
    EXPECT_EQ(extracted.manifest.fastFile, "Snd12.ffl");
    EXPECT_EQ(d.read("pack/roar.wav"), entries[1].data);

    const std::string louder = wavBytes(22050, 1, 16, 50);
    d.write("pack/roar.wav", louder);
    const pack::ApplyPlan plan = session.planPack(d.file("pack"));
    ASSERT_EQ(plan.changes.size(), 1u);
    std::vector<std::string> log;
    const pack::ApplyResult result =
        session.applyPack(plan, false, [&](const std::string& line) { log.push_back(line); }, {});
    session.removeListener(&written);

    ASSERT_EQ(result.outcome, pack::ApplyOutcome::Applied);
    EXPECT_EQ(written.paths, std::vector<std::string>{path});
    EXPECT_EQ(d.read("elsewhere/Snd12.ffl"), rfflBytes({entries[0], {"sound\\A\\roar.wav", louder}}));
    EXPECT_EQ(snapshotTree(folder), (std::map<std::string, std::string>{{"Snd12.bak", original}}));
    EXPECT_EQ(log.back(), "SND12.FFL Backed Up");
    // Listed again by the session itself: the listing is of the file written.
    EXPECT_FALSE(session.changedOnDisk());
    EXPECT_EQ(session.listing().wavrec[1].length, std::int32_t(louder.size()));
}
