/*
 * Checks that findCompanion builds a tool's executable path from the Path value under the tool's
 * registry key. It must return nullopt when the registry holds nothing, and looking must not
 * create the key.
 */
#include "patch/companions.hpp"
#include "platform/registry.hpp"
#include "tests/support/tempdir.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>

using namespace yp;
using yp::test::TempDir;

TEST(PatchCompanions, ExecutableComesFromTheToolsKey) {
    TempDir d;
    RegistryStore store;
    store.createKey("Software\\Zentrova\\Patchwright", 0);
    store.setString("Software\\Zentrova\\Patchwright", "Path", "/opt/zentrova/patchwright/");
    store.createKey("Software\\Zentrova\\Texelgraft", 0);
    store.setString("Software\\Zentrova\\Texelgraft", "Path", "/opt/zentrova/texelgraft");  // no separator
    store.createKey("Software\\Zentrova\\Patchfitter", 0);  // key without its value
    FileRegistry registry(d.write("system.reg", store.serialize()));

    struct Case { const CompanionTool* tool; std::optional<std::string> expected; };
    // Path and the executable name are joined exactly as they are. A Path without a trailing
    // separator runs straight into the name, and a key with no Path value gives the bare
    // executable name.
    const Case cases[] = {
        {&kPatchwright, "/opt/zentrova/patchwright/zfpedit.exe"},
        {&kTexelgraft, "/opt/zentrova/texelgraftTexelgraft.exe"},
        {&kPatchfitter, "zfpinst.exe"},
    };
    for (const Case& c : cases) EXPECT_EQ(findCompanion(registry, *c.tool), c.expected) << c.tool->key;

    FileRegistry empty(d.file("none.reg"));
    EXPECT_EQ(findCompanion(empty, kPatchwright), std::nullopt);
    EXPECT_FALSE(empty.openKey(kPatchwright.key)) << "looking must not create the key";
}
