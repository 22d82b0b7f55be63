#include "platform/sdlsound_gui.hpp"

#include <SDL.h>

namespace yp {

SdlSound::SdlSound() {
    // Ctrl+C and the session's signals stay Qt's business.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    // No audio driver (a machine without sound) leaves the service silent, not broken.
    ready_ = SDL_InitSubSystem(SDL_INIT_AUDIO) == 0;
}

SdlSound::~SdlSound() {
    stop();
    if (ready_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

void SdlSound::stop() {
    if (device_ != 0) {
        SDL_CloseAudioDevice(device_);
        device_ = 0;
    }
}

void SdlSound::playFile(const std::string& path) {
    stop();
    if (!ready_) return;
    if (SDL_RWops* rw = SDL_RWFromFile(path.c_str(), "rb")) play(rw);
}

void SdlSound::playMemory(std::vector<unsigned char> wavImage) {
    stop();
    if (!ready_ || wavImage.empty()) return;
    if (SDL_RWops* rw = SDL_RWFromConstMem(wavImage.data(), int(wavImage.size()))) play(rw);
}

void SdlSound::play(SDL_RWops* rw) {
    SDL_AudioSpec spec{};
    Uint8* buffer = nullptr;
    Uint32 length = 0;
    // SDL_LoadWAV_RW closes `rw` (freesrc = 1) and copies the samples, so the caller's
    // image may go away as soon as this returns.
    if (!SDL_LoadWAV_RW(rw, 1, &spec, &buffer, &length)) return;
    spec.callback = nullptr;  // queued playback
    SDL_AudioDeviceID dev = SDL_OpenAudioDevice(nullptr, 0, &spec, nullptr, 0);
    if (dev != 0) {
        if (SDL_QueueAudio(dev, buffer, length) == 0) {
            SDL_PauseAudioDevice(dev, 0);
            device_ = dev;
        } else {
            SDL_CloseAudioDevice(dev);
        }
    }
    SDL_FreeWAV(buffer);
}

} // namespace yp
