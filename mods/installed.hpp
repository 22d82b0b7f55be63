#pragma once
// Installed sound mods, per game: what the database says is installed, how it stands against
// the fast files, and the plans of every change to them (install, remove, back to vanilla, back
// to a restore point). A plan reads and writes nothing of the game's; carryOut
// (mods/transaction.hpp) writes it in one transaction. A window lists a plan's sounds, asks,
// and writes it with progress and Cancel; the command line prints it and writes it.
//
// Stacking: a later pack wins a sound both change. Removing a pack puts each of the sounds it
// wins back to what the next pack below it brings there, or to the sound's recorded original;
// a sound a later pack wins stays that pack's. A sound that no longer holds what a pack put
// there (changed from outside, as a launcher's "verify files" does) is left as it is.
//
// Originals: the first time Yowlpad writes a sound of a game, what it held is recorded as its
// original (and kept in the store); a pack's "original_sha256" is held against that, or against
// the sound in the file when none is recorded yet.
#include "fastfile/listing.hpp"
#include "mods/library.hpp"
#include "mods/pack.hpp"
#include "mods/transaction.hpp"
#include "sound/prepare.hpp"

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace yp::mods {

struct InstalledSound {
    SoundRef sound;
    std::string sha;        // what the pack brings
    std::string original;   // what it was made for ("" when it did not say)
    std::string replaced;   // what the file held when it went in
};

struct InstalledPack {
    std::int64_t id = 0;
    std::int64_t position = 0;
    std::string name;
    std::string version;
    std::string author;
    std::string description;
    bool forced = false;
    std::int64_t installedAt = 0;   // the restore point's number
    std::vector<InstalledSound> sounds;

    // "Marine Voices 1.2"; the name alone when there is no version.
    std::string title() const;
};

// The game's installed packs, lowest first.
std::vector<InstalledPack> installedPacks(Database& db, std::int64_t game);

// A sound two or more installed packs change: the last one wins.
struct Conflict {
    SoundRef sound;
    std::string winner;               // the pack's title
    std::vector<std::string> losers;  // lowest first
};
std::vector<Conflict> conflicts(const std::vector<InstalledPack>& packs);

// How a pack stands against the files: the sounds it wins whose bytes are no longer its own.
struct PackState {
    std::int64_t id = 0;
    std::string title;
    std::size_t sounds = 0;      // the pack's sounds
    std::size_t conflicts = 0;   // of them, sounds another installed pack also changes
    std::map<std::string, std::size_t> missing;  // by fast file: sounds no longer installed

    bool asRecorded() const { return missing.empty(); }
    // "Colony.ffl was changed outside Yowlpad: 3 sounds of Marine Voices 1.2 are no longer installed"
    std::vector<std::string> messages() const;
};
std::vector<PackState> packStates(const std::string& fastFileDir, const std::vector<InstalledPack>& packs);

// One sound a plan writes, as a window lists it.
struct PlannedSound {
    SoundRef sound;
    std::int64_t oldLength = 0;
    std::int64_t newLength = 0;
    std::string becomes;    // "Marine Voices 1.2", "the original", "as at restore point 3"
    // Why the game would not play the sound a pack brings, as it is in the pack (empty: it
    // plays it); such a sound goes in only converted.
    std::vector<std::string> notPlayable;
};

struct Plan {
    Operation op;
    std::vector<PlannedSound> writes;
    // Reasons the write may not go ahead as planned: a pack made for other originals (unless
    // forced), sounds the game would not play (unless converted).
    std::vector<std::string> refusals;
    // Said to the user, nothing to decide: sounds left as they are, and why.
    std::vector<std::string> notes;
    // Something to record even with no sound to write (a pack going in or off).
    bool recordsSomething = false;

    bool writable() const { return refusals.empty(); }
    bool nothingToDo() const { return op.files.empty() && !recordsSomething; }
};

struct InstallOptions {
    bool force = false;     // install over other originals than the pack was made for
    bool convert = false;   // convert sounds the game would not play into sounds it plays
    std::string fastFile;   // for a pack without a manifest: the fast file it is for
    // How each sound is prepared for the game's mix; matching takes the sound it replaces.
    prepare::Options prepare;
};

// Throws Refused for a pack that cannot go in at all (names sounds or fast files the game does
// not have, holds no sound, a pack of the same name with other sounds installed), FormatError
// for a file that is not a whole WAV, IoError.
Plan planInstall(Library& library, const std::string& fastFileDir, const OpenedPack& pack, const InstallOptions& options);
// An installed pack's sounds that are no longer in place (changed from outside Yowlpad) put back
// from the store, where they were kept as the pack went in: installing it again without its
// archive. Sounds a later pack wins, and sounds the fast files no longer have, are left as they
// are. Throws Refused when no pack of that name is installed.
Plan planReinstall(Library& library, const std::string& fastFileDir, const std::string& name);
// Throws Refused when no pack of that name is installed.
Plan planRemove(Library& library, const std::string& fastFileDir, const std::string& name);
Plan planVanilla(Library& library, const std::string& fastFileDir);
// Back to the state right after restore point `number`. Throws Refused when it is not kept.
Plan planRestore(Library& library, const std::string& fastFileDir, std::int64_t number);

// A restore point as history lists it.
struct HistoryEntry {
    std::int64_t number = 0;
    std::int64_t time = 0;      // seconds since 1970, UTC
    std::string what;
    std::vector<SoundRef> sounds;
};
// The game's restore points still kept, oldest first.
std::vector<HistoryEntry> history(Library& library, const std::string& fastFileDir);

} // namespace yp::mods
