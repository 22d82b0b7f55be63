#include "sound/packapply.hpp"

#include "platform/ascii.hpp"
#include "platform/quoting.hpp"
#include "sound/extract.hpp"
#include "sound/importer.hpp"
#include "sound/incoming.hpp"
#include "sound/replace.hpp"
#include "sound/wavimage.hpp"

#include <algorithm>
#include <cerrno>
#include <map>
#include <set>

namespace yp::pack {

namespace {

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

// Names and paths here come from the pack's manifest or its folder: quoted, as every text from
// a file is in a message.
std::string soundNamed(std::size_t index, const std::string& name, const std::string& path) {
    return "sound " + std::to_string(index) + " \"" + quotedText(name) + "\"" + (path.empty() ? "" : " in " + quotedText(path));
}

// A message lists the first few items and counts the rest: a pack may name thousands.
constexpr std::size_t kListedItems = 10;

std::string joined(const std::vector<std::string>& items, const std::string& between) {
    std::string out;
    for (std::size_t i = 0; i < items.size() && i < kListedItems; ++i) out += (out.empty() ? "" : between) + items[i];
    if (items.size() > kListedItems) out += between + "and " + std::to_string(items.size() - kListedItems) + " more";
    return out;
}

std::vector<std::string> quotedAll(const std::vector<std::string>& names) {
    std::vector<std::string> out;
    out.reserve(names.size());
    for (const std::string& n : names) out.push_back(quotedText(n));
    return out;
}

// The .wav entries of the pack folder, by name: every one but a folder, so that a named pipe or a
// device named like a sound is refused when it is read rather than passed over.
std::vector<std::string> wavFilesIn(const std::string& dir) {
    std::vector<std::string> out;
    for (const std::string& name : files::listDir(dir)) {
        const std::string path = files::join(dir, name);
        if (importer::isWavFileName(name) && files::exists(path) && !files::isDirectory(path)) out.push_back(name);
    }
    return out;
}

// A pack comes from anyone: its WAVs are taken from inside its folder only. A link to a file
// elsewhere (the user's own sounds, /etc/...) would put that file into the fast file.
void requireInsidePack(const std::string& wavPath, const std::string& dir) {
    if (!files::resolvesInside(wavPath, dir))
        throw Refused(quotedText(wavPath) + " leads outside the sound pack " + dir + ": a pack's WAVs are files in its folder");
}

struct Match {
    std::size_t index;
    std::string file;
};

std::vector<Match> matchByManifest(const Manifest& manifest, const std::vector<WavRec>& recs, const std::string& dir,
                                   const std::string& shown) {
    const std::string where = files::join(dir, kManifestName);
    if (!equalsIgnoringCase(manifest.fastFile, shown))
        throw Refused("The sound pack " + where + " was made from " + quotedText(manifest.fastFile) + ", not from " + shown);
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
                      " does not list: " + joined(quotedAll(strays), ", "));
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
            twice.push_back(quotedText(at->second) + " and " + quotedText(name));
        }
    }
    if (!strays.empty())
        throw Refused("The sound pack " + dir + " holds WAV files that name no sound of " + shown + ": " +
                      joined(quotedAll(strays), ", "));
    if (!twice.empty())
        throw Refused("The sound pack " + dir + " holds one sound twice: " + joined(twice, "; "));
    std::vector<Match> out;
    for (const auto& [index, file] : taken) out.push_back({index, file});
    return out;
}

std::string changedSincePlanned(const std::string& path) {
    return path + " changed after the sound pack was read: nothing was applied. Read the pack again.";
}

} // namespace

bool ApplyPlan::anyUnready() const {
    return std::any_of(changes.begin(), changes.end(), [](const PlannedChange& c) { return !c.verdict.ready(); });
}

ApplyPlan planApply(const std::string& fflPath, const std::string& dir) {
    ApplyPlan plan;
    plan.fastFilePath = fflPath;
    plan.packDir = dir;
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
        requireInsidePack(change.wavPath, dir);
        change.wavIdentity = files::identityOf(change.wavPath);
        const File wav(change.wavPath, File::Mode::Read);
        if (unchanged(wav, source, rec)) {
            ++plan.unchanged;
            continue;
        }
        change.index = m.index;
        change.listed = rec;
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
    if (files::identityOf(path) != plan.identity) throw Refused(changedSincePlanned(path));

    std::vector<std::string> unready;
    for (const PlannedChange& c : plan.changes) {
        if (files::identityOf(c.wavPath) != c.wavIdentity) throw Refused(changedSincePlanned(c.wavPath));
        if (!c.verdict.ready() && !options.convert) unready.push_back(importer::notGameReadyMessage(c.wavPath, c.verdict));
    }
    if (!unready.empty()) throw Refused(joined(unready, "\n"));

    // Each sound's new bytes, converted first where asked: a conversion that cannot be made
    // stops the apply before anything is written.
    incoming::Incoming in;
    std::vector<incoming::Sound> sounds;
    sounds.reserve(plan.changes.size());
    const incoming::UnreadyDecider convert = [](const std::string&, const gameready::Verdict&) {
        return incoming::UnreadyChoice::Convert;
    };
    for (const PlannedChange& c : plan.changes) {
        incoming::Preparation preparation{options.prepare, std::nullopt};
        if (options.prepare.matchReference)
            preparation.reference =
                incoming::measureListedSound(path, c.listed.offset, c.listed.length, latin1ToUtf8(c.name));
        std::optional<incoming::Sound> sound = in.take(c.wavPath, c.verdict, convert, {}, &preparation);
        // Taken after planning: a WAV that changed in between would be written unplanned.
        sound->identity = c.wavIdentity;
        sounds.push_back(std::move(*sound));
        result.newLengths.push_back(sounds.back().image.length);
        result.conversions.push_back(sounds.back().described);
        result.prepared.push_back(sounds.back().prepared);
    }

    replace::Plan write;
    write.fastFilePath = path;
    write.kind = plan.kind;
    write.identity = plan.identity;
    for (std::size_t k = 0; k < plan.changes.size(); ++k)
        write.changes.push_back({plan.changes[k].index, plan.changes[k].listed, &sounds[k]});
    replace::Options wopts;
    wopts.shownName = options.shownName;
    wopts.backupDir = options.fastFileDir;
    wopts.backupBeforeRename = true;
    wopts.log = options.log;
    wopts.askProceed = options.askProceed;
    if (options.progress)
        wopts.progress = [&](std::int64_t done, std::int64_t total) {
            return options.progress(std::size_t(done), std::size_t(total));
        };
    wopts.changedMessage = changedSincePlanned;
    const replace::Result written = replace::write(write, wopts);
    result.backup = written.backup;
    switch (written.outcome) {
    case replace::Outcome::Written: result.outcome = ApplyOutcome::Applied; break;
    case replace::Outcome::BackupDeclined: result.outcome = ApplyOutcome::BackupDeclined; break;
    case replace::Outcome::Cancelled: result.outcome = ApplyOutcome::Cancelled; break;
    }
    return result;
}

} // namespace yp::pack
