#pragma once
// SoundService on SDL2: SDL decodes the WAV (PCM, ADPCM, float, a-law, mu-law) and an audio
// device opened in the sound's own format plays it from SDL's queue, so no callback thread
// of ours runs and a new sound only has to close the old device.

#include "platform/soundservice.hpp"

#include <chrono>
#include <cstdint>

struct SDL_RWops;

namespace yp {

class SdlSound : public SoundService {
public:
    SdlSound();
    ~SdlSound() override;
    SdlSound(const SdlSound&) = delete;
    SdlSound& operator=(const SdlSound&) = delete;

    void playFile(const std::string& path) override;
    void playMemory(std::vector<unsigned char> wavImage) override;
    void stop() override;
    Playback playback() const override;

    // True while a device is open for the last sound (it may have finished playing).
    bool hasDevice() const { return device_ != 0; }

private:
    void play(SDL_RWops* rw);

    bool ready_ = false;        // the audio subsystem started
    std::uint32_t device_ = 0;  // SDL_AudioDeviceID of the sound playing, 0 for none
    std::uint64_t request_ = 0;

    // What the device has taken from the queue, to tell how far the sound is heard: SDL hands
    // the device one buffer at a time, so the sound is heard up to the bytes taken before the
    // latest buffer, plus the time that buffer has been playing.
    std::uint32_t queuedBytes_ = 0;      // the whole sound
    double bytesPerSecond_ = 0;
    mutable std::uint32_t taken_ = 0;    // taken from the queue, as last seen
    mutable std::uint32_t takenBefore_ = 0;  // taken before the latest buffer
    mutable std::chrono::steady_clock::time_point takenAt_{};
};

} // namespace yp
