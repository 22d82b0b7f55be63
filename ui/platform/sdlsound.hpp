#pragma once
// SoundService on SDL2: SDL decodes the WAV (PCM, ADPCM, float, a-law, mu-law) and an audio
// device opened in the sound's own format plays it from SDL's queue.
//
// Opening and closing an audio device can take a good part of a second (the sound server is
// asked, the device's thread is joined after its last buffer), so neither happens on the
// caller's thread: a request is handed to a thread of the service's own and the call returns at
// once. A window's press never waits for a sound, and a newer request overtakes one still
// waiting.

#include "platform/soundservice.hpp"

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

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
    bool hasDevice() const;
    // Returns once every request made so far has been carried out (a device opened or closed).
    void settle() const;

private:
    // The service's thread: closes the devices let go and opens the latest sound's.
    void run();
    std::uint32_t open(std::vector<unsigned char>& image, std::uint64_t generation);

    bool ready_ = false;  // the audio subsystem started

    mutable std::mutex mutex_;
    mutable std::condition_variable wake_;
    mutable std::condition_variable settled_;
    bool quit_ = false;
    bool busy_ = false;                     // the thread is carrying out a request
    std::optional<std::uint64_t> starting_; // the generation whose sound the thread is opening
    std::vector<std::uint32_t> toClose_;    // devices let go, to be closed on the thread
    std::optional<std::vector<unsigned char>> waiting_;  // the latest sound, not yet started
    std::uint64_t generation_ = 0;          // every play or stop; a sound opened for an older one is dropped
    std::uint64_t request_ = 0;             // play requests, as playback() reports them

    std::uint32_t device_ = 0;  // SDL_AudioDeviceID of the sound playing, 0 for none

    // What the device has taken from the queue, to tell how far the sound is heard: SDL hands
    // the device one buffer at a time, so the sound is heard up to the bytes taken before the
    // latest buffer, plus the time that buffer has been playing.
    std::uint32_t queuedBytes_ = 0;      // the whole sound
    double bytesPerSecond_ = 0;
    mutable std::uint32_t taken_ = 0;    // taken from the queue, as last seen
    mutable std::uint32_t takenBefore_ = 0;  // taken before the latest buffer
    mutable std::chrono::steady_clock::time_point takenAt_{};

    std::thread thread_;
};

} // namespace yp
