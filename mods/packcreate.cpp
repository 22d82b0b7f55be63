/*
 * Builds a zip sound pack from folders that extract --all wrote. Each folder's manifest is matched
 * to its fast file in the game's folder, and each listed sound must still sit at its index with
 * the same name and path. Only present WAVs whose image hash differs from the sound now in the
 * fast file are packed, each with an original hash taken from the library when the game is known.
 * The manifest text is parsed back, put first, and streamed with each WAV image into a temporary
 * file that replaces the output only after writeZip returns.
 */
#include "mods/packcreate.hpp"

#include "fastfile/listing.hpp"
#include "mods/sha256.hpp"
#include "mods/transaction.hpp"
#include "platform/ascii.hpp"
#include "platform/writing.hpp"
#include "sound/packfolder.hpp"
#include "sound/wavimage.hpp"

#include <archive.h>
#include <archive_entry.h>

#include <memory>
#include <set>
#include <vector>

namespace yp::mods {

namespace {

struct WriterCloser {
    void operator()(archive* a) const { archive_write_free(a); }
};

// Holds either a WAV or the manifest. An empty `wav` means `text` is written instead.
struct Entry {
    std::string name;        // in the archive
    std::string wav;         // the WAV whose image it holds ("" for the manifest)
    std::string text;        // the manifest's text
};

// Writes to `fd`, which the caller owns; `out` only names the file in errors. Each header carries
// the entry's size before its data, so the length must be known first: the text's size, or the
// image length from wavimage::examine.
void writeZip(int fd, const std::string& out, const std::vector<Entry>& entries) {
    std::unique_ptr<archive, WriterCloser> a(archive_write_new());
    const auto failed = [&]() {
        const char* why = archive_error_string(a.get());
        return IoError("write", out, why ? why : "cannot write the archive");
    };
    if (archive_write_set_format_zip(a.get()) != ARCHIVE_OK || archive_write_open_fd(a.get(), fd) != ARCHIVE_OK)
        throw failed();
    std::vector<char> buf(1 << 16);
    for (const Entry& e : entries) {
        std::unique_ptr<archive_entry, void (*)(archive_entry*)> entry(archive_entry_new(), archive_entry_free);
        archive_entry_set_pathname_utf8(entry.get(), e.name.c_str());
        archive_entry_set_filetype(entry.get(), AE_IFREG);
        archive_entry_set_perm(entry.get(), 0644);
        // The WAV stays open from examine until its bytes are copied, so the data written is read
        // from the same open file whose image length went into the header.
        std::optional<File> wav;
        wavimage::WavImage image;
        if (e.wav.empty()) {
            archive_entry_set_size(entry.get(), la_int64_t(e.text.size()));
        } else {
            wav.emplace(e.wav, File::Mode::Read);
            image = wavimage::examine(*wav);
            archive_entry_set_size(entry.get(), image.length);
        }
        if (archive_write_header(a.get(), entry.get()) != ARCHIVE_OK) throw failed();
        const auto put = [&](const void* bytes, std::size_t n) {
            // A write that takes fewer bytes than it was given counts as failure.
            if (archive_write_data(a.get(), bytes, n) != la_ssize_t(n)) throw failed();
        };
        if (e.wav.empty()) {
            put(e.text.data(), e.text.size());
            continue;
        }
        // The image as it goes into the fast file: the RIFF size mended, the rest as it is.
        unsigned char head[8] = {'R', 'I', 'F', 'F', 0, 0, 0, 0};
        writeLE32(head + 4, static_cast<std::int32_t>(static_cast<std::uint32_t>(image.length - 8)));
        put(head, sizeof head);
        for (std::int64_t pos = 8; pos < image.length;) {
            const std::size_t n = std::size_t(std::min<std::int64_t>(image.length - pos, std::int64_t(buf.size())));
            wav->readAt(pos, buf.data(), n);
            put(buf.data(), n);
            pos += std::int64_t(n);
        }
    }
    // Closing finishes the archive, so a failure there is reported like any other write failure.
    if (archive_write_close(a.get()) != ARCHIVE_OK) throw failed();
}

// "Colony.ffl" gives "Colony". A name with no dot, or only a leading one such as ".ffl", is kept
// whole.
std::string stem(const std::string& fileName) {
    const auto dot = fileName.rfind('.');
    return dot == std::string::npos || dot == 0 ? fileName : fileName.substr(0, dot);
}

} // namespace

Created createPack(Library* library, const std::string& fastFileDir, const CreateRequest& request) {
    Created created;
    Manifest& m = created.manifest;
    m.format = kManifestFormat;
    m.name = request.name;
    m.version = request.version;
    m.author = request.author;
    m.description = request.description;
    std::optional<std::int64_t> game;
    // `create` is false, so making a pack never adds a game row. With no library or an unknown
    // game, each original is the fast file's current sound.
    if (library) game = library->game(fastFileDir, false);

    std::vector<Entry> entries;
    std::set<std::pair<std::string, std::size_t>> seen;
    for (const std::string& dir : request.folders) {
        const std::optional<pack::Manifest> extracted = pack::readManifest(dir);
        if (!extracted)
            throw Refused(dir + " has no " + kManifestName + ": a pack is made from folders that yowlpad-cli extract "
                          "--all wrote. Nothing was written.");
        // The fast file is found in any case, and its name as it exists on disk is used from then
        // on.
        const auto path = files::findCaseInsensitive(fastFileDir, extracted->fastFile);
        if (!path || !files::isRegularFile(*path))
            throw Refused(dir + " was extracted from " + extracted->fastFile + ", which the game's fast-file folder " +
                          fastFileDir + " does not have. Nothing was written.");
        const std::string fastFile = files::fileName(*path);
        const File ffl(*path, File::Mode::Read);
        const SoundListing listing = listSounds(ffl, *path);
        for (const pack::ManifestEntry& e : extracted->sounds) {
            // Refuses the whole pack when the fast file's listing no longer matches the folder's
            // manifest at that index, by name or path.
            if (e.index >= listing.recs.size() || latin1ToUtf8(listing.recs[e.index].name) != e.name ||
                latin1ToUtf8(listing.recs[e.index].path) != e.path)
                throw Refused(dir + " names sound " + std::to_string(e.index) + " \"" + e.name + "\", which " +
                              fastFile + " does not have there. Nothing was written.");
            const std::string wavPath = files::join(dir, e.file);
            // A listed sound whose WAV is gone is skipped, so only the WAVs still present are
            // packed.
            if (!files::isRegularFile(wavPath)) continue;
            // Only sounds with a WAV present enter `seen`. Two folders listing one sound therefore
            // clash only when both still hold its WAV.
            if (!seen.insert({upperAscii(fastFile), e.index}).second)
                throw Refused("Sound " + std::to_string(e.index) + " of " + fastFile + " is in two of the folders. "
                              "Nothing was written.");
            const File wav(wavPath, File::Mode::Read);
            // Compares the WAV's image hash with the current sound's hash. An equal pair means
            // nothing changed: it is counted and not packed.
            const std::string sha = sha256OfImage(wav, wavimage::examine(wav));
            const std::string now = soundSha(ffl, listing.recs[e.index]);
            if (sha == now) {
                ++created.unchanged;
                continue;
            }
            // Prefers the recorded original for this exact game, fast file, index, name and path
            // over the sound the fast file holds now.
            std::string original = now;
            if (game) {
                Statement get(library->db(), "SELECT sha FROM originals WHERE game = ? AND fastfile = ? AND idx = ? "
                                             "AND name = ? AND path = ?");
                if (get.bind(*game).bind(fastFile).bind(std::int64_t(e.index)).bind(e.name).bind(e.path).next())
                    original = get.text(0);
            }
            // Example: Colony.ffl with file "alarm.wav" becomes "Colony/alarm.wav" in the pack.
            const std::string file = stem(fastFile) + "/" + e.file;
            m.sounds.push_back({fastFile, e.index, e.name, e.path, original, sha, file});
            entries.push_back({file, wavPath, {}});
        }
    }
    if (m.sounds.empty())
        throw Refused("Every WAV of " + std::string(request.folders.size() == 1 ? "the folder" : "the folders") +
                      " equals its sound in the game's fast files: there is nothing to pack. Nothing was written.");
    // The manifest as an installer will read it: what is written is what was checked.
    const std::string text = manifestText(m);
    // Parses the text back with the installer's parser, so a manifest it would reject stops here
    // before the zip is written.
    parseManifest(text, request.output);
    // The manifest goes in as the first entry, ahead of every WAV.
    entries.insert(entries.begin(), Entry{kManifestName, {}, text});

    // The temporary file replaces the output only after writeZip returns. A throw skips commitOver
    // and leaves the output as it was.
    files::TempFile tmp(request.output);
    writeZip(tmp.file().descriptor(), request.output, entries);
    tmp.commitOver(request.output);
    return created;
}

} // namespace yp::mods
