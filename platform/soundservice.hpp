#pragma once
// The sound service: plays one WAV at a time in the background. A new request stops the
// sound that is playing; a missing device or a sound that cannot be decoded plays nothing,
// silently. Window-free, so engines and windows can both hold one.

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
};

} // namespace yp
