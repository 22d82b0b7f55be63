#include "sound/packdiff.hpp"

#include "fastfile/commonffl.hpp"
#include "platform/ascii.hpp"
#include "sound/backup.hpp"

#include <algorithm>
#include <map>
#include <utility>

namespace yp::pack {

namespace {

// A backup is read as the fast file it restores to: "Common.bak" is COMMON.FFL's.
bool namedAsCommon(const std::string& path) {
    const std::string name = files::fileName(path);
    if (commonffl::isCommonFfl(name)) return true;
    return name.size() >= 4 && equalsIgnoringCase(name.substr(name.size() - 4), ".bak") &&
           commonffl::isCommonFfl(backup::restoredName(name));
}

// The COMMON.FFL walker takes any bytes for records; a sound fast file read by it would show
// a list of nonsense differences instead of saying the two files are of different kinds.
void refuseSoundFastFileAsCommon(const File& file, const std::string& other) {
    char magic[4] = {};
    if (file.readSomeAt(0, magic, sizeof magic) == sizeof magic && std::string(magic, 4) == "RFFL")
        throw Refused(file.path() + " is a sound fast file, " + other + " is COMMON.FFL: they cannot be compared");
}

// Sounds are the same sound when their internal names match; a name given more than once is
// matched by its order among the sounds of that name.
using SoundKey = std::pair<std::string, std::size_t>;

std::vector<SoundKey> keysOf(const std::vector<WavRec>& recs) {
    std::map<std::string, std::size_t> seen;
    std::vector<SoundKey> keys;
    keys.reserve(recs.size());
    for (const WavRec& r : recs) {
        // The path cannot hold a NUL, so it cannot run into the name.
        std::string name = r.path + '\0' + r.name;
        const std::size_t occurrence = seen[name]++;
        keys.emplace_back(std::move(name), occurrence);
    }
    return keys;
}

SoundDifference differenceOf(DiffKind kind, const WavRec& rec) {
    SoundDifference d;
    d.kind = kind;
    d.name = rec.name;
    d.path = rec.path;
    return d;
}

} // namespace

std::vector<SoundDifference> diffFastFiles(const std::string& before, const std::string& after) {
    const File beforeFile(before, File::Mode::Read);
    const File afterFile(after, File::Mode::Read);
    const FastFileKind kind =
        namedAsCommon(before) || namedAsCommon(after) ? FastFileKind::Common : FastFileKind::Sound;
    if (kind == FastFileKind::Common) {
        refuseSoundFastFileAsCommon(beforeFile, after);
        refuseSoundFastFileAsCommon(afterFile, before);
    }
    const std::vector<WavRec> beforeRecs = listSounds(beforeFile, kind).recs;
    const std::vector<WavRec> afterRecs = listSounds(afterFile, kind).recs;

    std::map<SoundKey, std::size_t> beforeByKey;
    {
        std::vector<SoundKey> keys = keysOf(beforeRecs);
        for (std::size_t i = 0; i < keys.size(); ++i) beforeByKey.emplace(std::move(keys[i]), i);
    }
    std::vector<bool> matched(beforeRecs.size(), false);
    std::vector<SoundDifference> out;
    const std::vector<SoundKey> afterKeys = keysOf(afterRecs);
    for (std::size_t i = 0; i < afterRecs.size(); ++i) {
        const WavRec& now = afterRecs[i];
        const auto found = beforeByKey.find(afterKeys[i]);
        if (found == beforeByKey.end()) {
            SoundDifference d = differenceOf(DiffKind::Added, now);
            d.afterIndex = i;
            d.afterLength = now.length;
            d.afterFacts = gameready::checkImage(afterFile, now.offset, now.length).facts;
            out.push_back(std::move(d));
            continue;
        }
        const std::size_t j = found->second;
        matched[j] = true;
        const WavRec& was = beforeRecs[j];
        if (was.length == now.length && sameBytes(beforeFile, was.offset, afterFile, now.offset, now.length)) continue;
        SoundDifference d = differenceOf(DiffKind::Changed, now);
        d.beforeIndex = j;
        d.afterIndex = i;
        d.beforeLength = was.length;
        d.afterLength = now.length;
        d.beforeFacts = gameready::checkImage(beforeFile, was.offset, was.length).facts;
        d.afterFacts = gameready::checkImage(afterFile, now.offset, now.length).facts;
        out.push_back(std::move(d));
    }
    for (std::size_t j = 0; j < beforeRecs.size(); ++j) {
        if (matched[j]) continue;
        SoundDifference d = differenceOf(DiffKind::Removed, beforeRecs[j]);
        d.beforeIndex = j;
        d.beforeLength = beforeRecs[j].length;
        d.beforeFacts = gameready::checkImage(beforeFile, beforeRecs[j].offset, beforeRecs[j].length).facts;
        out.push_back(std::move(d));
    }
    return out;
}

const char* kindWord(DiffKind kind) {
    switch (kind) {
    case DiffKind::Changed: return "changed";
    case DiffKind::Added: return "added";
    case DiffKind::Removed: return "removed";
    }
    return "changed";
}

} // namespace yp::pack
