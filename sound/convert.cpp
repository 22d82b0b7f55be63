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

    void throwFailure() const {
        if (failure) throw *failure;
    }
};

sf_count_t vioLength(void* user) { return static_cast<Input*>(user)->size; }

sf_count_t vioSeek(sf_count_t offset, int whence, void* user) {
    auto* in = static_cast<Input*>(user);
    std::int64_t to = offset;
    if (whence == SEEK_CUR) to += in->pos;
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

Decoder openDecoder(const std::string& path) {
    Decoder d;
    d.input = std::make_unique<Input>(path);
    static SF_VIRTUAL_IO vio{vioLength, vioSeek, vioRead, vioWrite, vioTell};
    d.sf.reset(sf_open_virtual(&vio, SFM_READ, &d.info, d.input.get()));
    d.input->throwFailure();
    if (!d.sf) throw FormatError(path + ": " + sf_strerror(nullptr));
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

Source sourceOf(const Decoder& d) {
    const int subtype = d.info.format & SF_FORMAT_SUBMASK;
    return Source{.format = formatWords(d.info.format),
                  .rate = std::uint32_t(d.info.samplerate),
                  .channels = d.info.channels,
                  .frames = std::max<std::int64_t>(d.info.frames, 0),
                  .bits = integerBits(subtype)};
}

// MPEG streams without a seek table only estimate their length up front.
bool lengthIsEstimate(const SF_INFO& info) { return (info.format & SF_FORMAT_TYPEMASK) == SF_FORMAT_MPEG; }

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
                bool fitTried) {
    const std::int64_t align = blockAlign(channels, bits);
    const std::int64_t bytes = framesAt(inFrames, inRate, rate) * align;
    const std::int64_t longestFrames = gameready::kMaxDataBytes / align;
    // The length is said to the nearest tenth; the longest that fits is rounded down, so that
    // a sound cut to the length named does fit.
    const std::int64_t lengthTenths = framesAt(inFrames * 10, inRate, 1);
    const std::int64_t longestTenths = longestFrames * 10 / rate;
    std::string message = gameready::overLimit(tenths(lengthTenths), std::to_string(bits) + "-bit", channels, rate, bytes) +
                          ": at most " + tenths(longestTenths) + " s fits";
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

Source probe(const std::string& input) { return sourceOf(openDecoder(input)); }

Plan plan(const Source& source, const Options& options) {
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

// Decodes the whole input, mixes and resamples it as `p` says and hands the frames to `writer`,
// which keeps at most `limit` of them. Returns the frames decoded.
std::int64_t pump(Decoder& d, const std::string& input, const Plan& p, std::int64_t limit, SampleWriter& writer,
                  const ProgressFn& progress) {
    const Source source = sourceOf(d);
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

    std::int64_t framesRead = 0;
    for (;;) {
        const sf_count_t n = sf_readf_float(d.sf.get(), block.data(), kBlockFrames);
        d.input->throwFailure();
        if (n <= 0) break;
        framesRead += n;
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
        if (progress && !progress(source.frames > 0 ? std::min(1.0, double(framesRead) / double(source.frames)) : 1.0))
            throw Cancelled();
    }
    if (sf_error(d.sf.get()) != SF_ERR_NO_ERROR) throw FormatError(input + ": " + sf_strerror(d.sf.get()));
    if (resampling) emit(nullptr, 0);
    return framesRead;
}

// Dither hides the rounding of samples that were computed (resampled, mixed) or that carry
// more than the output keeps; a 16-bit (or 8-bit) input copied as it is keeps its samples.
bool needsDither(const Decoder& d, const Plan& p) {
    const int subtype = d.info.format & SF_FORMAT_SUBMASK;
    return d.info.channels != p.channels || std::uint32_t(d.info.samplerate) != p.rate || decodedBits(subtype) > p.bits;
}

} // namespace

Plan convertFile(const std::string& input, const std::string& output, const Options& options,
                 const ProgressFn& progress) {
    Decoder d = openDecoder(input);
    const Source source = sourceOf(d);
    // The refusal names the file: it may be one of many a command or an import goes through.
    const auto named = [&](const TooLong& e) { return TooLong(input + ": " + e.what(), e.longestSeconds); };
    Plan p;
    try {
        p = plan(source, options);
    } catch (const TooLong& e) {
        throw named(e);
    }
    const std::int64_t align = blockAlign(p.channels, p.bits);
    const std::int64_t mostFrames = gameready::kMaxDataBytes / align;
    // A length the decoder only estimated is found out by decoding; the output then takes the
    // real length, as long as it fits.
    const bool estimate = lengthIsEstimate(d.info);
    const std::int64_t limit = estimate ? mostFrames : p.frames;

    const files::FolderLock lock(files::parentDir(output));
    files::atomicReplace(output, [&](File& out) {
        out.append(header(p, p.dataBytes));
        const SampleSink sink = [&](std::string_view bytes) { out.append(bytes); };
        SampleWriter writer(sink, p.channels, p.bits, needsDither(d, p));
        const std::int64_t framesRead = pump(d, input, p, limit, writer, progress);

        std::int64_t frames = p.frames;
        if (estimate) {
            frames = framesAt(framesRead, source.rate, p.rate);
            if (frames > mostFrames) throw named(tooLong(framesRead, source.rate, p.rate, p.channels, p.bits, options.fit));
        }
        // The resampler's output is within a few frames of the exact length: cut or pad it to
        // the length the input has at the output rate.
        writer.padTo(frames);
        if (writer.written() > frames) out.truncate(kHeaderBytes + frames * align);
        const std::int64_t dataBytes = frames * align;
        if (dataBytes & 1) out.writeAt(kHeaderBytes + dataBytes, "", 1);  // the pad byte a RIFF chunk of odd size takes
        p.frames = frames;
        p.dataBytes = dataBytes;
        out.writeAt(0, header(p, dataBytes).data(), std::size_t(kHeaderBytes));
    }, options.scratch);
    return p;
}

std::int64_t convertSamples(const std::string& input, const Plan& plan, const SampleSink& sink,
                            const ProgressFn& progress) {
    if ((plan.channels != 1 && plan.channels != 2) || (plan.bits != 8 && plan.bits != 16) || plan.rate == 0)
        throw Refused("Samples are made as 8- or 16-bit mono or stereo at a rate above 0 Hz");
    Decoder d = openDecoder(input);
    SampleWriter writer(sink, plan.channels, plan.bits, needsDither(d, plan));
    pump(d, input, plan, std::numeric_limits<std::int64_t>::max(), writer, progress);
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
