/*
 * Plans changes to a game's fast files from the packs recorded in the mods database: install,
 * install again, remove, back to the originals, and back to a restore point. Each plan reads the
 * installed packs and reads fast files through GameFiles, which lists each file once and hashes
 * each sound at most once. It hands its writes to Writes, which groups them by fast file into
 * plan.op.files and logs each one in plan.writes. No fast file is written here; database updates
 * wait in plan.op.record for the new restore point's id. Among packs sharing a sound, the last by
 * position, then id, wins it.
 */
#include "mods/installed.hpp"

#include "mods/sha256.hpp"
#include "platform/ascii.hpp"
#include "sound/extract.hpp"
#include "sound/gameready.hpp"
#include "sound/importer.hpp"
#include "sound/incoming.hpp"
#include "sound/packapply.hpp"
#include "sound/wavimage.hpp"

#include <algorithm>
#include <set>

namespace yp::mods {

namespace {

// Sounds are keyed by their fast file's name in any case and their line.
using Key = std::pair<std::string, std::size_t>;
// Upper-cased, so a fast file named in another case still keys the same sound; the sound's name
// and path are not part of the key.
Key keyOf(const SoundRef& s) { return {upperAscii(s.fastFile), s.index}; }

std::string describe(const SoundRef& s) { return s.fastFile + " " + std::to_string(s.index) + " " + s.name; }

// plural(1, "sound", "sounds") gives "1 sound"; plural(3, ...) gives "3 sounds".
std::string plural(std::size_t n, const std::string& one, const std::string& many) {
    return std::to_string(n) + " " + (n == 1 ? one : many);
}

// The game's fast files as a plan reads them: each listed once, each sound hashed once.
class GameFiles {
public:
    explicit GameFiles(std::string dir) : dir_(std::move(dir)) {}

    // One listed fast file. It is kept open for later hashing, and keeps its identity as taken
    // when first listed, which each FileWrite of it carries. shas caches sound hashes by line.
    struct Listed {
        std::string path;
        std::string name;       // as on disk
        FastFileKind kind = FastFileKind::Sound;
        files::FileIdentity identity;
        std::vector<WavRec> recs;
        std::unique_ptr<File> file;
        std::map<std::size_t, std::string> shas;
    };

    // The fast file named `name` (any case), or nothing when the folder has none.
    Listed* find(const std::string& name) {
        // Cached by upper-case name, so every spelling of a name reaches the same listing. Nothing
        // here catches what identityOf, File or listSounds throw.
        const std::string key = upperAscii(name);
        if (const auto it = listed_.find(key); it != listed_.end()) return it->second.get();
        const auto path = files::findCaseInsensitive(dir_, name);
        // A name that matches only something other than a regular file counts as absent.
        if (!path || !files::isRegularFile(*path)) return nullptr;
        auto l = std::make_unique<Listed>();
        l->path = *path;
        l->name = files::fileName(*path);
        l->identity = files::identityOf(*path);
        l->file = std::make_unique<File>(*path, File::Mode::Read);
        const SoundListing listing = listSounds(*l->file, *path);
        l->kind = listing.kind;
        l->recs = listing.recs;
        return listed_.emplace(key, std::move(l)).first->second.get();
    }

    // Like find, but absence throws Refused naming the folder.
    Listed& require(const std::string& name) {
        Listed* l = find(name);
        if (!l) throw Refused("The game's fast-file folder " + dir_ + " has no " + name + ".");
        return *l;
    }

    // Whether the sound is still the one named: its line there, with its name and path.
    static bool holds(const Listed& l, const SoundRef& s) {
        return s.index < l.recs.size() && latin1ToUtf8(l.recs[s.index].name) == s.name &&
               latin1ToUtf8(l.recs[s.index].path) == s.path;
    }

    // Hashed on first request and kept, so a sound asked about by several steps of a plan is read
    // only once.
    const std::string& sha(Listed& l, std::size_t index) {
        auto it = l.shas.find(index);
        if (it == l.shas.end()) it = l.shas.emplace(index, soundSha(*l.file, l.recs[index])).first;
        return it->second;
    }

    // The sound's bytes now, or nothing when the file no longer has it.
    std::optional<std::string> current(const SoundRef& s) {
        // nullopt covers both a file that is gone and a line that no longer holds the named sound;
        // the callers note such sounds and leave them as they are.
        Listed* l = find(s.fastFile);
        if (!l || !holds(*l, s)) return std::nullopt;
        return sha(*l, s.index);
    }

    const std::string& dir() const { return dir_; }

private:
    std::string dir_;
    std::map<std::string, std::unique_ptr<Listed>> listed_;
};

SoundRef refOf(const GameFiles::Listed& l, std::size_t index) {
    // The fast file's name is the one on disk, so refs made here can differ in case from those a
    // pack recorded.
    return {l.name, index, latin1ToUtf8(l.recs[index].name), latin1ToUtf8(l.recs[index].path)};
}

// Collects a plan's sound writes by fast file, in the order the files are first named.
class Writes {
public:
    // Keeps references, so the plan and the GameFiles must outlive it.
    Writes(Plan& plan, GameFiles& game) : plan_(plan), game_(game) {}

    void add(GameFiles::Listed& l, std::size_t index, const std::string& after, std::int64_t newLength,
             const std::string& becomes, const std::string& fromWav = {}) {
        FileWrite* f = nullptr;
        // The first write to a path creates its FileWrite, with the file's kind and listed
        // identity; later writes to that path join it.
        for (FileWrite& w : plan_.op.files)
            if (w.path == l.path) f = &w;
        if (!f) {
            plan_.op.files.push_back({l.path, l.kind, l.identity, {}});
            f = &plan_.op.files.back();
        }
        const SoundRef ref = refOf(l, index);
        // The sound write carries the sound's entry, its hash before (taken from the cache), the
        // hash after, and fromWav. plan.writes gets the old length, the new length and what the
        // sound becomes, with notPlayable left empty for the caller to fill.
        f->sounds.push_back({ref, l.recs[index], game_.sha(l, index), after, fromWav});
        plan_.writes.push_back({ref, l.recs[index].length, newLength, becomes, {}});
    }

private:
    Plan& plan_;
    GameFiles& game_;
};

// Matches on game, fast file, line, name and path, so an original recorded for a different sound
// at the same line is not used.
std::optional<std::string> recordedOriginal(Database& db, std::int64_t game, const SoundRef& s) {
    Statement get(db, "SELECT sha FROM originals WHERE game = ? AND fastfile = ? AND idx = ? AND name = ? AND path = ?");
    if (get.bind(game).bind(s.fastFile).bind(std::int64_t(s.index)).bind(s.name).bind(s.path).next()) return get.text(0);
    return std::nullopt;
}

// The length of the stored sound with that hash, as the content store gives it.
std::int64_t storedLength(Library& library, const std::string& sha) { return library.store().sizeOf(sha); }

void insertPackSounds(Database& db, std::int64_t pack, const std::vector<InstalledSound>& sounds) {
    // One prepared insert, reused for every sound and reset after each.
    Statement add(db, "INSERT INTO pack_sounds(pack, fastfile, idx, name, path, sha, original, replaced) "
                      "VALUES (?, ?, ?, ?, ?, ?, ?, ?)");
    for (const InstalledSound& s : sounds) {
        add.bind(pack).bind(s.sound.fastFile).bind(std::int64_t(s.sound.index)).bind(s.sound.name).bind(s.sound.path)
            .bind(s.sha).bind(s.original).bind(s.replaced).run();
        add.reset();
    }
}

// An exact name wins. Otherwise a single case-insensitive match on name or title is taken.
// Example: asked for "RAIN" with packs "Rain" and "rain", both match, nullptr is returned, and the
// caller refuses.
const InstalledPack* findPack(const std::vector<InstalledPack>& packs, const std::string& name) {
    for (const InstalledPack& p : packs)
        if (p.name == name) return &p;
    const InstalledPack* found = nullptr;
    for (const InstalledPack& p : packs)
        if (equalsIgnoringCase(p.name, name) || equalsIgnoringCase(p.title(), name)) {
            if (found) return nullptr;
            found = &p;
        }
    return found;
}

} // namespace

std::string InstalledPack::title() const { return version.empty() ? name : name + " " + version; }

std::vector<InstalledPack> installedPacks(Database& db, std::int64_t game) {
    std::vector<InstalledPack> packs;
    // Only packs with no removed_point are listed, in position then id order; later code treats
    // that order as the winning order. Each pack's sounds come from one statement, rebound per
    // pack and reset after it.
    Statement list(db, "SELECT p.id, p.position, p.name, p.version, p.author, p.description, p.forced, q.number "
                       "FROM packs p JOIN points q ON q.id = p.installed_point "
                       "WHERE p.game = ? AND p.removed_point IS NULL ORDER BY p.position, p.id");
    list.bind(game);
    while (list.next())
        packs.push_back({list.integer(0), list.integer(1), list.text(2), list.text(3), list.text(4), list.text(5),
                         list.integer(6) != 0, list.integer(7), {}});
    Statement sounds(db, "SELECT fastfile, idx, name, path, sha, original, replaced FROM pack_sounds WHERE pack = ? "
                         "ORDER BY fastfile, idx");
    for (InstalledPack& p : packs) {
        sounds.bind(p.id);
        while (sounds.next())
            p.sounds.push_back({{sounds.text(0), std::size_t(sounds.integer(1)), sounds.text(2), sounds.text(3)},
                                sounds.text(4), sounds.text(5), sounds.text(6)});
        sounds.reset();
    }
    return packs;
}

// Packs come in winning order, so the last title pushed for a sound is its winner. Example: A, B
// and C all replace one sound, giving winner C and losers A and B. A sound touched by only one
// pack gives no conflict.
std::vector<Conflict> conflicts(const std::vector<InstalledPack>& packs) {
    std::map<Key, std::pair<SoundRef, std::vector<std::string>>> bySound;
    for (const InstalledPack& p : packs)
        for (const InstalledSound& s : p.sounds) {
            auto& entry = bySound[keyOf(s.sound)];
            entry.first = s.sound;
            entry.second.push_back(p.title());
        }
    std::vector<Conflict> out;
    for (auto& [key, entry] : bySound) {
        if (entry.second.size() < 2) continue;
        Conflict c;
        c.sound = entry.first;
        c.winner = entry.second.back();
        entry.second.pop_back();
        c.losers = entry.second;
        out.push_back(std::move(c));
    }
    return out;
}

std::vector<std::string> PackState::messages() const {
    std::vector<std::string> out;
    // One sentence per fast file with missing sounds; an empty map gives no messages.
    for (const auto& [file, n] : missing)
        out.push_back(file + " was changed outside Yowlpad: " + plural(n, "sound", "sounds") + " of " + title +
                      (n == 1 ? " is" : " are") + " no longer installed");
    return out;
}

// winner ends as the last pack touching each sound, and covering counts the packs touching it.
// Only the sounds a pack wins are checked on disk. Such a sound counts as missing when its file or
// line is gone or its bytes differ from the pack's recorded sha, and the count is kept per fast
// file.
std::vector<PackState> packStates(const std::string& fastFileDir, const std::vector<InstalledPack>& packs) {
    GameFiles game(fastFileDir);
    std::map<Key, std::size_t> winner;  // the index in `packs` of the pack that wins each sound
    std::map<Key, int> covering;
    for (std::size_t k = 0; k < packs.size(); ++k)
        for (const InstalledSound& s : packs[k].sounds) {
            winner[keyOf(s.sound)] = k;
            ++covering[keyOf(s.sound)];
        }
    std::vector<PackState> out;
    for (std::size_t k = 0; k < packs.size(); ++k) {
        const InstalledPack& p = packs[k];
        PackState state;
        state.id = p.id;
        state.title = p.title();
        state.sounds = p.sounds.size();
        for (const InstalledSound& s : p.sounds) {
            if (covering[keyOf(s.sound)] > 1) ++state.conflicts;
            if (winner[keyOf(s.sound)] != k) continue;
            const std::optional<std::string> now = game.current(s.sound);
            if (!now || *now != s.sha) ++state.missing[s.sound.fastFile];
        }
        out.push_back(std::move(state));
    }
    return out;
}

// A pack naming sounds the game lacks, a WAV that does not match its manifest, or a pack with
// nothing new throws Refused. Mismatched originals and unready sounds are gathered in
// plan.refusals.
Plan planInstall(Library& library, const std::string& fastFileDir, const OpenedPack& pack, const InstallOptions& options) {
    Database& db = library.db();
    Plan plan;
    // The game row is made if absent, since the record needs its id.
    plan.op.game = *library.game(fastFileDir, true);
    plan.op.fastFileDir = fastFileDir;
    GameFiles game(fastFileDir);
    Writes writes(plan, game);
    const Manifest& manifest = pack.manifest();

    // Each sound of the pack: where it goes, and its WAV.
    struct Target {
        GameFiles::Listed* file;
        std::size_t index;
        std::string wav;
        std::string originalWanted;
        std::string shaWanted;
        std::optional<gameready::Verdict> verdict;
    };
    std::vector<Target> targets;
    std::string name = manifest.name, version = manifest.version;
    // A full manifest names each sound by fast file, line, name and path. Every mismatch is
    // collected, so the Refused lists all of them at once.
    if (manifest.format == kManifestFormat) {
        std::vector<std::string> foreign;
        for (const PackSound& s : manifest.sounds) {
            GameFiles::Listed& l = game.require(s.fastFile);
            const SoundRef wanted{l.name, s.index, s.name, s.path};
            if (!GameFiles::holds(l, wanted)) {
                foreign.push_back(describe(wanted) + (s.path.empty() ? "" : " in " + s.path));
                continue;
            }
            targets.push_back({&l, s.index, pack.fileOf(s.file), s.originalSha, s.sha, std::nullopt});
        }
        if (!foreign.empty()) {
            std::string list;
            for (const std::string& f : foreign) list += "\n  " + f;
            throw Refused("The sound pack " + pack.source() + " names sounds the game's fast files do not have:" + list +
                          "\nNothing was installed.");
        }
    } else {
        // Written by extract --all, or a folder of WAVs: the sounds of one fast file, matched as
        // apply matches them, those that differ from the file.
        const std::string fastFile = manifest.format == 1 ? manifest.fastFile : options.fastFile;
        // A manifest of format 1 names its own fast file; a pack without one relies on
        // options.fastFile.
        if (fastFile.empty())
            throw Refused("The sound pack " + pack.source() + " has no " + kManifestName +
                          ": name the fast file its WAVs are for. Nothing was installed.");
        GameFiles::Listed& l = game.require(fastFile);
        // planApply gives only the WAVs that differ from the file, along with their verdicts,
        // which are reused below instead of checking again. name becomes fallbackName, while
        // version stays the manifest's.
        const pack::ApplyPlan matched = pack::planApply(l.path, pack.root());
        for (const pack::PlannedChange& c : matched.changes)
            targets.push_back({&l, c.index, c.wavPath, {}, {}, c.verdict});
        name = pack.fallbackName();
    }
    if (targets.empty())
        throw Refused("The sound pack " + pack.source() + " holds no sound that differs from the game's. Nothing was installed.");

    // same ends as the last live pack whose name is exactly this one.
    const std::vector<InstalledPack> installed = installedPacks(db, plan.op.game);
    const InstalledPack* same = nullptr;
    for (const InstalledPack& p : installed)
        if (p.name == name) same = &p;

    // Held by the plan through keepAlive, so the Incoming lives as long as the plan holds it.
    auto in = std::make_shared<incoming::Incoming>();
    plan.op.keepAlive = in;
    // Always answers Convert, so an unready sound is converted whenever it reaches take.
    const incoming::UnreadyDecider convert = [](const std::string&, const gameready::Verdict&) {
        return incoming::UnreadyChoice::Convert;
    };
    std::vector<InstalledSound> sounds;
    std::vector<std::pair<Target*, std::string>> news;  // each target with what goes in
    std::vector<std::string> fromWav;
    std::vector<std::int64_t> lengths;
    std::vector<std::vector<std::string>> notPlayable;
    // The five vectors filled here run in parallel, one entry per target, and are read below by
    // the same index k.
    for (Target& t : targets) {
        GameFiles::Listed& l = *t.file;
        const SoundRef ref = refOf(l, t.index);
        const std::string now = game.sha(l, t.index);
        const std::optional<std::string> original = recordedOriginal(db, plan.op.game, ref);
        // The expected original is checked against the recorded original when one exists, else
        // against what the file holds now. A mismatch only adds a refusal, which force can turn
        // into a note.
        const std::string base = original.value_or(now);
        if (!t.originalWanted.empty() && t.originalWanted != base)
            plan.refusals.push_back(describe(ref) + ": the pack expects " + shortHash(t.originalWanted) + ", " +
                                    (original ? "its recorded original is " : "the file holds ") + shortHash(base));

        const File wav(t.wav, File::Mode::Read);
        const wavimage::WavImage image = wavimage::examine(wav);
        const std::string brought = sha256OfImage(wav, image);
        // A WAV whose hash differs from its manifest entry throws at once, so no plan comes from a
        // damaged pack.
        if (!t.shaWanted.empty() && t.shaWanted != brought)
            throw Refused("The sound pack " + pack.source() + " is damaged: " + t.wav +
                          " is not the sound its manifest names. Nothing was installed.");
        const gameready::Verdict verdict = t.verdict ? *t.verdict : gameready::checkFile(t.wav);
        std::string after = brought, source = t.wav;
        std::int64_t length = image.length;
        // There are three cases. An unready sound without convert is refused. An unready sound
        // with convert, or any sound when preparation is asked, goes through take, and take's
        // output gives the after hash, the source and the length. A ready WAV with no preparation
        // goes in as it is.
        if (!verdict.ready() && !options.convert) {
            plan.refusals.push_back(importer::notGameReadyMessage(t.wav, verdict));
        } else if (!verdict.ready() || options.prepare.any()) {
            // Matched to the sound it replaces: what the file holds there now.
            incoming::Preparation preparation{options.prepare, std::nullopt};
            if (options.prepare.matchReference) {
                // matchReference measures the sound now at this line, so the preparation is
                // matched to the sound it replaces.
                const WavRec& rec = l.recs[t.index];
                preparation.reference = incoming::measureListedSound(l.path, rec.offset, rec.length, rec.name);
            }
            const std::optional<incoming::Sound> sound =
                in->take(t.wav, verdict, convert, {}, options.prepare.any() ? &preparation : nullptr);
            const File taken(sound->bytesFrom, File::Mode::Read);
            after = sha256OfImage(taken, sound->image);
            source = sound->bytesFrom;
            length = sound->image.length;
            if (sound->prepared) plan.notes.push_back(incoming::preparedLogLine(t.wav, *sound->prepared));
        }
        // In each InstalledSound, sha is what goes in, original is the pack's expected original
        // (empty when it names none), and replaced is what the file held when planned.
        sounds.push_back({ref, after, t.originalWanted, now});
        news.push_back({&t, after});
        fromWav.push_back(source);
        lengths.push_back(length);
        notPlayable.push_back(verdict.reasons);
    }

    const std::string title = version.empty() ? name : name + " " + version;
    // Installing the same pack again is allowed only when its version and its set of (sound, hash)
    // pairs match exactly. It then puts back only the sounds it wins that the file no longer
    // holds, and sets no record callback.
    if (same) {
        // The same pack again: its sounds that are no longer in place go back in.
        std::set<std::pair<Key, std::string>> recorded, offered;
        for (const InstalledSound& s : same->sounds) recorded.insert({keyOf(s.sound), s.sha});
        for (const InstalledSound& s : sounds) offered.insert({keyOf(s.sound), s.sha});
        if (same->version != version || recorded != offered)
            throw Refused("A pack named " + name + " is installed already (" + same->title() +
                          "); remove it first (yowlpad-cli pack remove \"" + name + "\"). Nothing was installed.");
        std::map<Key, const InstalledPack*> winner;
        for (const InstalledPack& p : installed)
            for (const InstalledSound& s : p.sounds) winner[keyOf(s.sound)] = &p;
        for (std::size_t k = 0; k < sounds.size(); ++k) {
            // A sound won by a later pack is left as it is.
            if (winner[keyOf(sounds[k].sound)] != same) continue;
            // replaced is the hash held now, so an equal sha means the file already has this
            // sound.
            if (sounds[k].replaced == sounds[k].sha) continue;
            writes.add(*news[k].first->file, news[k].first->index, sounds[k].sha, lengths[k], title, fromWav[k]);
            plan.writes.back().notPlayable = notPlayable[k];
        }
        plan.op.what = "install " + title + " again";
        if (plan.op.files.empty()) plan.notes.push_back(title + " is installed as recorded: nothing to do.");
        return plan;
    }

    // A new pack writes every sound the file does not already hold, yet all its sounds are
    // recorded as the pack's.
    for (std::size_t k = 0; k < sounds.size(); ++k)
        if (sounds[k].replaced != sounds[k].sha) {
            writes.add(*news[k].first->file, news[k].first->index, sounds[k].sha, lengths[k], title, fromWav[k]);
            plan.writes.back().notPlayable = notPlayable[k];
        }
    plan.op.what = "install " + title;
    plan.recordsSomething = true;
    // Computed before the refusals are filtered, so forced is true whenever force was given and
    // anything at all was refused.
    const bool forced = options.force && !plan.refusals.empty();
    const std::int64_t gameRow = plan.op.game;
    const Manifest m = manifest;
    // Captures copies, so the callback stands alone after this function returns. The new pack
    // takes the position after the highest of any pack row of the game, removed or not (1 when
    // there is none). Its sounds are tied to it through lastInsertId, so no insert may come in
    // between.
    plan.op.record = [gameRow, name, version, m, sounds, forced](Database& db, std::int64_t point) {
        Statement top(db, "SELECT COALESCE(MAX(position), 0) + 1 FROM packs WHERE game = ?");
        top.bind(gameRow).next();
        const std::int64_t position = top.integer(0);
        Statement add(db, "INSERT INTO packs(game, position, name, version, author, description, forced, installed_point) "
                          "VALUES (?, ?, ?, ?, ?, ?, ?, ?)");
        add.bind(gameRow).bind(position).bind(name).bind(version).bind(m.author).bind(m.description)
            .bind(std::int64_t(forced)).bind(point).run();
        insertPackSounds(db, db.lastInsertId(), sounds);
    };
    // With force, only refusals about expected originals become notes prefixed "forced: "; other
    // refusals stay.
    if (options.force) {
        for (std::string& r : plan.refusals)
            if (r.find(": the pack expects ") != std::string::npos) plan.notes.push_back("forced: " + r);
        std::erase_if(plan.refusals, [](const std::string& r) { return r.find(": the pack expects ") != std::string::npos; });
    }
    return plan;
}

// Puts back the recorded sounds this pack wins that the files no longer hold, and records nothing
// in the database. A pack can be found only when the game row exists, so *gameId is set below.
Plan planReinstall(Library& library, const std::string& fastFileDir, const std::string& name) {
    Database& db = library.db();
    Plan plan;
    const std::optional<std::int64_t> gameId = library.game(fastFileDir, false);
    const std::vector<InstalledPack> installed = gameId ? installedPacks(db, *gameId) : std::vector<InstalledPack>{};
    const InstalledPack* pack = findPack(installed, name);
    if (!pack) throw Refused("No pack named " + name + " is installed in " + fastFileDir + ".");
    plan.op.game = *gameId;
    plan.op.fastFileDir = fastFileDir;
    plan.op.what = "install " + pack->title() + " again";
    GameFiles game(fastFileDir);
    Writes writes(plan, game);
    std::map<Key, const InstalledPack*> winner;
    for (const InstalledPack& p : installed)
        for (const InstalledSound& s : p.sounds) winner[keyOf(s.sound)] = &p;
    for (const InstalledSound& s : pack->sounds) {
        if (winner[keyOf(s.sound)] != pack) continue;  // that pack's sound is the one to have there
        GameFiles::Listed* l = game.find(s.sound.fastFile);
        const std::optional<std::string> now = game.current(s.sound);
        if (!l || !now) {
            plan.notes.push_back(describe(s.sound) + " is no longer in the game's fast files: left as it is");
            continue;
        }
        // The length comes from the content store, since the sound to write is the recorded one.
        if (*now != s.sha) writes.add(*l, s.sound.index, s.sha, storedLength(library, s.sha), pack->title());
    }
    if (plan.op.files.empty()) plan.notes.push_back(pack->title() + " is installed as recorded: nothing to do.");
    return plan;
}

// Each of the pack's sounds that a later pack also touches stays. Otherwise it goes back to the
// nearest earlier pack's sound, else to the recorded original, else to what the pack replaced.
// Sounds that are gone or were changed outside are only noted.
Plan planRemove(Library& library, const std::string& fastFileDir, const std::string& name) {
    Database& db = library.db();
    Plan plan;
    const std::optional<std::int64_t> gameId = library.game(fastFileDir, false);
    const std::vector<InstalledPack> installed = gameId ? installedPacks(db, *gameId) : std::vector<InstalledPack>{};
    const InstalledPack* pack = findPack(installed, name);
    if (!pack) throw Refused("No pack named " + name + " is installed in " + fastFileDir + ".");
    plan.op.game = *gameId;
    plan.op.fastFileDir = fastFileDir;
    plan.op.what = "remove " + pack->title();
    plan.recordsSomething = true;
    GameFiles game(fastFileDir);
    Writes writes(plan, game);
    for (const InstalledSound& s : pack->sounds) {
        const InstalledPack* above = nullptr;
        const InstalledSound* below = nullptr;
        std::string belowTitle;
        // installed is in winning order, so below ends as the nearest earlier pack. Example: packs
        // at positions 1, 2 (this one) and 3 share a sound; 3 is above, so the sound stays.
        // Without pack 3, the sound becomes pack 1's.
        for (const InstalledPack& p : installed) {
            if (p.id == pack->id) continue;
            for (const InstalledSound& o : p.sounds) {
                if (keyOf(o.sound) != keyOf(s.sound)) continue;
                // The order is position, then id among equal positions, as installedPacks sorts.
                if (p.position > pack->position || (p.position == pack->position && p.id > pack->id)) {
                    above = &p;
                } else {
                    below = &o;
                    belowTitle = p.title();
                }
            }
        }
        if (above) continue;  // that pack's sound stays
        GameFiles::Listed* l = game.find(s.sound.fastFile);
        const std::optional<std::string> now = game.current(s.sound);
        if (!l || !now) {
            plan.notes.push_back(describe(s.sound) + " is no longer in the game's fast files: left as it is");
            continue;
        }
        if (*now != s.sha) {
            plan.notes.push_back(describe(s.sound) + " no longer holds " + pack->title() +
                                 "'s sound (changed outside Yowlpad): left as it is");
            continue;
        }
        std::string target, becomes;
        if (below) {
            target = below->sha;
            becomes = belowTitle;
        } else if (const auto original = recordedOriginal(db, plan.op.game, s.sound)) {
            target = *original;
            becomes = "the original";
        } else {
            target = s.replaced;
            becomes = "the sound before " + pack->title();
        }
        if (target != *now) writes.add(*l, s.sound.index, target, storedLength(library, target), becomes);
    }
    const std::int64_t id = pack->id;
    // The pack row stays, marked removed at the new point, so a restore can revive it.
    plan.op.record = [id](Database& db, std::int64_t point) {
        Statement off(db, "UPDATE packs SET removed_point = ? WHERE id = ?");
        off.bind(point).bind(id).run();
    };
    return plan;
}

// With no game row nothing is recorded, and an empty plan returns. Every recorded original still
// present and different is written back. recordsSomething is set only when live packs exist, and
// the record marks all of them removed at the new point.
Plan planVanilla(Library& library, const std::string& fastFileDir) {
    Database& db = library.db();
    Plan plan;
    const std::optional<std::int64_t> gameId = library.game(fastFileDir, false);
    if (!gameId) return plan;
    plan.op.game = *gameId;
    plan.op.fastFileDir = fastFileDir;
    plan.op.what = "back to vanilla";
    GameFiles game(fastFileDir);
    Writes writes(plan, game);
    Statement originals(db, "SELECT fastfile, idx, name, path, sha FROM originals WHERE game = ? ORDER BY fastfile, idx");
    originals.bind(*gameId);
    while (originals.next()) {
        const SoundRef s{originals.text(0), std::size_t(originals.integer(1)), originals.text(2), originals.text(3)};
        const std::string sha = originals.text(4);
        GameFiles::Listed* l = game.find(s.fastFile);
        const std::optional<std::string> now = game.current(s);
        if (!l || !now) {
            plan.notes.push_back(describe(s) + " is no longer in the game's fast files: left as it is");
            continue;
        }
        if (*now != sha) writes.add(*l, s.index, sha, storedLength(library, sha), "the original");
    }
    plan.recordsSomething = !installedPacks(db, *gameId).empty();
    const std::int64_t id = *gameId;
    plan.op.record = [id](Database& db, std::int64_t point) {
        Statement off(db, "UPDATE packs SET removed_point = ? WHERE game = ? AND removed_point IS NULL");
        off.bind(point).bind(id).run();
    };
    return plan;
}

Plan planRestore(Library& library, const std::string& fastFileDir, std::int64_t number) {
    Database& db = library.db();
    Plan plan;
    const std::optional<std::int64_t> gameId = library.game(fastFileDir, false);
    std::int64_t pointId = 0;
    if (gameId) {
        Statement find(db, "SELECT id FROM points WHERE game = ? AND number = ? AND kept = 1");
        if (find.bind(*gameId).bind(number).next()) pointId = find.integer(0);
    }
    // Only a kept point of this game qualifies; a missing game row leaves pointId at 0, which
    // refuses.
    if (!pointId)
        throw Refused("Restore point " + std::to_string(number) + " is not kept for " + fastFileDir +
                      " (yowlpad-cli history lists those that are). Nothing was written.");
    plan.op.game = *gameId;
    plan.op.fastFileDir = fastFileDir;
    plan.op.what = "back to restore point " + std::to_string(number);
    GameFiles game(fastFileDir);
    Writes writes(plan, game);

    // Every sound changed since: back to what it held before the first of those changes.
    std::map<Key, std::pair<SoundRef, std::string>> earliest;
    // Point ids are taken as their order. Rows come newest first and each overwrites the map, so
    // the earliest change after the point remains, and its before is what the sound held at the
    // point. Example: after point 5, changes at points 7 and 9 touch one sound; 9 is read, then 7,
    // and 7's before is kept.
    Statement later(db, "SELECT c.fastfile, c.idx, c.name, c.path, c.before FROM changes c JOIN points p ON p.id = c.point "
                        "WHERE p.game = ? AND p.id > ? ORDER BY p.id DESC");
    later.bind(*gameId).bind(pointId);
    while (later.next()) {
        const SoundRef s{later.text(0), std::size_t(later.integer(1)), later.text(2), later.text(3)};
        earliest[keyOf(s)] = {s, later.text(4)};
    }
    for (const auto& [key, entry] : earliest) {
        const auto& [s, sha] = entry;
        GameFiles::Listed* l = game.find(s.fastFile);
        const std::optional<std::string> now = game.current(s);
        if (!l || !now) {
            plan.notes.push_back(describe(s) + " is no longer in the game's fast files: left as it is");
            continue;
        }
        if (*now != sha) writes.add(*l, s.index, sha, storedLength(library, sha), "as at restore point " + std::to_string(number));
    }
    // The packs as they were then.
    Statement changedPacks(db, "SELECT COUNT(*) FROM packs WHERE game = ? AND (installed_point > ? OR removed_point > ?)");
    changedPacks.bind(*gameId).bind(pointId).bind(pointId).next();
    plan.recordsSomething = changedPacks.integer(0) > 0;
    const std::int64_t game_ = *gameId;
    // Packs installed after the point and still live are marked removed. Packs that were live at
    // the point but removed since are copied, with their sounds, to new rows installed at the new
    // point, keeping their position; the old rows keep their history.
    plan.op.record = [game_, pointId](Database& db, std::int64_t point) {
        Statement off(db, "UPDATE packs SET removed_point = ? WHERE game = ? AND removed_point IS NULL AND installed_point > ? "
                          "AND installed_point < ?");
        off.bind(point).bind(game_).bind(pointId).bind(point).run();
        std::vector<std::int64_t> revive;
        Statement back(db, "SELECT id FROM packs WHERE game = ? AND installed_point <= ? AND removed_point > ? "
                           "AND removed_point < ? ORDER BY position, id");
        back.bind(game_).bind(pointId).bind(pointId).bind(point);
        while (back.next()) revive.push_back(back.integer(0));
        for (std::int64_t id : revive) {
            Statement copy(db, "INSERT INTO packs(game, position, name, version, author, description, forced, installed_point) "
                               "SELECT game, position, name, version, author, description, forced, ? FROM packs WHERE id = ?");
            copy.bind(point).bind(id).run();
            const std::int64_t fresh = db.lastInsertId();
            Statement sounds(db, "INSERT INTO pack_sounds(pack, fastfile, idx, name, path, sha, original, replaced) "
                                 "SELECT ?, fastfile, idx, name, path, sha, original, replaced FROM pack_sounds WHERE pack = ?");
            sounds.bind(fresh).bind(id).run();
        }
    };
    return plan;
}

// Lists the kept points in number order, each with the sounds its changes rows name. The inner
// statement is rebound per point and reset after each one.
std::vector<HistoryEntry> history(Library& library, const std::string& fastFileDir) {
    std::vector<HistoryEntry> out;
    const std::optional<std::int64_t> gameId = library.game(fastFileDir, false);
    if (!gameId) return out;
    Database& db = library.db();
    Statement points(db, "SELECT id, number, time, what FROM points WHERE game = ? AND kept = 1 ORDER BY number");
    Statement sounds(db, "SELECT fastfile, idx, name, path FROM changes WHERE point = ? ORDER BY fastfile, idx");
    points.bind(*gameId);
    while (points.next()) {
        HistoryEntry e{points.integer(1), points.integer(2), points.text(3), {}};
        sounds.bind(points.integer(0));
        while (sounds.next())
            e.sounds.push_back({sounds.text(0), std::size_t(sounds.integer(1)), sounds.text(2), sounds.text(3)});
        sounds.reset();
        out.push_back(std::move(e));
    }
    return out;
}

} // namespace yp::mods
