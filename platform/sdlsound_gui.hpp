#pragma once
// SoundService on SDL2: SDL decodes the WAV (PCM, ADPCM, float, a-law, mu-law) and an audio
// device opened in the sound's own format plays it from SDL's queue, so no callback thread
// of ours runs and a new sound only has to close the old device.

#include "platform/soundservice.hpp"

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

    // True while a device is open for the last sound (it may have finished playing).
    bool hasDevice() const { return device_ != 0; }

private:
    void play(SDL_RWops* rw);

    bool ready_ = false;        // the audio subsystem started
    std::uint32_t device_ = 0;  // SDL_AudioDeviceID of the sound playing, 0 for none
};

} // namespace yp
