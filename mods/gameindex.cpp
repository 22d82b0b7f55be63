/*
 * Keeps the per-game sound index in the database in step with the fast files on disk, and answers
 * searches from it. refresh lists the game's fast files with gameFastFiles and compares each with
 * its stored row by size and modification time. It rereads only the files that differ, writing
 * each file's sounds in its own transaction, and drops the rows of files no longer present.
 * countCopies then recounts how many sounds of the game share each SHA-256. find, withSha and
 * copies all go through select, which returns sounds in the game's order; stored and searched
 * names are both folded by foldCase.
 */
#include "mods/gameindex.hpp"

#include "fastfile/catalogue.hpp"
#include "fastfile/listing.hpp"
#include "mods/sha256.hpp"
#include "platform/ascii.hpp"
#include "platform/quoting.hpp"
#include "sound/gameready.hpp"

#include <algorithm>
#include <cstdio>
#include <map>
#include <set>

namespace yp::mods {

namespace {

// A fast file's name as the index keeps it: relative to the fast-file folder, '/' between
// folders (a plain file name for every file the game's own catalogue names).
std::string relativeName(const std::string& dir, const std::string& path) {
    // Adds the trailing '/' so that a sibling such as "/g/ff2/x" does not pass as being inside
    // "/g/ff". Example: dir "/g/ff" and path "/g/ff/sub/a.ffl" give "sub/a.ffl"; a path outside
    // the folder gives only its file name.
    const std::string prefix = dir.empty() || dir.back() == '/' ? dir : dir + "/";
    if (!prefix.empty() && path.rfind(prefix, 0) == 0) return path.substr(prefix.size());
    return files::fileName(path);
}

// The stored row of one fast file, loaded at the start of a refresh. Size and mtimeNs decide
// whether the file is read again, position is its place in the game's order, and problem is the
// sentence reported again while the file stays unchanged.
struct FileRow {
    std::int64_t position = 0;
    std::int64_t size = 0;
    std::int64_t mtimeNs = 0;
    std::string problem;
};

// The sound's format and verdict from its header, and the SHA-256 of its bytes: each sound
// read once, in one piece when it is small enough, else in blocks.
struct SoundFacts {
    std::string format;
    std::string verdict;
    std::string sha;
};

std::string formatOf(const gameready::HeaderFacts& f) {
    // An all-zero rate and channel count is taken as a header that gave nothing, so the format
    // stays empty.
    if (f.rate == 0 && f.channels == 0) return {};
    return formatText(f.formatTag, f.rate, f.bits, f.channels);
}

SoundFacts factsOf(const File& file, const WavRec& rec, std::string& buffer) {
    // buffer is reused from one sound to the next, so small sounds do not each allocate. An Error
    // thrown while reading or checking leaves sha empty and puts the reason in the verdict, so one
    // bad sound does not stop the rest of its file from being indexed.
    SoundFacts facts;
    try {
        gameready::Verdict verdict;
        // Sounds up to kWholeSoundBytes are read into the buffer once, then hashed and checked
        // from memory; longer ones are hashed and checked from the file in place.
        if (rec.length >= 0 && rec.length <= kWholeSoundBytes) {
            buffer.resize(std::size_t(rec.length));
            if (!buffer.empty()) file.readAt(rec.offset, buffer.data(), buffer.size());
            facts.sha = sha256Of(buffer);
            verdict = gameready::checkBytes(buffer);
        } else {
            facts.sha = sha256Of(file, rec.offset, rec.length);
            verdict = gameready::checkImage(file, rec.offset, rec.length);
        }
        facts.format = formatOf(verdict.facts);
        facts.verdict = verdict.text();
    } catch (const Error& e) {
        facts.sha.clear();
        facts.verdict = std::string("cannot be read: ") + e.what();
    }
    return facts;
}

} // namespace

// Walks the text byte by byte. ASCII capitals go down by 32. After a 0xC3 lead byte, the next byte
// is raised by 0x20 when it is a Latin-1 capital, and that byte is then skipped. Example: "É" (C3
// 89) becomes "é" (C3 A9). Other multibyte sequences pass unchanged, because none of their bytes
// falls in 'A'..'Z'.
std::string foldCase(std::string_view utf8) {
    std::string out(utf8);
    for (std::size_t k = 0; k < out.size(); ++k) {
        const auto c = static_cast<unsigned char>(out[k]);
        if (c >= 'A' && c <= 'Z') {
            out[k] = char(c - 'A' + 'a');
        } else if (c == 0xC3 && k + 1 < out.size()) {
            // U+00C0 to U+00DE, the capitals of Latin-1 (but U+00D7, the multiplication sign).
            const auto next = static_cast<unsigned char>(out[k + 1]);
            if (next >= 0x80 && next <= 0x9E && next != 0x97) out[k + 1] = char(next + 0x20);
            ++k;
        }
    }
    return out;
}

// Joined with a backslash, the same way refresh builds the folded text that find searches.
std::string IndexedSound::internalName() const { return path.empty() ? name : path + "\\" + name; }

std::string formatText(std::uint16_t formatTag, std::uint32_t rate, std::uint16_t bits, std::uint16_t channels) {
    std::string kind;
    switch (formatTag) {
    case 1: kind = "PCM"; break;
    case 2: kind = "ADPCM"; break;
    case 3: kind = "float"; break;
    case 6: kind = "A-law"; break;
    case 7: kind = "mu-law"; break;
    case 0x11: kind = "IMA ADPCM"; break;
    case 0xFFFE: kind = "extensible"; break;
    // An unknown tag is shown in hex: tag 0x55 gives "format 0055".
    default: {
        char hex[16];
        std::snprintf(hex, sizeof hex, "format %04X", unsigned(formatTag));
        kind = hex;
    }
    }
    return kind + " " + gameready::grouped(rate) + " Hz " + std::to_string(bits) + "-bit " +
           gameready::layoutWords(channels);
}

// COMMON.FFL always comes first. It is found in any case or, when absent, given as the joined path
// so that the refresh reports it missing. Entries are deduplicated on their upper-cased relative
// name, so two catalogue lines differing only in case give one entry, kept at its first place.
std::vector<std::string> gameFastFiles(const std::string& fastFileDir, std::vector<std::string>* problems) {
    const std::optional<Catalogue> catalogue = readCatalogue(fastFileDir);
    if (!catalogue) throw IoError("open", files::join(fastFileDir, kCatalogueName), kCatalogueMissing);
    const auto common = files::findCaseInsensitive(fastFileDir, "COMMON.FFL");
    std::vector<std::string> out = {common ? *common : files::join(fastFileDir, "COMMON.FFL")};
    std::set<std::string> seen = {upperAscii(relativeName(fastFileDir, out.front()))};
    for (int k = 0; k < catalogue->count; ++k) {
        const std::string& name = catalogue->fflup[std::size_t(k)].filename;
        const auto resolved = resolveCatalogueFile(fastFileDir, name);
        if (!resolved) {
            if (problems)
                problems->push_back(catalogue->file + " gives the fast file name \"" + quotedText(latin1ToUtf8(name)) +
                                    "\", which is not a file inside the fastfile folder");
            continue;
        }
        if (seen.insert(upperAscii(relativeName(fastFileDir, *resolved))).second) out.push_back(*resolved);
    }
    return out;
}

// The game row is made when absent, so game_ always holds an id. dir_ keeps gameKey of the folder,
// and refresh lists the files from it.
GameIndex::GameIndex(Library& library, const std::string& fastFileDir)
    : library_(library), dir_(gameKey(fastFileDir)), game_(*library.game(fastFileDir, true)) {}

// Each fast file is handled in the game's order and committed on its own, so a cancel or a later
// throw leaves the files already done indexed. A file that is missing, cannot be identified, or
// raises IoError while listed is left out of present. Any row it had is therefore dropped at the
// end, and the file is read afresh next time.
IndexRefresh GameIndex::refresh(const IndexProgress& progress) {
    Database& db = library_.db();
    IndexRefresh result;
    const std::vector<std::string> paths = gameFastFiles(dir_, &result.problems);

    // Keyed by upper-case name, so a file renamed only in case still matches its row.
    std::map<std::string, FileRow> known;  // by upper-case name
    {
        Statement rows(db, "SELECT fastfile, position, size, mtime_ns, problem FROM index_files WHERE game = ?");
        rows.bind(game_);
        while (rows.next())
            known[upperAscii(rows.text(0))] = {rows.integer(1), rows.integer(2), rows.integer(3), rows.text(4)};
    }

    // Removes one fast file's sounds and its file row together in a single transaction.
    const auto drop = [&](const std::string& name) {
        Database::Transaction t(db);
        Statement s(db, "DELETE FROM index_sounds WHERE game = ? AND fastfile = ?");
        s.bind(game_).bind(name).run();
        Statement f(db, "DELETE FROM index_files WHERE game = ? AND fastfile = ?");
        f.bind(game_).bind(name).run();
        t.commit();
    };

    std::set<std::string> present;
    std::string buffer;
    bool dirty = false;
    for (std::size_t position = 0; position < paths.size(); ++position) {
        const std::string& path = paths[position];
        const std::string name = relativeName(dir_, path);
        // The callback is asked before each file. On false the refresh stops, but copies are
        // recounted first when any file was rewritten, so the counts match the rows.
        if (progress && !progress(position, paths.size(), name)) {
            result.cancelled = true;
            if (dirty) countCopies();
            return result;
        }
        if (!files::isRegularFile(path)) {
            result.problems.push_back(path + " is missing");
            continue;
        }
        present.insert(upperAscii(name));
        files::FileIdentity identity;
        try {
            identity = files::identityOf(path);
        } catch (const IoError& e) {
            result.problems.push_back(e.what());
            present.erase(upperAscii(name));
            continue;
        }
        const auto it = known.find(upperAscii(name));
        // When both size and modification time equal the stored row, the file counts as unchanged
        // and is not opened.
        if (it != known.end() && it->second.size == identity.size && it->second.mtimeNs == identity.modifiedNs) {
            // Unchanged: only its place in the game's order may have moved.
            if (it->second.position != std::int64_t(position)) {
                Statement move(db, "UPDATE index_files SET position = ? WHERE game = ? AND fastfile = ?");
                move.bind(std::int64_t(position)).bind(game_).bind(name).run();
            }
            if (!it->second.problem.empty()) result.problems.push_back(it->second.problem);
            ++result.kept;
            continue;
        }

        // Read it whole before anything of it is written, so the index never holds half a file.
        std::vector<WavRec> recs;
        std::vector<SoundFacts> facts;
        std::string problem;
        try {
            const File file(path, File::Mode::Read);
            recs = listSounds(file, path).recs;
            facts.reserve(recs.size());
            for (const WavRec& rec : recs) facts.push_back(factsOf(file, rec, buffer));
        } catch (const IoError& e) {
            // Perhaps a moment's trouble: tried again at the next refresh.
            result.problems.push_back(e.what());
            present.erase(upperAscii(name));
            continue;
        } catch (const Error& e) {
            // An Error other than IoError is taken as a lasting fault of the file. Its row is
            // still written, with no sounds and with the problem, so the file is kept and the
            // problem is reported again until the file changes.
            problem = path + ": " + e.what();
            recs.clear();
            facts.clear();
        }
        if (!problem.empty()) result.problems.push_back(problem);

        // One transaction replaces the file's sounds and upserts its row, so a reader never sees
        // old and new sounds mixed.
        Database::Transaction t(db);
        Statement clear(db, "DELETE FROM index_sounds WHERE game = ? AND fastfile = ?");
        clear.bind(game_).bind(name).run();
        Statement file(db, "INSERT INTO index_files(game, fastfile, position, size, mtime_ns, problem) VALUES (?, ?, ?, ?, ?, ?) "
                           "ON CONFLICT(game, fastfile) DO UPDATE SET fastfile = excluded.fastfile, position = excluded.position, "
                           "size = excluded.size, mtime_ns = excluded.mtime_ns, problem = excluded.problem");
        file.bind(game_).bind(name).bind(std::int64_t(position)).bind(identity.size).bind(identity.modifiedNs).bind(problem).run();
        Statement add(db, "INSERT INTO index_sounds(game, fastfile, idx, name, path, length, format, verdict, sha, folded) "
                          "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
        for (std::size_t k = 0; k < recs.size(); ++k) {
            // Names arrive as Latin-1 and are stored as UTF-8. folded holds the whole internal
            // name, built as internalName builds it and passed through foldCase.
            const std::string soundName = latin1ToUtf8(recs[k].name), soundPath = latin1ToUtf8(recs[k].path);
            const std::string whole = soundPath.empty() ? soundName : soundPath + "\\" + soundName;
            add.bind(game_).bind(name).bind(std::int64_t(k)).bind(soundName).bind(soundPath).bind(std::int64_t(recs[k].length))
                .bind(facts[k].format).bind(facts[k].verdict).bind(facts[k].sha).bind(foldCase(whole)).run();
            // Reset before the next row's values are bound.
            add.reset();
        }
        t.commit();
        result.read.push_back(name);
        // The copies are counted again at the end, or when the refresh is cut short.
        dirty = true;
    }

    // Rows of files not seen on disk this time are dropped. The row is looked up by its upper-case
    // key: when a row comes back, its stored name is the one deleted and reported; when none comes
    // back, nothing is dropped.
    for (const auto& [upper, row] : known) {
        if (present.count(upper)) continue;
        Statement name(db, "SELECT fastfile FROM index_files WHERE game = ? AND fastfile = ?");
        if (!name.bind(game_).bind(upper).next()) continue;
        const std::string shown = name.text(0);
        name.reset();
        drop(shown);
        result.dropped.push_back(shown);
    }
    // Copies are recounted only when some file was read or dropped, since kept files leave the
    // sounds as they were.
    if (!result.read.empty() || !result.dropped.empty()) countCopies();
    // A final call has done equal to total and an empty name; its answer is ignored.
    if (progress) progress(paths.size(), paths.size(), {});
    return result;
}

void GameIndex::countCopies() {
    // Counted once per refresh, so that a search only reads.
    Database& db = library_.db();
    Database::Transaction t(db);
    // Sounds with an empty sha, whose bytes could not be read, count 1 each rather than as copies
    // of one another. Example: three sounds with the same sha, spread over two fast files, each
    // get copies 3.
    Statement count(db, "UPDATE index_sounds SET copies = CASE WHEN sha = '' THEN 1 ELSE "
                        "(SELECT COUNT(*) FROM index_sounds c WHERE c.game = index_sounds.game AND c.sha = index_sounds.sha) END "
                        "WHERE game = ?");
    count.bind(game_).run();
    t.commit();
}

// where is pasted into the SQL after the game condition, and values are bound to its ? marks, in
// order, after the game id; the shown callers pass only fixed SQL text. The join with index_files
// gives the ordering by the file's position, then by the sound's line.
std::vector<IndexedSound> GameIndex::select(const std::string& where, const std::vector<std::string>& values) {
    Statement q(library_.db(),
                "SELECT s.fastfile, s.idx, s.name, s.path, s.length, s.format, s.verdict, s.sha, s.copies FROM index_sounds s "
                "JOIN index_files f ON f.game = s.game AND f.fastfile = s.fastfile WHERE s.game = ? " +
                    (where.empty() ? std::string() : "AND " + where + " ") + "ORDER BY f.position, s.idx");
    q.bind(game_);
    for (const std::string& v : values) q.bind(v);
    std::vector<IndexedSound> out;
    while (q.next())
        out.push_back({q.text(0), std::size_t(q.integer(1)), q.text(2), q.text(3), q.integer(4), q.text(5), q.text(6),
                       q.text(7), q.integer(8)});
    return out;
}

std::vector<IndexedSound> GameIndex::find(const std::string& pattern) {
    if (pattern.empty()) return select({}, {});
    // Folded as the names were when they were indexed: a plain search for a part of the text.
    return select("instr(s.folded, ?) > 0", {foldCase(pattern)});
}

std::vector<IndexedSound> GameIndex::withSha(const std::string& sha) {
    // An empty sha returns nothing, so sounds stored with an empty sha because they could not be
    // read are never matched.
    if (sha.empty()) return {};
    return select("s.sha = ?", {lowerAscii(sha)});
}

// Groups follow the first appearance of each sha in the game's order. The stable sort puts bigger
// groups first and keeps that order among groups of equal size. Example: sha A with 2 sounds, seen
// before sha B with 3, gives B then A.
std::vector<CopyGroup> GameIndex::copies() {
    std::vector<CopyGroup> groups;
    std::map<std::string, std::size_t> bySha;
    for (IndexedSound& s : select("s.copies > 1", {})) {
        auto [it, fresh] = bySha.emplace(s.sha, groups.size());
        if (fresh) groups.push_back({s.sha, s.length, {}});
        groups[it->second].sounds.push_back(std::move(s));
    }
    std::stable_sort(groups.begin(), groups.end(),
                     [](const CopyGroup& a, const CopyGroup& b) { return a.sounds.size() > b.sounds.size(); });
    return groups;
}

} // namespace yp::mods
