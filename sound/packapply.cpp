#include "sound/packapply.hpp"

#include "platform/ascii.hpp"
#include "sound/convertedcopy.hpp"
#include "sound/extract.hpp"
#include "sound/importer.hpp"
#include "sound/rebuild.hpp"
#include "sound/wavimage.hpp"

#include <algorithm>
#include <cerrno>
#include <map>
#include <set>

namespace yp::pack {

namespace {

// Progress is told at least this often while the bytes between changed sounds are copied, so a
// Cancel on a large file is felt at once.
constexpr std::int64_t kProgressStep = 16 << 20;

// The pack's WAV holds what the fast file holds for the sound: byte for byte, or as the image
// the apply would write.
bool unchanged(const File& wav, const File& source, const WavRec& rec) {
    if (wav.size() == rec.length && sameBytes(wav, 0, source, rec.offset, rec.length)) return true;
    const wavimage::WavImage image = wavimage::examine(wav);
    if (image.length != rec.length || rec.length < 8) return false;
    // The image holds the WAV's bytes with its RIFF size set to its length - 8.
    return sameBytes(wav, 0, source, rec.offset, 4) &&
           source.readI32At(std::int64_t(rec.offset) + 4) == std::int32_t(image.length - 8) &&
           sameBytes(wav, 8, source, std::int64_t(rec.offset) + 8, rec.length - 8);
}

std::string soundNamed(std::size_t index, const std::string& name, const std::string& path) {
    return "sound " + std::to_string(index) + " \"" + name + "\"" + (path.empty() ? "" : " in " + path);
}

std::string joined(const std::vector<std::string>& items, const std::string& between) {
    std::string out;
    for (const std::string& s : items) out += (out.empty() ? "" : between) + s;
    return out;
}

// The .wav files of the pack folder, by name.
std::vector<std::string> wavFilesIn(const std::string& dir) {
    std::vector<std::string> out;
    for (const std::string& name : files::listDir(dir))
        if (importer::isWavFileName(name) && files::isRegularFile(files::join(dir, name))) out.push_back(name);
    return out;
}

struct Match {
    std::size_t index;
    std::string file;
};

std::vector<Match> matchByManifest(const Manifest& manifest, const std::vector<WavRec>& recs, const std::string& dir,
                                   const std::string& shown) {
    const std::string where = files::join(dir, kManifestName);
    if (!equalsIgnoringCase(manifest.fastFile, shown))
        throw Refused("The sound pack " + where + " was made from " + manifest.fastFile + ", not from " + shown);
    std::vector<std::string> foreign;
    std::set<std::string> listed;
    std::vector<Match> out;
    for (const ManifestEntry& e : manifest.sounds) {
        if (e.index >= recs.size() || latin1ToUtf8(recs[e.index].name) != e.name ||
            latin1ToUtf8(recs[e.index].path) != e.path) {
            foreign.push_back(soundNamed(e.index, e.name, e.path));
            continue;
        }
        listed.insert(upperAscii(e.file));
        // A WAV the modder removed from the pack leaves its sound as it is.
        if (files::exists(files::join(dir, e.file))) out.push_back({e.index, e.file});
    }
    if (!foreign.empty())
        throw Refused(where + " names sounds " + shown + " does not have: " + joined(foreign, "; "));
    std::vector<std::string> strays;
    for (const std::string& name : wavFilesIn(dir))
        if (!listed.count(upperAscii(name))) strays.push_back(name);
    if (!strays.empty())
        throw Refused("The sound pack " + dir + " holds WAV files its " + kManifestName +
                      " does not list: " + joined(strays, ", "));
    return out;
}

std::vector<Match> matchByName(const std::vector<WavRec>& recs, const std::string& dir, const std::string& shown) {
    std::map<std::string, std::size_t> byName;
    const std::vector<std::optional<std::string>> names = packFileNames(recs);
    for (std::size_t i = 0; i < names.size(); ++i)
        if (names[i]) byName.emplace(upperAscii(*names[i]), i);
    std::vector<std::string> strays, twice;
    std::map<std::size_t, std::string> taken;
    for (const std::string& name : wavFilesIn(dir)) {
        const auto it = byName.find(upperAscii(name));
        if (it == byName.end()) {
            strays.push_back(name);
        } else if (const auto [at, fresh] = taken.emplace(it->second, name); !fresh) {
            twice.push_back(at->second + " and " + name);
        }
    }
    if (!strays.empty())
        throw Refused("The sound pack " + dir + " holds WAV files that name no sound of " + shown + ": " +
                      joined(strays, ", "));
    if (!twice.empty())
        throw Refused("The sound pack " + dir + " holds one sound twice: " + joined(twice, "; "));
    std::vector<Match> out;
    for (const auto& [index, file] : taken) out.push_back({index, file});
    return out;
}

Refused changedSincePlanned(const std::string& path) {
    return Refused(path + " changed after the sound pack was read: nothing was applied. Read the pack again.");
}

// Copies `n` bytes of `source` from `from` to the end of `out`, telling the progress; false
// when it was cancelled.
bool copyTold(File& out, const File& source, std::int64_t from, std::int64_t n, std::int64_t& done,
              std::int64_t total, const PackProgress& progress) {
    while (n > 0) {
        const std::int64_t step = std::min(n, kProgressStep);
        out.appendRange(source, from, step);
        from += step;
        n -= step;
        done += step;
        if (progress && !progress(std::size_t(done), std::size_t(total))) return false;
    }
    return true;
}

} // namespace

bool ApplyPlan::anyUnready() const {
    return std::any_of(changes.begin(), changes.end(), [](const PlannedChange& c) { return !c.verdict.ready(); });
}

ApplyPlan planApply(const std::string& fflPath, const std::string& dir) {
    ApplyPlan plan;
    plan.fastFilePath = fflPath;
    plan.identity = files::identityOf(fflPath);
    const File source(fflPath, File::Mode::Read);
    const SoundListing listing = listSounds(source, fflPath);
    plan.kind = listing.kind;
    const std::string shown = importer::shownFastFileName(fflPath);

    const std::optional<Manifest> manifest = readManifest(dir);
    plan.fromManifest = manifest.has_value();
    std::vector<Match> matches = manifest ? matchByManifest(*manifest, listing.recs, dir, shown)
                                          : matchByName(listing.recs, dir, shown);
    std::sort(matches.begin(), matches.end(), [](const Match& a, const Match& b) { return a.index < b.index; });

    for (const Match& m : matches) {
        const WavRec& rec = listing.recs[m.index];
        extract::checkSoundRange(source, rec.offset, rec.length);
        PlannedChange change;
        change.wavPath = files::join(dir, m.file);
        change.wavIdentity = files::identityOf(change.wavPath);
        const File wav(change.wavPath, File::Mode::Read);
        if (unchanged(wav, source, rec)) {
            ++plan.unchanged;
            continue;
        }
        change.index = m.index;
        change.name = rec.name;
        change.path = rec.path;
        change.oldLength = rec.length;
        change.newLength = wavimage::examine(wav).length;
        change.verdict = gameready::checkFile(change.wavPath);
        plan.changes.push_back(std::move(change));
    }
    return plan;
}

ApplyResult applyPack(const ApplyPlan& plan, const ApplyOptions& options) {
    ApplyResult result;
    if (plan.changes.empty()) return result;
    const std::string& path = plan.fastFilePath;
    std::optional<File> source(std::in_place, path, File::Mode::Read);
    if (files::identityOf(path) != plan.identity) throw changedSincePlanned(path);
    const SoundListing listing = listSounds(*source, path);

    std::vector<std::string> unready;
    for (const PlannedChange& c : plan.changes) {
        if (c.index >= listing.recs.size() || listing.recs[c.index].name != c.name || listing.recs[c.index].path != c.path)
            throw changedSincePlanned(path);
        if (files::identityOf(c.wavPath) != c.wavIdentity) throw changedSincePlanned(c.wavPath);
        if (!c.verdict.ready() && !options.convert) unready.push_back(importer::notGameReadyMessage(c.wavPath, c.verdict));
    }
    if (!unready.empty()) throw Refused(joined(unready, "\n"));

    // Each sound's new bytes, converted first where asked: a conversion that cannot be made
    // stops the apply before anything is written.
    struct Input {
        const PlannedChange* change;
        const WavRec* rec;
        std::optional<File> file;
        wavimage::WavImage image;
    };
    convert::ConvertedCopies copies;
    std::vector<Input> inputs;
    result.conversions.resize(plan.changes.size());
    std::int64_t total = source->size();
    for (std::size_t k = 0; k < plan.changes.size(); ++k) {
        const PlannedChange& c = plan.changes[k];
        Input in{&c, &listing.recs[c.index], std::nullopt, {}};
        extract::checkSoundRange(*source, in.rec->offset, in.rec->length);
        if (c.verdict.ready()) {
            in.file.emplace(c.wavPath, File::Mode::Read);
        } else {
            convert::ConvertedCopies::Copy copy;
            try {
                copy = copies.make(c.wavPath, convert::onTheWayOptions());
            } catch (const IoError&) {
                throw;
            } catch (const Error& e) {
                throw Refused(importer::notGameReadyMessage(c.wavPath, c.verdict) + "\n" + e.what());
            }
            in.file.emplace(copy.path, File::Mode::Read);
            result.conversions[k] = convert::describePlan(copy.plan);
        }
        in.image = wavimage::examine(*in.file);
        if (in.image.length > rebuild::kMax32) throw IoError::fromErrno("read", c.wavPath, EFBIG);
        total += in.image.length - in.rec->length;
        // Lengths and positions are 32-bit fields (and COMMON.FFL may gain its end marker).
        if (total + 2 > rebuild::kMax32) throw IoError::fromErrno("read", c.wavPath, EFBIG);
        result.newLengths.push_back(in.image.length);
        inputs.push_back(std::move(in));
    }

    // One pass over the fast file, from start to end.
    std::vector<Input*> byOffset;
    for (Input& in : inputs) byOffset.push_back(&in);
    std::sort(byOffset.begin(), byOffset.end(), [](const Input* a, const Input* b) { return a->rec->offset < b->rec->offset; });
    rebuild::TempFile tmp(importer::tempPathFor(path));
    File& out = tmp.create();
    std::int64_t pos = 0, done = 0;
    auto cancelled = [&] {
        result.outcome = ApplyOutcome::Cancelled;
        return result; // the temporary file goes with `tmp`
    };
    for (const Input* in : byOffset) {
        // Two sounds over the same bytes cannot each get their own.
        if (in->rec->offset < pos) throw extract::damagedFastFile(path, "Invalid sound offset " + std::to_string(in->rec->offset));
        if (!copyTold(out, *source, pos, in->rec->offset - pos, done, total, options.progress)) return cancelled();
        if (options.log) {
            options.log(importer::importingLogLine(in->change->wavPath, latin1ToUtf8(in->change->name), options.shownName));
            const auto& conversion = result.conversions[std::size_t(in->change - plan.changes.data())];
            if (conversion) options.log(importer::convertedLogLine(in->change->wavPath, *conversion));
        }
        wavimage::appendImage(out, *in->file, in->image);
        done += in->image.length;
        if (options.progress && !options.progress(std::size_t(done), std::size_t(total))) return cancelled();
        pos = std::int64_t(in->rec->offset) + in->rec->length;
    }
    if (!copyTold(out, *source, pos, source->size() - pos, done, total, options.progress)) return cancelled();
    source.reset();

    if (plan.kind == FastFileKind::Common) {
        rebuild::completeCommonArchive(out, path);
    } else {
        std::vector<rebuild::ReplacedSound> replaced;
        for (const Input& in : inputs) replaced.push_back({in.change->index, in.rec->lengthpos, in.image.length});
        rebuild::completeSoundFastFile(out, path, replaced);
    }
    // The file must still be the one read: a change made meanwhile would be lost by the rename.
    if (files::identityOf(path) != plan.identity) throw changedSincePlanned(path);

    result.backup = backup::backupBeforeReplace(path, options.shownName, options.fastFileDir, options.log,
                                                options.askProceed);
    if (!result.backup.goOn()) {
        result.outcome = ApplyOutcome::BackupDeclined;
        return result;
    }
    tmp.commitOver(path);
    result.outcome = ApplyOutcome::Applied;
    return result;
}

} // namespace yp::pack
