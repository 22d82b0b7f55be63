#pragma once
// The sound service: plays one WAV at a time in the background. A new request stops the
// sound that is playing; a missing device or a sound that cannot be decoded plays nothing,
// silently. Window-free, so engines and windows can both hold one.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace yp {

class SoundService {
public:
    virtual ~SoundService() = default;
    // Plays the WAV file at `path` and returns at once.
    virtual void playFile(const std::string& path) = 0;
    // Plays a complete WAV image ("RIFF" ... ) held in memory and returns at once.
    virtual void playMemory(std::vector<unsigned char> wavImage) = 0;
    // Stops whatever is playing.
    virtual void stop() = 0;

    // How far the sound of the latest request has played. `request` counts every play request
    // (file or memory), so a window that started a sound can tell whether it is still the one
    // playing; `progress` is the share of it heard so far, 0..1, and empty once it has ended,
    // was stopped, or could not be played.
    struct Playback {
        std::uint64_t request = 0;
        std::optional<double> progress;
    };
    virtual Playback playback() const = 0;
};

} // namespace yp
