#include "ui/platform/sdlsound.hpp"

#include "platform/files.hpp"

#include <SDL.h>

#include <algorithm>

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
    // Read through the program's own door to the disk, so a named pipe under a sound's name
    // never holds the window: what cannot be read plays nothing, as a block SDL cannot decode.
    std::vector<unsigned char> image;
    try {
        const std::string bytes = files::readWholeFile(path);
        image.assign(bytes.begin(), bytes.end());
    } catch (const Error&) {
    }
    playMemory(std::move(image));
}

void SdlSound::playMemory(std::vector<unsigned char> wavImage) {
    stop();
    ++request_;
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
            // Opened in the sound's own format, so the queue holds the sound's frames as they are.
            queuedBytes_ = length;
            bytesPerSecond_ = double(spec.freq) * spec.channels * (SDL_AUDIO_BITSIZE(spec.format) / 8);
            taken_ = takenBefore_ = 0;
            takenAt_ = std::chrono::steady_clock::now();
            SDL_PauseAudioDevice(dev, 0);
            device_ = dev;
        } else {
            SDL_CloseAudioDevice(dev);
        }
    }
    SDL_FreeWAV(buffer);
}

SoundService::Playback SdlSound::playback() const {
    Playback out;
    out.request = request_;
    if (device_ == 0 || queuedBytes_ == 0 || bytesPerSecond_ <= 0) return out;
    const Uint32 left = std::min(SDL_GetQueuedAudioSize(device_), queuedBytes_);
    const std::uint32_t taken = queuedBytes_ - left;
    const auto now = std::chrono::steady_clock::now();
    if (taken != taken_) {
        takenBefore_ = taken_;
        taken_ = taken;
        takenAt_ = now;
    }
    const double playing = std::chrono::duration<double>(now - takenAt_).count() * bytesPerSecond_;
    const double heard = double(takenBefore_) + std::min(double(taken_ - takenBefore_), playing);
    // The last buffer heard to its end: the sound is over.
    if (taken_ == queuedBytes_ && heard >= double(queuedBytes_)) return out;
    out.progress = heard / double(queuedBytes_);
    return out;
}

} // namespace yp
