#include "ui/platform/sdlsound.hpp"

#include "platform/files.hpp"

#include <SDL.h>

#include <algorithm>
#include <utility>

namespace yp {

SdlSound::SdlSound() {
    // Ctrl+C and the session's signals stay Qt's business.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    // No audio driver (a machine without sound) leaves the service silent, not broken.
    ready_ = SDL_InitSubSystem(SDL_INIT_AUDIO) == 0;
    if (ready_) thread_ = std::thread([this] { run(); });
}

SdlSound::~SdlSound() {
    {
        std::lock_guard lock(mutex_);
        quit_ = true;
        waiting_.reset();
        if (device_ != 0) toClose_.push_back(std::exchange(device_, 0));
    }
    wake_.notify_all();
    if (thread_.joinable()) thread_.join();
    if (ready_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

void SdlSound::stop() {
    std::lock_guard lock(mutex_);
    ++generation_;
    waiting_.reset();
    if (device_ != 0) {
        toClose_.push_back(std::exchange(device_, 0));
        wake_.notify_all();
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
    std::lock_guard lock(mutex_);
    ++request_;
    ++generation_;
    // The sound before it stops now, as far as anyone asking can tell; its device closes on the thread.
    if (device_ != 0) toClose_.push_back(std::exchange(device_, 0));
    if (ready_ && !wavImage.empty()) waiting_ = std::move(wavImage);
    else waiting_.reset();
    wake_.notify_all();
}

void SdlSound::run() {
    std::unique_lock lock(mutex_);
    for (;;) {
        wake_.wait(lock, [this] { return quit_ || !toClose_.empty() || waiting_; });
        std::vector<std::uint32_t> closing = std::exchange(toClose_, {});
        std::optional<std::vector<unsigned char>> image = std::exchange(waiting_, std::nullopt);
        const std::uint64_t generation = generation_;
        const bool quitting = quit_;
        busy_ = true;
        if (image) starting_ = generation;
        lock.unlock();
        for (const std::uint32_t dev : closing) SDL_CloseAudioDevice(dev);
        const std::uint32_t opened = image && !quitting ? open(*image, generation) : 0;
        lock.lock();
        busy_ = false;
        starting_.reset();
        if (opened != 0) {
            if (generation == generation_ && !quit_) {
                device_ = opened;
            } else {
                // Overtaken by a newer request, or stopped, while it was being opened.
                lock.unlock();
                SDL_CloseAudioDevice(opened);
                lock.lock();
            }
        }
        if (toClose_.empty() && !waiting_) settled_.notify_all();
        if (quit_ && toClose_.empty()) return;
    }
}

std::uint32_t SdlSound::open(std::vector<unsigned char>& image, std::uint64_t generation) {
    SDL_RWops* rw = SDL_RWFromConstMem(image.data(), int(image.size()));
    if (!rw) return 0;
    SDL_AudioSpec spec{};
    Uint8* buffer = nullptr;
    Uint32 length = 0;
    // SDL_LoadWAV_RW closes `rw` (freesrc = 1) and copies the samples.
    if (!SDL_LoadWAV_RW(rw, 1, &spec, &buffer, &length)) return 0;
    spec.callback = nullptr;  // queued playback
    SDL_AudioDeviceID dev = SDL_OpenAudioDevice(nullptr, 0, &spec, nullptr, 0);
    if (dev != 0) {
        if (SDL_QueueAudio(dev, buffer, length) == 0) {
            std::lock_guard lock(mutex_);
            if (generation == generation_) {
                // Opened in the sound's own format, so the queue holds the sound's frames as they are.
                queuedBytes_ = length;
                bytesPerSecond_ = double(spec.freq) * spec.channels * (SDL_AUDIO_BITSIZE(spec.format) / 8);
                taken_ = takenBefore_ = 0;
                takenAt_ = std::chrono::steady_clock::now();
            }
            SDL_PauseAudioDevice(dev, 0);
        } else {
            SDL_CloseAudioDevice(dev);
            dev = 0;
        }
    }
    SDL_FreeWAV(buffer);
    return dev;
}

bool SdlSound::hasDevice() const {
    std::lock_guard lock(mutex_);
    return device_ != 0;
}

void SdlSound::settle() const {
    std::unique_lock lock(mutex_);
    settled_.wait(lock, [this] { return !ready_ || (!busy_ && toClose_.empty() && !waiting_); });
}

SoundService::Playback SdlSound::playback() const {
    std::lock_guard lock(mutex_);
    Playback out;
    out.request = request_;
    // Asked for and about to start: it counts as playing from its first moment.
    if (waiting_ || starting_ == generation_) {
        out.progress = 0.0;
        return out;
    }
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
