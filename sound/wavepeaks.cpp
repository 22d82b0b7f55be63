/*
 * Decodes a WAV image held in memory through libsndfile's virtual I/O and reduces it to low/high
 * peaks per drawing column. A Memory cursor over the bytes backs the five callbacks. decode reads
 * float frames in fixed blocks, replaces non-finite values, and appends them. peaks then splits
 * the frames evenly over the requested columns.
 */
#include "sound/wavepeaks.hpp"

#include <sndfile.h>

#include <algorithm>
#include <cmath>
#include <memory>

namespace yp::wavepeaks {

namespace {

// libsndfile reads the image where it lies in memory.
struct Memory {
    // The bytes are not owned, so the image must outlive the SNDFILE opened over it.
    std::string_view bytes;
    // The cursor may be moved past the end; reads from there return 0.
    sf_count_t pos = 0;
};

sf_count_t memLength(void* user) { return sf_count_t(static_cast<Memory*>(user)->bytes.size()); }

// Any position at or beyond the end is accepted; only a negative result is refused, with -1.
sf_count_t memSeek(sf_count_t offset, int whence, void* user) {
    auto* m = static_cast<Memory*>(user);
    sf_count_t to = offset;
    if (whence == SEEK_CUR) to += m->pos;
    else if (whence == SEEK_END) to += sf_count_t(m->bytes.size());
    if (to < 0) return -1;
    m->pos = to;
    return to;
}

sf_count_t memRead(void* ptr, sf_count_t count, void* user) {
    auto* m = static_cast<Memory*>(user);
    const auto size = sf_count_t(m->bytes.size());
    if (count <= 0 || m->pos >= size) return 0;
    const sf_count_t n = std::min(count, size - m->pos);
    std::copy_n(m->bytes.data() + m->pos, n, static_cast<char*>(ptr));
    m->pos += n;
    return n;
}

// Writes are never taken, because the image is opened only for reading.
sf_count_t memWrite(const void*, sf_count_t, void*) { return 0; }

sf_count_t memTell(void* user) { return static_cast<Memory*>(user)->pos; }

struct CloseSndfile {
    void operator()(SNDFILE* sf) const { sf_close(sf); }
};

} // namespace

Samples decode(std::string_view wavImage) {
    Memory memory{wavImage};
    SF_VIRTUAL_IO vio{memLength, memSeek, memRead, memWrite, memTell};
    SF_INFO info{};
    // The deleter closes the handle on every later throw as well as on return.
    std::unique_ptr<SNDFILE, CloseSndfile> sf(sf_open_virtual(&vio, SFM_READ, &info, &memory));
    // With a null handle, sf_strerror reports the error of the last failed open.
    if (!sf) throw FormatError(std::string("The sound cannot be decoded: ") + sf_strerror(nullptr));
    if (info.channels < 1) throw FormatError("The sound names no channels");

    Samples out;
    out.channels = info.channels;
    // A negative sample rate becomes 0.
    out.rate = std::uint32_t(std::max(info.samplerate, 0));
    const int encoding = info.format & SF_FORMAT_SUBMASK;
    out.eightBit = encoding == SF_FORMAT_PCM_U8 || encoding == SF_FORMAT_PCM_S8;
    // The frame count in the header is not trusted for the allocation: the samples grow as
    // they are decoded.
    constexpr sf_count_t kBlockFrames = 4096;
    std::vector<float> block(std::size_t(kBlockFrames) * std::size_t(info.channels));
    for (;;) {
        const sf_count_t n = sf_readf_float(sf.get(), block.data(), kBlockFrames);
        if (n <= 0) break;
        const auto end = block.begin() + std::ptrdiff_t(n) * info.channels;
        // A float WAV can hold anything: a NaN draws as silence, an infinity as full scale, so
        // every peak is a number the drawing can place.
        for (auto v = block.begin(); v != end; ++v)
            if (!std::isfinite(*v)) *v = std::isnan(*v) ? 0.0f : (*v > 0 ? 1.0f : -1.0f);
        out.interleaved.insert(out.interleaved.end(), block.begin(), end);
        out.frames += n;
    }
    // A read error after some frames keeps what was decoded; the call throws only when nothing
    // decoded.
    if (sf_error(sf.get()) != SF_ERR_NO_ERROR && out.frames == 0)
        throw FormatError(std::string("The sound cannot be decoded: ") + sf_strerror(sf.get()));
    return out;
}

std::vector<std::vector<Peak>> peaks(const Samples& samples, int columns) {
    std::vector<std::vector<Peak>> lanes(std::size_t(std::max(samples.channels, 0)));
    const std::int64_t frames =
        std::min(samples.frames, std::int64_t(samples.interleaved.size()) / std::max(samples.channels, 1));
    if (frames <= 0 || columns <= 0) return lanes;
    const int channels = samples.channels;
    for (int c = 0; c < channels; ++c) lanes[std::size_t(c)].resize(std::size_t(columns));
    for (int col = 0; col < columns; ++col) {
        // With 10 frames over 4 columns, the columns cover [0,2), [2,5), [5,7) and [7,10). With 3
        // frames over 5 columns, some columns repeat a single frame through the max below.
        const std::int64_t first = std::int64_t(col) * frames / columns;
        const std::int64_t end = std::max(first + 1, std::int64_t(col + 1) * frames / columns);
        for (int c = 0; c < channels; ++c) {
            // Low and high start from the column's first sample, so a one-frame column gives low
            // equal to high.
            float low = samples.interleaved[std::size_t(first * channels + c)];
            float high = low;
            for (std::int64_t f = first + 1; f < end; ++f) {
                const float v = samples.interleaved[std::size_t(f * channels + c)];
                low = std::min(low, v);
                high = std::max(high, v);
            }
            lanes[std::size_t(c)][std::size_t(col)] = {low, high};
        }
    }
    return lanes;
}

} // namespace yp::wavepeaks
