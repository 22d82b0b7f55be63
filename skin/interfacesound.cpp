#include "skin/interfacesound.hpp"

#include "platform/files.hpp"
#include "platform/soundservice.hpp"

namespace yp {

void InterfaceSounds::setFolderFromProgramFolder(const std::string& programFolder) {
    folder_ = files::join(programFolder, "snd/");
}

std::string findInterfaceSound(const std::string& folder, const std::string& fileName) {
    // Until the folder is known there is nowhere to look: a bare name would be looked up in
    // whatever the current folder happens to be.
    if (folder.empty()) return {};
    auto found = files::findCaseInsensitive(folder, fileName);
    if (!found || !files::isRegularFile(*found)) return {};
    return *found;
}

void InterfaceSounds::PlayInterfaceSound(const std::string& fileName) {
    const std::string path = findInterfaceSound(folder_, fileName);
    if (!path.empty()) sound_.playFile(path);
}

} // namespace yp
