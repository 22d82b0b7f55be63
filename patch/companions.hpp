#pragma once
// The maker's three companion programs. Each records its folder as the value "Path" of its
// own machine key; the executable's name is appended to that folder directly, so the value
// is expected to end with a path separator.
#include <optional>
#include <string>

namespace yp {

class Registry;

struct CompanionTool {
    const char* key;             // below HKEY_LOCAL_MACHINE
    const char* executable;      // appended to the folder in "Path"
    const char* missingMessage;  // shown when the key cannot be opened
    const char* endpoint;        // where it takes hand-offs once ready; nullptr when it takes none
};

inline constexpr const char* kCompanionPathValue = "Path";

// The patch editor, started with LaunchAndWait and handed the patch.
inline constexpr CompanionTool kPatchwright{"Software\\Zentrova\\Patchwright", "zfpedit.exe", "PATCHER NOT FOUND",
                                            "Zentrova - Patchwright"};
// The patch installer, started with the chosen patch file.
inline constexpr CompanionTool kPatchfitter{"Software\\Zentrova\\Patchfitter", "zfpinst.exe", "Patch Installer", nullptr};
// The texture tool, started without parameters.
inline constexpr CompanionTool kTexelgraft{"Software\\Zentrova\\Texelgraft", "Texelgraft.exe", "Texelgraft NOT FOUND",
                                           nullptr};

// The argument the patch editor is started with.
inline constexpr const char* kCompanionArgument = "-nosplash";

// The "Install Fastfile Patch" dialog of the patch installer.
inline constexpr const char* kInstallPatchTitle = "Install Fastfile Patch";
inline constexpr const char* kInstallPatchFilter = "Zentrova FastFile Patch|*.zfp";
inline constexpr const char* kInstallPatchExtension = "zfp";

// The companion's executable: the folder value with the executable's name appended as is.
std::string companionExecutable(const std::string& folderValue, const CompanionTool& tool);

// The companion's executable as its key records it, the key opened without being created;
// nothing when the key cannot be opened. A key without "Path" gives the bare executable name,
// which names no program that can be started.
std::optional<std::string> findCompanion(Registry& registry, const CompanionTool& tool);

} // namespace yp
