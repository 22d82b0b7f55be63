#include "sound/convert.hpp"

#include "platform/files.hpp"
#include "platform/writing.hpp"
#include "sound/gameready.hpp"

#include <sndfile.h>
#include <soxr.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <optional>
#include <vector>

namespace yp::convert {

TooLong::TooLong(const std::string& message, double longestSeconds)
    : Refused(message), longestSeconds(longestSeconds) {}

Cancelled::Cancelled() : Refused("The conversion was cancelled") {}

namespace {

// ---- Reading through libsndfile ------------------------------------------------------------

// libsndfile reads through our File rather than opening the path itself: a missing file is an
// IoError with the system's words, and a read that fails half-way is reported as the IoError
// it is instead of looking like the end of the sound.
struct Input {
    explicit Input(const std::string& path) : file(path, File::Mode::Read), size(file.size()) {}

    File file;
    std::int64_t size;
    std::int64_t pos = 0;
    std::optional<IoError> failure;
    // No seeking from the end: the MPEG decoder then cannot guess the stream's length from the
    // file's size and its first frame's bit rate (a VBR MP3 without a Xing header would be cut
    // to that guess) and reads to the real end instead.
    bool noSeekFromEnd = false;

    void throwFailure() const {
        if (failure) throw *failure;
    }
};

sf_count_t vioLength(void* user) { return static_cast<Input*>(user)->size; }

sf_count_t vioSeek(sf_count_t offset, int whence, void* user) {
    auto* in = static_cast<Input*>(user);
    std::int64_t to = offset;
    if (whence == SEEK_CUR) to += in->pos;
    else if (whence == SEEK_END && in->noSeekFromEnd) return -1;
    else if (whence == SEEK_END) to += in->size;
    if (to < 0) return -1;
    in->pos = to;
    return in->pos;
}

sf_count_t vioRead(void* ptr, sf_count_t count, void* user) {
    auto* in = static_cast<Input*>(user);
    if (in->failure || count <= 0) return 0;
    try {
        const std::size_t n = in->file.readSomeAt(in->pos, ptr, std::size_t(count));
        in->pos += std::int64_t(n);
        return sf_count_t(n);
    } catch (const IoError& e) {
        in->failure = e;
        return 0;
    }
}

sf_count_t vioWrite(const void*, sf_count_t, void*) { return 0; }

sf_count_t vioTell(void* user) { return static_cast<Input*>(user)->pos; }

struct CloseSndfile {
    void operator()(SNDFILE* sf) const { sf_close(sf); }
};

struct Decoder {
    std::unique_ptr<Input> input;  // outlives the SNDFILE that reads through it
    std::unique_ptr<SNDFILE, CloseSndfile> sf;
    SF_INFO info{};
};

Decoder openDecoder(const std::string& path, bool noSeekFromEnd = false) {
    Decoder d;
    d.input = std::make_unique<Input>(path);
    d.input->noSeekFromEnd = noSeekFromEnd;
    static SF_VIRTUAL_IO vio{vioLength, vioSeek, vioRead, vioWrite, vioTell};
    d.sf.reset(sf_open_virtual(&vio, SFM_READ, &d.info, d.input.get()));
    d.input->throwFailure();
    if (!d.sf) throw FormatError(path + ": " + sf_strerror(nullptr));
    // libsndfile stops reading at the length it was told, and an MPEG stream without a seek
    // table only estimates that: opened again, the stream says it does not know, and is read
    // to its end.
    if ((d.info.format & SF_FORMAT_TYPEMASK) == SF_FORMAT_MPEG && !noSeekFromEnd) return openDecoder(path, true);
    if (d.info.channels < 1 || d.info.samplerate < 1)
        throw FormatError(path + ": the file names no channels or no sample rate");
    return d;
}

// libsndfile's own name for a format code, for the encodings named below.
std::string libraryName(int format, int command) {
    SF_FORMAT_INFO fi{};
    fi.format = format;
    if (sf_command(nullptr, command, &fi, sizeof fi) == 0 && fi.name) return fi.name;
    return "unknown";
}

std::string containerWords(int major) {
    switch (major) {
    case SF_FORMAT_WAV: return "WAV";
    case SF_FORMAT_WAVEX: return "WAV (extensible)";
    case SF_FORMAT_AIFF: return "AIFF";
    case SF_FORMAT_AU: return "AU";
    case SF_FORMAT_W64: return "Wave64";
    case SF_FORMAT_RF64: return "RF64";
    case SF_FORMAT_FLAC: return "FLAC";
    case SF_FORMAT_CAF: return "CAF";
    case SF_FORMAT_OGG: return "Ogg";
    default: return libraryName(major, SFC_GET_FORMAT_MAJOR);
    }
}

std::string encodingWords(int subtype) {
    switch (subtype) {
    case SF_FORMAT_PCM_S8:
    case SF_FORMAT_PCM_U8: return "8-bit";
    case SF_FORMAT_PCM_16: return "16-bit";
    case SF_FORMAT_PCM_24: return "24-bit";
    case SF_FORMAT_PCM_32: return "32-bit";
    case SF_FORMAT_FLOAT: return "32-bit float";
    case SF_FORMAT_DOUBLE: return "64-bit float";
    case SF_FORMAT_ULAW: return "µ-law";
    case SF_FORMAT_ALAW: return "A-law";
    case SF_FORMAT_IMA_ADPCM: return "IMA ADPCM";
    case SF_FORMAT_MS_ADPCM: return "MS ADPCM";
    case SF_FORMAT_GSM610: return "GSM 6.10";
    default: return libraryName(subtype, SFC_GET_FORMAT_SUBTYPE);
    }
}

std::string formatWords(int format) {
    const int major = format & SF_FORMAT_TYPEMASK;
    const int subtype = format & SF_FORMAT_SUBMASK;
    // The compressed streams are known by the name of their codec alone.
    if (subtype == SF_FORMAT_VORBIS) return "Ogg Vorbis";
    if (subtype == SF_FORMAT_OPUS) return "Opus";
    if (subtype == SF_FORMAT_MPEG_LAYER_III) return "MP3";
    if (subtype == SF_FORMAT_MPEG_LAYER_II) return "MP2";
    if (subtype == SF_FORMAT_MPEG_LAYER_I) return "MP1";
    return containerWords(major) + ", " + encodingWords(subtype);
}

int integerBits(int subtype) {
    switch (subtype) {
    case SF_FORMAT_PCM_S8:
    case SF_FORMAT_PCM_U8: return 8;
    case SF_FORMAT_PCM_16: return 16;
    case SF_FORMAT_PCM_24: return 24;
    case SF_FORMAT_PCM_32: return 32;
    default: return 0;
    }
}

// How many bits the decoded samples really carry: the companded and ADPCM encodings decode to
// 16-bit values (or fewer), while float and the lossy codecs carry more than any output keeps.
int decodedBits(int subtype) {
    if (const int bits = integerBits(subtype)) return bits;
    switch (subtype) {
    case SF_FORMAT_ULAW:
    case SF_FORMAT_ALAW:
    case SF_FORMAT_IMA_ADPCM:
    case SF_FORMAT_MS_ADPCM:
    case SF_FORMAT_GSM610: return 16;
    default: return 32;
    }
}

// What the input holds but its length, which only decoding tells (Source::frames stays 0 here).
Source shapeOf(const Decoder& d) {
    const int subtype = d.info.format & SF_FORMAT_SUBMASK;
    return Source{.format = formatWords(d.info.format),
                  .rate = std::uint32_t(d.info.samplerate),
                  .channels = d.info.channels,
                  .frames = 0,
                  .bits = integerBits(subtype)};
}

// How far the decoding has come, as the share of the input's bytes read: the one measure that
// does not rest on the length the decoder reports.
double consumed(const Decoder& d) {
    return d.input->size > 0 ? std::clamp(double(d.input->pos) / double(d.input->size), 0.0, 1.0) : 1.0;
}

// The most input frames ever decoded to count them: far beyond any sound the game plays, and
// short enough that a file of silence claiming hours is done with quickly.
std::int64_t mostCountedFrames(const Decoder& d) { return kMostCountedSeconds * std::int64_t(d.info.samplerate); }

// Progress for one pass over the input, which takes the share [from, to] of the whole.
struct Pass {
    const ProgressFn* progress;
    double from = 0, to = 1;
    void tell(const Decoder& d) const {
        if (*progress && !(*progress)(from + (to - from) * consumed(d))) throw Cancelled();
    }
};

// The input's frames, counted by decoding it to its end, or to `most` frames.
struct Counted {
    std::int64_t frames = 0;
    bool atLeast = false;  // stopped at `most`: the input has at least that many
};

Counted countFrames(Decoder& d, const std::string& input, std::int64_t most, const Pass& pass) {
    constexpr sf_count_t kBlockFrames = 4096;
    std::vector<float> block(std::size_t(kBlockFrames * d.info.channels));
    Counted counted;
    for (;;) {
        const sf_count_t n = sf_readf_float(d.sf.get(), block.data(), kBlockFrames);
        d.input->throwFailure();
        if (n <= 0) break;
        counted.frames += n;
        pass.tell(d);
        if (counted.frames >= most) {
            counted.atLeast = true;
            return counted;
        }
    }
    if (sf_error(d.sf.get()) != SF_ERR_NO_ERROR) throw FormatError(input + ": " + sf_strerror(d.sf.get()));
    return counted;
}

// ---- Planning -------------------------------------------------------------------------------

constexpr std::array<std::uint32_t, 5> kFitRates{44100, 32000, 22050, 16000, 11025};

std::int64_t framesAt(std::int64_t inFrames, std::uint32_t inRate, std::uint32_t outRate) {
    if (inRate == outRate) return inFrames;
    // Rounded to the nearest frame, in integers wide enough for any length a file may claim.
    return std::int64_t((__int128(inFrames) * 2 * outRate + inRate) / (__int128(2) * inRate));
}

std::int64_t blockAlign(int channels, int bits) { return std::int64_t(channels) * bits / 8; }

std::string tenths(std::int64_t t) { return std::to_string(t / 10) + "." + std::to_string(t % 10); }

TooLong tooLong(std::int64_t inFrames, std::uint32_t inRate, std::uint32_t rate, int channels, int bits,
                bool fitTried, bool atLeast = false) {
    const std::int64_t align = blockAlign(channels, bits);
    const std::int64_t bytes = framesAt(inFrames, inRate, rate) * align;
    const std::int64_t longestFrames = gameready::kMaxDataBytes / align;
    // The length is said to the nearest tenth; the longest that fits is rounded down, so that
    // a sound cut to the length named does fit.
    const std::int64_t lengthTenths = framesAt(inFrames * 10, inRate, 1);
    const std::int64_t longestTenths = longestFrames * 10 / rate;
    // An input counted only so far is said to be longer than that.
    std::string message = atLeast ? "more than " + tenths(lengthTenths) + " s; the game plays at most " +
                                        gameready::grouped(gameready::kMaxDataBytes) + " bytes"
                                  : gameready::overLimit(tenths(lengthTenths), std::to_string(bits) + "-bit", channels,
                                                         rate, bytes);
    message += ": at most " + tenths(longestTenths) + " s fits";
    if (!fitTried) message += "; --fit lowers the quality to fit";
    return TooLong(message, double(longestFrames) / rate);
}

Plan makePlan(std::uint32_t rate, int channels, int bits, std::int64_t inFrames, std::uint32_t inRate) {
    Plan p;
    p.rate = rate;
    p.channels = channels;
    p.bits = bits;
    p.frames = framesAt(inFrames, inRate, rate);
    p.dataBytes = p.frames * blockAlign(channels, bits);
    return p;
}

// ---- Mixing ---------------------------------------------------------------------------------

enum class Side { Left, Right, Both };

Side sideOf(int position) {
    switch (position) {
    case SF_CHANNEL_MAP_LEFT:
    case SF_CHANNEL_MAP_FRONT_LEFT:
    case SF_CHANNEL_MAP_REAR_LEFT:
    case SF_CHANNEL_MAP_FRONT_LEFT_OF_CENTER:
    case SF_CHANNEL_MAP_SIDE_LEFT:
    case SF_CHANNEL_MAP_TOP_FRONT_LEFT:
    case SF_CHANNEL_MAP_TOP_REAR_LEFT: return Side::Left;
    case SF_CHANNEL_MAP_RIGHT:
    case SF_CHANNEL_MAP_FRONT_RIGHT:
    case SF_CHANNEL_MAP_REAR_RIGHT:
    case SF_CHANNEL_MAP_FRONT_RIGHT_OF_CENTER:
    case SF_CHANNEL_MAP_SIDE_RIGHT:
    case SF_CHANNEL_MAP_TOP_FRONT_RIGHT:
    case SF_CHANNEL_MAP_TOP_REAR_RIGHT: return Side::Right;
    default: return Side::Both;
    }
}

// Where each channel of the file sits: its own map when it has one, else the order WAV files
// use when they say nothing (front left, front right, centre, LFE, back left, back right, side
// left, side right).
std::vector<int> channelPositions(SNDFILE* sf, int channels) {
    std::vector<int> map(std::size_t(channels), SF_CHANNEL_MAP_INVALID);
    if (sf_command(sf, SFC_GET_CHANNEL_MAP_INFO, map.data(), int(map.size() * sizeof(int))) == SF_TRUE) return map;
    static constexpr std::array<int, 8> kWavOrder{
        SF_CHANNEL_MAP_FRONT_LEFT, SF_CHANNEL_MAP_FRONT_RIGHT, SF_CHANNEL_MAP_FRONT_CENTER,
        SF_CHANNEL_MAP_LFE,        SF_CHANNEL_MAP_REAR_LEFT,   SF_CHANNEL_MAP_REAR_RIGHT,
        SF_CHANNEL_MAP_SIDE_LEFT,  SF_CHANNEL_MAP_SIDE_RIGHT};
    for (std::size_t i = 0; i < map.size(); ++i) map[i] = i < kWavOrder.size() ? kWavOrder[i] : SF_CHANNEL_MAP_INVALID;
    return map;
}

// weights[out * inChannels + in]. Nothing to mix when the channels pass through as they are.
std::vector<float> mixWeights(SNDFILE* sf, int inChannels, int outChannels) {
    const auto in = std::size_t(inChannels);
    std::vector<float> w(in * std::size_t(outChannels), 0.0f);
    if (outChannels == 1 || inChannels == 1) {
        std::fill(w.begin(), w.end(), 1.0f / float(inChannels));
        return w;
    }
    // Down to stereo: each side keeps its own channels, centre-like ones go to both sides at
    // -3 dB, and one gain for both sides keeps the sum of full-scale channels from clipping
    // without tipping the balance.
    const auto positions = channelPositions(sf, inChannels);
    const float centre = float(1.0 / std::sqrt(2.0));
    float left = 0, right = 0;
    for (std::size_t c = 0; c < in; ++c) {
        switch (sideOf(positions[c])) {
        case Side::Left: w[c] = 1.0f; break;
        case Side::Right: w[in + c] = 1.0f; break;
        case Side::Both: w[c] = w[in + c] = centre; break;
        }
        left += w[c];
        right += w[in + c];
    }
    const float gain = 1.0f / std::max({left, right, 1.0f});
    for (float& x : w) x *= gain;
    return w;
}

// ---- Writing --------------------------------------------------------------------------------

constexpr std::int64_t kHeaderBytes = 44;

// The only shape of WAV the converter writes: a 16-byte PCM "fmt " chunk, then "data".
std::string header(const Plan& p, std::int64_t dataBytes) {
    std::string h(std::size_t(kHeaderBytes), '\0');
    auto* b = reinterpret_cast<unsigned char*>(h.data());
    const auto put16 = [&](std::size_t at, unsigned v) {
        b[at] = static_cast<unsigned char>(v & 0xff);
        b[at + 1] = static_cast<unsigned char>((v >> 8) & 0xff);
    };
    const auto put32 = [&](std::size_t at, std::int64_t v) { writeLE32(b + at, static_cast<std::int32_t>(std::uint32_t(v))); };
    const auto align = unsigned(blockAlign(p.channels, p.bits));
    std::memcpy(b, "RIFF", 4);
    put32(4, kHeaderBytes - 8 + dataBytes + (dataBytes & 1));
    std::memcpy(b + 8, "WAVEfmt ", 8);
    put32(16, 16);
    put16(20, 1);
    put16(22, unsigned(p.channels));
    put32(24, p.rate);
    put32(28, std::int64_t(p.rate) * align);
    put16(32, align);
    put16(34, unsigned(p.bits));
    std::memcpy(b + 36, "data", 4);
    put32(40, dataBytes);
    return h;
}

// Turns float frames into the output's integer samples and hands them on in large blocks.
class SampleWriter {
public:
    SampleWriter(const SampleSink& sink, int channels, int bits, bool dither)
        : sink_(sink), channels_(channels), bits_(bits), dither_(dither) {}

    // Appends up to `limit` frames in all; what comes beyond is counted but not written.
    void write(const float* frames, std::int64_t n, std::int64_t limit) {
        const std::int64_t take = std::clamp<std::int64_t>(limit - written_, 0, n);
        const float scale = bits_ == 8 ? 128.0f : 32768.0f;
        const float lo = -scale, hi = scale - 1;
        for (std::int64_t i = 0; i < take * channels_; ++i) {
            float v = frames[i] * scale;
            if (dither_) v += noise() - noise();
            const long s = std::lrint(std::clamp(v, lo, hi));
            if (bits_ == 8) {
                buffer_.push_back(char(s + 128));
            } else {
                buffer_.push_back(char(s & 0xff));
                buffer_.push_back(char((s >> 8) & 0xff));
            }
        }
        written_ += take;
        if (buffer_.size() >= kFlushBytes) flush();
    }

    // Silence up to `frames` frames in all.
    void padTo(std::int64_t frames) {
        const char silence = bits_ == 8 ? char(0x80) : 0;
        const std::int64_t align = blockAlign(channels_, bits_);
        for (; written_ < frames; ++written_) {
            buffer_.append(std::size_t(align), silence);
            if (buffer_.size() >= kFlushBytes) flush();
        }
        flush();
    }

    void flush() {
        if (buffer_.empty()) return;
        sink_(buffer_);
        buffer_.clear();
    }

    std::int64_t written() const { return written_; }

private:
    // Uniform in [0, 1) of a least significant bit; two of them subtracted give the triangular
    // dither that hides the rounding without tying the noise to the signal. A fixed seed keeps
    // every conversion of the same input byte for byte the same.
    float noise() {
        state_ ^= state_ << 13;
        state_ ^= state_ >> 17;
        state_ ^= state_ << 5;
        return float(state_ >> 8) * (1.0f / 16777216.0f);
    }

    static constexpr std::size_t kFlushBytes = 1 << 16;
    const SampleSink& sink_;
    int channels_;
    int bits_;
    bool dither_;
    std::uint32_t state_ = 0x9e3779b9u;
    std::int64_t written_ = 0;
    std::string buffer_;
};

struct DeleteSoxr {
    void operator()(soxr_t s) const { soxr_delete(s); }
};
using Resampler = std::unique_ptr<std::remove_pointer_t<soxr_t>, DeleteSoxr>;

Resampler makeResampler(std::uint32_t inRate, std::uint32_t outRate, int channels) {
    soxr_error_t error = nullptr;
    const soxr_io_spec_t io = soxr_io_spec(SOXR_FLOAT32_I, SOXR_FLOAT32_I);
    const soxr_quality_spec_t quality = soxr_quality_spec(SOXR_HQ, 0);
    Resampler r(soxr_create(double(inRate), double(outRate), unsigned(channels), &error, &io, &quality, nullptr));
    if (error || !r) throw Error(std::string("The resampler could not be set up: ") + (error ? error : "no memory"));
    return r;
}

} // namespace

Source probe(const std::string& input) { return shapeOf(openDecoder(input)); }

namespace {

// The rate, channels and bits the options and the input ask for, before any length is known.
Plan shape(const Source& source, const Options& options) {
    if (options.bits && *options.bits != 8 && *options.bits != 16)
        throw Refused("--bits " + std::to_string(*options.bits) + ": the game plays 8- or 16-bit samples");
    if (options.rate && (*options.rate < gameready::kMinRate || *options.rate > gameready::kMaxRate))
        throw Refused("--rate " + std::to_string(*options.rate) + ": the game plays " +
                      gameready::grouped(gameready::kMinRate) + " to " + gameready::grouped(gameready::kMaxRate) +
                      " Hz");
    if (source.rate == 0 || source.channels < 1) throw Refused("The sound has no sample rate or no channels");

    const int bits = options.bits ? *options.bits : source.bits == 8 ? 8 : 16;
    const int channels = options.mono ? 1 : std::min(source.channels, 2);
    std::uint32_t rate = source.rate;
    if (options.rate) rate = *options.rate;
    else if (rate > gameready::kMaxRate) rate = 48000;
    else if (rate < gameready::kMinRate) rate = kLowestFitRate;
    return makePlan(rate, channels, bits, 0, source.rate);
}

} // namespace

Plan plan(const Source& source, const Options& options) {
    const Plan shaped = shape(source, options);
    const std::uint32_t rate = shaped.rate;
    const int channels = shaped.channels, bits = shaped.bits;
    Plan first = makePlan(rate, channels, bits, source.frames, source.rate);
    if (first.dataBytes <= gameready::kMaxDataBytes) return first;
    if (!options.fit) throw tooLong(source.frames, source.rate, rate, channels, bits, false);

    // Mono first, then lower rates (staying mono): halving the channels costs less than
    // halving the bandwidth. A rate asked for is kept.
    std::vector<std::pair<std::uint32_t, int>> candidates;
    if (channels == 2) candidates.emplace_back(rate, 1);
    if (!options.rate)
        for (std::uint32_t r : kFitRates)
            if (r < rate) candidates.emplace_back(r, 1);
    Plan last = first;
    for (const auto& [r, c] : candidates) {
        last = makePlan(r, c, bits, source.frames, source.rate);
        if (last.dataBytes <= gameready::kMaxDataBytes) {
            last.choice = gameready::layoutWords(c) + " at " + gameready::grouped(r) + " Hz to fit the game's " +
                          gameready::grouped(gameready::kMaxDataBytes) + "-byte limit";
            return last;
        }
    }
    throw tooLong(source.frames, source.rate, last.rate, last.channels, bits, true);
}

namespace {

// Decodes the whole input (or `most` frames of it), mixes and resamples it as `p` says and hands
// the frames to `writer`, which keeps at most `limit` of them; once it holds that many the rest
// of the input is only counted. Returns the frames decoded.
Counted pump(Decoder& d, const std::string& input, const Plan& p, std::int64_t limit, std::int64_t most,
             SampleWriter& writer, const Pass& pass) {
    const Source source = shapeOf(d);
    const int inChannels = source.channels;
    const bool mixing = inChannels != p.channels;
    const bool resampling = p.rate != source.rate;
    const std::vector<float> weights = mixing ? mixWeights(d.sf.get(), inChannels, p.channels) : std::vector<float>{};
    Resampler resampler = resampling ? makeResampler(source.rate, p.rate, p.channels) : Resampler{};

    constexpr sf_count_t kBlockFrames = 4096;
    std::vector<float> block(std::size_t(kBlockFrames * inChannels));
    std::vector<float> mixed(mixing ? std::size_t(kBlockFrames * p.channels) : 0);
    // The resampler's output is taken in pieces of a fixed size however far the rate rises.
    constexpr std::size_t resampledCapacity = 8192;
    std::vector<float> resampled(resampling ? resampledCapacity * std::size_t(p.channels) : 0);

    // Runs `n` frames (or, with nullptr, the resampler's last output) on to the writer.
    const auto emit = [&](const float* frames, std::int64_t n) {
        if (!resampling) {
            writer.write(frames, n, limit);
            return;
        }
        std::size_t consumed = 0;
        for (;;) {
            std::size_t done = 0, produced = 0;
            const float* from = frames ? frames + consumed * std::size_t(p.channels) : nullptr;
            const soxr_error_t error = soxr_process(resampler.get(), from, frames ? std::size_t(n) - consumed : 0,
                                                    &done, resampled.data(), resampledCapacity, &produced);
            if (error) throw Error(std::string("Resampling failed: ") + error);
            consumed += done;
            writer.write(resampled.data(), std::int64_t(produced), limit);
            if (frames ? consumed >= std::size_t(n) && produced < resampledCapacity : produced == 0) return;
        }
    };

    Counted read;
    for (;;) {
        const sf_count_t n = sf_readf_float(d.sf.get(), block.data(), kBlockFrames);
        d.input->throwFailure();
        if (n <= 0) break;
        read.frames += n;
        pass.tell(d);
        if (read.frames >= most) {
            read.atLeast = true;
            return read;
        }
        // The output is full: what comes now is only counted, for the length a refusal names.
        if (writer.written() >= limit) continue;
        const float* frames = block.data();
        if (mixing) {
            for (sf_count_t f = 0; f < n; ++f)
                for (int o = 0; o < p.channels; ++o) {
                    float sum = 0;
                    const float* w = &weights[std::size_t(o * inChannels)];
                    for (int c = 0; c < inChannels; ++c) sum += w[c] * block[std::size_t(f * inChannels + c)];
                    mixed[std::size_t(f * p.channels + o)] = sum;
                }
            frames = mixed.data();
        }
        emit(frames, n);
    }
    if (sf_error(d.sf.get()) != SF_ERR_NO_ERROR) throw FormatError(input + ": " + sf_strerror(d.sf.get()));
    if (resampling && writer.written() < limit) emit(nullptr, 0);
    return read;
}

// Dither hides the rounding of samples that were computed (resampled, mixed) or that carry
// more than the output keeps; a 16-bit (or 8-bit) input copied as it is keeps its samples.
bool needsDither(const Decoder& d, const Plan& p) {
    const int subtype = d.info.format & SF_FORMAT_SUBMASK;
    return d.info.channels != p.channels || std::uint32_t(d.info.samplerate) != p.rate || decodedBits(subtype) > p.bits;
}

} // namespace

void checkOutput(const std::string& output) {
    // Renaming over a file leaves its permission bits out of account; a file the user made
    // read-only is kept as it is, as cp and sox keep it.
    if (files::isRegularFile(output) && files::isReadOnly(output))
        throw Refused(output + " cannot be written: it is read-only");
    // A device or a pipe under the name would be replaced by a file.
    if (files::exists(output) && !files::isDirectory(output)) files::requireRegularFile(output);
}

namespace {

// What a conversion writes into, in memory: the same few steps a file takes.
struct MemoryOut {
    std::string bytes;
    void append(std::string_view more) { bytes.append(more); }
    void truncate(std::int64_t size) { bytes.resize(std::size_t(size)); }
    void writeAt(std::int64_t offset, const char* data, std::size_t n) {
        if (bytes.size() < std::size_t(offset) + n) bytes.resize(std::size_t(offset) + n);
        bytes.replace(std::size_t(offset), n, data, n);
    }
};

// The whole conversion of `input` into `out` (a file being made, or memory); `shown` names the
// output in messages.
template <class Out>
Plan convertInto(Out& out, const std::string& input, const std::string& shown, const Options& options,
                 const ProgressFn& progress) {
    Decoder d = openDecoder(input);
    Source source = shapeOf(d);
    // The refusal names the file: it may be one of many a command or an import goes through.
    const auto named = [&](const TooLong& e) { return TooLong(input + ": " + e.what(), e.longestSeconds); };
    const std::int64_t most = mostCountedFrames(d);

    // --fit chooses by the length, so the length is counted first, by a pass of its own.
    Pass converting{&progress};
    if (options.fit) {
        Decoder counting = openDecoder(input);
        const Counted counted = countFrames(counting, input, most, Pass{&progress, 0.0, 0.5});
        if (counted.atLeast) {
            const Plan lowest = shape(source, options);
            throw named(tooLong(counted.frames, source.rate, options.rate ? lowest.rate : kLowestFitRate, 1, lowest.bits,
                                true, true));
        }
        source.frames = counted.frames;
        converting.from = 0.5;
    }
    Plan p;
    try {
        p = options.fit ? plan(source, options) : shape(source, options);
    } catch (const TooLong& e) {
        throw named(e);
    }
    const std::int64_t align = blockAlign(p.channels, p.bits);
    // The most the output may hold: the game's limit, or with --fit the length counted. Nothing
    // beyond it is ever written, whatever the decoder goes on to give.
    const std::int64_t limit = options.fit ? p.frames : gameready::kMaxDataBytes / align;
    const std::int64_t mostBytes = kHeaderBytes + limit * align + 1;

    out.append(header(p, 0));
    std::int64_t written = kHeaderBytes;
    const SampleSink sink = [&](std::string_view bytes) {
        if (written + std::int64_t(bytes.size()) > mostBytes)
            throw Error(shown + ": the conversion went past its planned length; nothing was written");
        out.append(bytes);
        written += std::int64_t(bytes.size());
    };
    SampleWriter writer(sink, p.channels, p.bits, needsDither(d, p));
    const Counted read = pump(d, input, p, limit, most, writer, converting);

    const std::int64_t frames = framesAt(read.frames, source.rate, p.rate);
    if (read.atLeast || frames > limit)
        throw named(tooLong(read.frames, source.rate, p.rate, p.channels, p.bits, options.fit, read.atLeast));
    // The resampler's output is within a few frames of the exact length: cut or pad it to
    // the length the input has at the output rate.
    writer.padTo(frames);
    if (writer.written() > frames) out.truncate(kHeaderBytes + frames * align);
    const std::int64_t dataBytes = frames * align;
    if (dataBytes & 1) out.writeAt(kHeaderBytes + dataBytes, "", 1);  // the pad byte a RIFF chunk of odd size takes
    p.frames = frames;
    p.dataBytes = dataBytes;
    out.writeAt(0, header(p, dataBytes).data(), std::size_t(kHeaderBytes));
    if (progress) progress(1.0);
    return p;
}

} // namespace

Plan convertFile(const std::string& input, const std::string& output, const Options& options,
                 const ProgressFn& progress) {
    checkOutput(output);
    const files::FolderLock lock(files::parentDir(output));
    Plan p;
    files::atomicReplace(output, [&](File& out) { p = convertInto(out, input, output, options, progress); },
                         options.scratch);
    return p;
}

Converted convertImage(const std::string& input, const Options& options, const ProgressFn& progress) {
    MemoryOut out;
    Converted c;
    c.plan = convertInto(out, input, input, options, progress);
    c.wav = std::move(out.bytes);
    return c;
}

std::int64_t convertSamples(const std::string& input, const Plan& plan, const SampleSink& sink,
                            const ProgressFn& progress) {
    if ((plan.channels != 1 && plan.channels != 2) || (plan.bits != 8 && plan.bits != 16) || plan.rate == 0)
        throw Refused("Samples are made as 8- or 16-bit mono or stereo at a rate above 0 Hz");
    Decoder d = openDecoder(input);
    SampleWriter writer(sink, plan.channels, plan.bits, needsDither(d, plan));
    constexpr std::int64_t kNoLimit = std::numeric_limits<std::int64_t>::max();
    pump(d, input, plan, kNoLimit, kNoLimit, writer, Pass{&progress});
    writer.flush();
    return writer.written();
}

} // namespace yp::convert

namespace yp::convert {

std::string gameReadyWav(std::uint32_t rate, int channels, int bits, const float* interleaved, std::int64_t frames,
                         bool dither) {
    Plan p;
    p.rate = rate;
    p.channels = channels;
    p.bits = bits;
    std::string samples;
    const SampleSink sink = [&](std::string_view bytes) { samples.append(bytes); };
    SampleWriter writer(sink, channels, bits, dither);
    writer.write(interleaved, frames, frames);
    writer.flush();
    const std::int64_t dataBytes = std::int64_t(samples.size());
    std::string out = header(p, dataBytes);
    out += samples;
    if (dataBytes & 1) out += '\0';  // the pad byte a RIFF chunk of odd size takes
    return out;
}

} // namespace yp::convert
