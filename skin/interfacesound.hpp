#pragma once
// The short sounds that go with presses and opening windows: WAV files in the "snd" folder
// beside the program. A missing file is silent; nothing is reported.

#include <string>

namespace yp {

class SoundService;

class InterfaceSounds {
public:
    explicit InterfaceSounds(SoundService& sound) : sound_(sound) {}

    // InterfaceSoundFolder: empty until the game directory is found, then the program folder
    // followed by "snd/".
    const std::string& InterfaceSoundFolder() const { return folder_; }
    void setFolderFromProgramFolder(const std::string& programFolder);

    // PlayInterfaceSound: starts `fileName` from the folder, found without regard to case,
    // and returns at once; any sound playing through the service stops.
    void PlayInterfaceSound(const std::string& fileName);

private:
    SoundService& sound_;
    std::string folder_;
};

// The file `fileName` in `folder`, found without regard to case, if it is there.
std::string findInterfaceSound(const std::string& folder, const std::string& fileName);

} // namespace yp
