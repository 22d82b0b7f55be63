/*
 * Opens a sound pack, reads and writes its manifest, and checks archive entries before unpacking
 * them. A folder pack is used where it is. An archive file is unpacked by unpack into a new
 * randomly named folder under the work folder, with each entry passed through safeRelativePath and
 * the ArchiveLimits before any byte of it is written; the folder is removed again when unpacking
 * throws or when the OpenedPack is destroyed. packRoot then picks the folder holding the files,
 * parseManifest reads pack.json there, and fileOf confirms that every file it names is a plain
 * file under that root.
 */
#include "mods/pack.hpp"

#include "mods/sha256.hpp"
#include "platform/ascii.hpp"
#include "platform/files.hpp"
#include "platform/quoting.hpp"

#include <archive.h>
#include <archive_entry.h>
#include <nlohmann/json.hpp>

#include <cstring>
#include <filesystem>
#include <random>
#include <set>
#include <system_error>
#include <vector>

namespace yp::mods {

namespace {

using Json = nlohmann::ordered_json;

// 4 << 20 is 4194304 bytes. The constructor refuses a pack.json whose size on disk is above this
// and reads at most this many bytes of it.
constexpr std::int64_t kMaxManifestBytes = 4 << 20;

// Text of a stranger's file as a message quotes it, between quotation marks.
std::string shownText(const std::string& text) { return "\"" + quotedText(text) + "\""; }

// Every manifest complaint is built here, so all of them share one form. The `what` part starts
// with the caller's `at` prefix, such as "sound 3: ", or "" for top-level fields.
FormatError badManifest(const std::string& where, const std::string& what) {
    return FormatError("Cannot read the sound pack's manifest " + where + ": " + what);
}

// Looks up a required member of any JSON type, leaving the type check to the caller. The returned
// reference points into `object`, so it is valid only while that JSON lives.
const Json& field(const Json& object, const char* key, const std::string& where, const std::string& at) {
    const auto it = object.find(key);
    if (it == object.end()) throw badManifest(where, at + "\"" + key + "\" is missing");
    return *it;
}

// With `required` false, a missing key gives "", so an absent optional field and an empty one read
// the same. A key that is present with any type other than string is still an error.
std::string text(const Json& object, const char* key, const std::string& where, const std::string& at,
                 bool required = true) {
    const auto it = object.find(key);
    if (it == object.end()) {
        if (required) throw badManifest(where, at + "\"" + key + "\" is missing");
        return {};
    }
    if (!it->is_string()) throw badManifest(where, at + "\"" + key + "\" is not a text");
    return it->get<std::string>();
}

// Hashes are optional here: absent or empty gives "". Otherwise the text is lower-cased first, so
// "ABC..." and "abc..." compare equal later, and only then must it pass isSha256.
std::string hashField(const Json& object, const char* key, const std::string& where, const std::string& at) {
    std::string value = lowerAscii(text(object, key, where, at, false));
    if (!value.empty() && !isSha256(value))
        throw badManifest(where, at + "\"" + key + "\" is not a SHA-256 (64 hexadecimal digits)");
    return value;
}

// Accepts one path component only, with no separator of either kind and no NUL, so a "fastfile"
// value cannot lead out of the fast-file folder.
bool isPlainFileName(const std::string& name) {
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos &&
           name.find('\\') == std::string::npos && name.find('\0') == std::string::npos;
}

// Existing folders are not an error. The isDirectory test also catches a path held by something
// other than a folder, whether or not create_directories reported an error for it.
void makeFolders(const std::string& dir) {
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    if (ec || !files::isDirectory(dir)) throw IoError("create", dir, ec ? ec.message() : "Not a directory");
}

// Sixteen lowercase hex digits from one 64-bit draw name each unpack folder. The generator is a
// function-local static, so it is seeded once per process from random_device and shared by every
// call.
std::string randomHex() {
    static std::mt19937_64 rng{std::random_device{}()};
    char hex[17];
    std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(rng()));
    return hex;
}

// Deleter that frees the libarchive reader on every way out of unpack, including each throw below.
struct ArchiveCloser {
    void operator()(archive* a) const { archive_read_free(a); }
};

// Unpacks the archive at `path` into `into`, checking every entry as it comes.
void unpack(const std::string& path, const std::string& into, const ArchiveLimits& limits) {
    // `input` stays open for the whole function because libarchive reads from its descriptor. Its
    // size on disk is the base of the expansion-ratio check further down.
    const File input(path, File::Mode::Read);
    const std::int64_t archiveSize = input.size();
    // All compression filters are enabled, but only these container formats are. Anything else
    // fails at open or at the first header and is reported through broken().
    std::unique_ptr<archive, ArchiveCloser> a(archive_read_new());
    archive_read_support_filter_all(a.get());
    archive_read_support_format_zip(a.get());
    archive_read_support_format_7zip(a.get());
    archive_read_support_format_rar(a.get());
    archive_read_support_format_rar5(a.get());
    archive_read_support_format_tar(a.get());
    // Builds the message for one bad entry. The entry name goes through shownText before it
    // reaches the message, because the name comes from a stranger's archive.
    const auto refuse = [&](const std::string& entry, const std::string& why) {
        return Refused("The sound pack " + path + " is refused: its entry " + shownText(entry) + " " + why +
                       ". Nothing was installed.");
    };
    // Uses libarchive's own error text when it gives one. Otherwise the message falls back to
    // naming the formats that are read.
    const auto broken = [&]() {
        const char* why = archive_error_string(a.get());
        return FormatError("Cannot read the sound pack " + path + " as an archive: " +
                           (why ? why : "not a .zip, .7z or .rar archive"));
    };
    // 1 << 16 is the 64 KiB block size libarchive reads from the descriptor.
    if (archive_read_open_fd(a.get(), input.descriptor(), 1 << 16) != ARCHIVE_OK) throw broken();

    // Keys are the upper-cased relative paths, so "A.wav" and "a.WAV" count as one name.
    std::set<std::string> taken;  // upper-case paths of files and folders
    std::size_t entries = 0;
    std::int64_t total = 0;
    std::vector<char> buf(1 << 16);
    archive_entry* entry = nullptr;
    for (;;) {
        // ARCHIVE_WARN still lets the entry go through the checks below. Anything worse aborts the
        // whole unpack, and the constructor removes what was already written.
        const int r = archive_read_next_header(a.get(), &entry);
        if (r == ARCHIVE_EOF) break;
        if (r != ARCHIVE_OK && r != ARCHIVE_WARN) throw broken();
        const char* utf8 = archive_entry_pathname_utf8(entry);
        const char* raw = archive_entry_pathname(entry);
        // Prefers the UTF-8 name. An entry with no name at all becomes "", which safeRelativePath
        // refuses.
        const std::string name = utf8 ? utf8 : raw ? raw : "";
        // Entries are counted before any other check, so skipped root entries count as well. With
        // maxEntries at 20000, the 20001st header refuses the pack.
        if (++entries > limits.maxEntries)
            throw Refused("The sound pack " + path + " is refused: it holds more than " +
                          std::to_string(limits.maxEntries) + " entries. Nothing was installed.");
        // The archive's own root ("./", as tar and 7z write it) is the folder unpacked into.
        if (archive_entry_filetype(entry) == AE_IFDIR && !name.empty() &&
            name.find_first_not_of("./") == std::string::npos && name.find("..") == std::string::npos)
            continue;
        // After this point only the normalised path is used: '/' separators, with "." and empty
        // parts removed.
        const std::optional<std::string> relative = safeRelativePath(name, limits);
        if (!relative) throw refuse(name, "is not a plain relative path inside the pack (absolute, \"..\", a drive, or too long)");
        // Links are refused whatever they point at, so the only things ever made are regular files
        // and folders.
        if (archive_entry_hardlink(entry) || archive_entry_symlink(entry)) throw refuse(name, "is a link");
        const auto type = archive_entry_filetype(entry);
        if (type != AE_IFREG && type != AE_IFDIR) throw refuse(name, "is neither a file nor a folder");
        const std::string upper = upperAscii(*relative);
        const std::string target = files::join(into, *relative);
        // A folder may repeat an earlier folder entry that exists as a folder, but it may not take
        // a name a file already holds. makeFolders also fails when a file stands at that path, and
        // that failure is reported as a clash.
        if (type == AE_IFDIR) {
            if (taken.count(upper) && !files::isDirectory(target)) throw refuse(name, "is named twice");
            taken.insert(upper);
            try {
                makeFolders(target);
            } catch (const IoError&) {
                throw refuse(name, "clashes with a file of the same name");
            }
            continue;
        }
        // A file name may never repeat, in any case. A file named after an earlier folder entry is
        // refused here as well.
        if (!taken.insert(upper).second) throw refuse(name, "is named twice (names are told apart without regard to case)");
        // The declared size is checked before anything is written. A size can be absent or
        // understated, so the same limit is checked again on the bytes actually read.
        if (archive_entry_size_is_set(entry) && archive_entry_size(entry) > limits.maxEntryBytes)
            throw refuse(name, "is larger than any sound pack needs");
        try {
            // Parents are made as needed, because an archive need not list its folders before
            // their files.
            makeFolders(files::parentDir(target));
        } catch (const IoError&) {
            throw refuse(name, "lies in a folder that clashes with a file of the same name");
        }
        // Catches a folder that was made only as the parent of an earlier file, which never
        // entered `taken`.
        if (files::exists(target)) throw refuse(name, "clashes with a folder of the same name");
        File out(target, File::Mode::CreateNew);
        std::int64_t written = 0;
        for (;;) {
            // Each chunk is counted and checked before it is appended, so no byte beyond a limit
            // reaches the disk.
            const la_ssize_t n = archive_read_data(a.get(), buf.data(), buf.size());
            if (n == 0) break;
            if (n < 0) throw broken();
            written += n;
            total += n;
            if (written > limits.maxEntryBytes) throw refuse(name, "is larger than any sound pack needs");
            if (total > limits.maxTotalBytes)
                throw Refused("The sound pack " + path + " is refused: it unpacks to more than any sound pack needs. "
                              "Nothing was installed.");
            // The ratio applies only once `total` passes ratioFloor. For example, a 20 KB archive
            // may unpack to 10 MB: that is more than 100 times 20 KB, but it is still under the 16
            // MiB floor.
            if (total > limits.ratioFloor && total > limits.maxRatio * archiveSize)
                throw refuse(name, "unpacks to far more than its packed size (more than " +
                                       std::to_string(limits.maxRatio) + " times the whole archive)");
            out.append(buf.data(), std::size_t(n));
        }
        out.close();
    }
}

// The folder of a pack's files: where pack.json is, at the root or under one top folder; with
// no manifest, the root, or the one folder it holds.
std::string packRoot(const std::string& dir) {
    // Example: an archive holding "MyPack/pack.json" gives dir/MyPack through the single-folder
    // rule, and one holding "pack.json" gives dir. A root with one folder plus any other entry
    // stays at dir.
    if (files::isRegularFile(files::join(dir, kManifestName))) return dir;
    const std::vector<std::string> names = files::listDir(dir);
    if (names.size() == 1 && files::isDirectory(files::join(dir, names.front()))) return files::join(dir, names.front());
    return dir;
}

} // namespace

// Splits on both separators and rebuilds with '/'. For example, "./Colony\\alarm.wav" gives
// "Colony/alarm.wav". "a/../b", "/a", "a/b:c" and "./" all give nothing.
std::optional<std::string> safeRelativePath(const std::string& path, const ArchiveLimits& limits) {
    if (path.empty() || path.size() > limits.maxPathBytes || path.find('\0') != std::string::npos) return std::nullopt;
    if (path.front() == '/' || path.front() == '\\') return std::nullopt;
    // "C:foo" or "C:\foo": a drive, which Windows tools would leave the folder for.
    if (path.size() >= 2 && path[1] == ':') return std::nullopt;
    std::string out;
    std::size_t depth = 0;
    std::string part;
    // Handles one finished part. Empty and "." parts are dropped, so "a//b" becomes "a/b". A part
    // of "..", or any part holding a colon, refuses the whole path.
    const auto flush = [&]() -> bool {
        if (part.empty() || part == ".") {
            part.clear();
            return true;
        }
        if (part == "..") return false;
        if (part.find(':') != std::string::npos) return false;
        // Only kept parts count toward the depth. With maxDepth 16, a 17th real part refuses the
        // path.
        if (++depth > limits.maxDepth) return false;
        out += (out.empty() ? "" : "/") + part;
        part.clear();
        return true;
    };
    for (const char c : path) {
        if (c == '/' || c == '\\') {
            if (!flush()) return std::nullopt;
        } else {
            part += c;
        }
    }
    // The final flush handles the last part, which has no separator after it. An empty `out` means
    // the path held only separators and dots.
    if (!flush() || out.empty()) return std::nullopt;
    return out;
}

Manifest parseManifest(const std::string& source, const std::string& where) {
    Json json;
    try {
        json = Json::parse(source);
    } catch (const Json::exception& e) {
        throw badManifest(where, std::string("not JSON (") + e.what() + ")");
    }
    if (!json.is_object()) throw badManifest(where, "not a JSON object");
    Manifest m;
    const auto format = json.find("format");
    // A manifest with no "format" key is taken as format 1, and only its required "fastfile" is
    // read. Any "sounds" it holds are not parsed here.
    if (format == json.end()) {
        // Written by extract --all: the sounds of one fast file.
        m.format = 1;
        m.fastFile = text(json, "fastfile", where, "");
        return m;
    }
    // The format must be exactly the integer 2. 2.0 or "2" is refused, and the given value is
    // echoed back through dump.
    if (!format->is_number_integer() || format->get<std::int64_t>() != kManifestFormat)
        throw badManifest(where, "\"format\" " + shownText(format->dump()) + " is not one this Yowlpad reads (2)");
    m.format = kManifestFormat;
    m.name = text(json, "name", where, "");
    if (m.name.empty()) throw badManifest(where, "\"name\" is empty");
    m.version = text(json, "version", where, "");
    m.author = text(json, "author", where, "", false);
    m.description = text(json, "description", where, "", false);
    const Json& sounds = field(json, "sounds", where, "");
    if (!sounds.is_array()) throw badManifest(where, "\"sounds\" is not a list");
    // Duplicate checks. A targeted sound is keyed by its upper-cased fast file and index, and an
    // everywhere sound by its original hash. Every file is keyed by its upper-cased path, so one
    // WAV cannot feed two sounds, even under a different case.
    std::set<std::pair<std::string, std::size_t>> targets;
    std::set<std::string> everywheres;
    std::set<std::string> filesSeen;
    for (std::size_t k = 0; k < sounds.size(); ++k) {
        const Json& s = sounds[k];
        const std::string at = "sound " + std::to_string(k) + ": ";
        if (!s.is_object()) throw badManifest(where, at + "not a JSON object");
        PackSound p;
        // "everywhere" is optional and defaults to false. When it is present, it must be a JSON
        // boolean.
        if (const auto everywhere = s.find("everywhere"); everywhere != s.end()) {
            if (!everywhere->is_boolean()) throw badManifest(where, at + "\"everywhere\" is not true or false");
            p.everywhere = everywhere->get<bool>();
        }
        if (p.everywhere) {
            // Targeted by its bytes: a place as well would say two things.
            for (const char* place : {"fastfile", "index", "name", "path"})
                if (s.contains(place))
                    throw badManifest(where, at + "\"" + place + "\" is given with \"everywhere\", which targets every copy");
            p.originalSha = hashField(s, "original_sha256", where, at);
            if (p.originalSha.empty()) throw badManifest(where, at + "\"everywhere\" needs \"original_sha256\"");
        } else {
            p.fastFile = text(s, "fastfile", where, at);
            if (!isPlainFileName(p.fastFile))
                throw badManifest(where, at + "\"fastfile\" " + shownText(p.fastFile) + " is not a plain file name");
            const Json& index = field(s, "index", where, at);
            // nlohmann keeps non-negative integers as unsigned, so only a signed value needs the
            // sign test. After this check, get<std::size_t> gets a value of at least 0.
            if (!index.is_number_integer() || (!index.is_number_unsigned() && index.get<std::int64_t>() < 0))
                throw badManifest(where, at + "\"index\" is not a whole number from 0");
            p.index = index.get<std::size_t>();
            p.name = text(s, "name", where, at);
            p.path = text(s, "path", where, at);
            p.originalSha = hashField(s, "original_sha256", where, at);
        }
        p.sha = hashField(s, "sha256", where, at);
        const std::string file = text(s, "file", where, at);
        // Uses the default ArchiveLimits, so manifest paths obey the same length and depth rules
        // as archive entries. For example, "..\\x.wav" is refused.
        const auto relative = safeRelativePath(file);
        if (!relative) throw badManifest(where, at + "\"file\" " + shownText(file) + " is not a plain relative path");
        p.file = *relative;
        if (p.everywhere ? !everywheres.insert(p.originalSha).second : !targets.insert({upperAscii(p.fastFile), p.index}).second)
            throw badManifest(where, at + (p.everywhere ? "every copy of " + p.originalSha
                                                        : "sound " + std::to_string(p.index) + " of " + shownText(p.fastFile)) +
                                         " is given twice");
        if (!filesSeen.insert(upperAscii(p.file)).second)
            throw badManifest(where, at + "the file " + shownText(p.file) + " is given for two sounds");
        m.sounds.push_back(std::move(p));
    }
    return m;
}

// Everywhere sounds leave out the place fields, which parseManifest would reject beside
// "everywhere". ordered_json keeps insertion order, so fields come out in the order written here.
// Empty author and description are still written, as "".
std::string manifestText(const Manifest& m) {
    Json sounds = Json::array();
    for (const PackSound& s : m.sounds)
        if (s.everywhere)
            sounds.push_back({{"everywhere", true}, {"original_sha256", s.originalSha}, {"sha256", s.sha}, {"file", s.file}});
        else
            sounds.push_back({{"fastfile", s.fastFile},
                          {"index", s.index},
                          {"name", s.name},
                          {"path", s.path},
                          {"original_sha256", s.originalSha},
                          {"sha256", s.sha},
                          {"file", s.file}});
    const Json json = {{"format", kManifestFormat}, {"name", m.name},         {"version", m.version},
                       {"author", m.author},        {"description", m.description}, {"sounds", std::move(sounds)}};
    // Indents by 2 spaces and keeps non-ASCII text as it is. The replace handler substitutes
    // invalid UTF-8 instead of throwing, so a Latin-1 name cannot make the writing fail.
    return json.dump(2, ' ', false, Json::error_handler_t::replace) + "\n";
}

bool looksLikeArchive(const std::string& path) {
    const File f(path, File::Mode::Read);
    unsigned char head[8] = {};
    // Reads at most 8 bytes from offset 0. Because `n >= len` is tested before comparing, a file
    // shorter than a signature never matches it.
    const std::size_t n = f.readSomeAt(0, head, sizeof head);
    const auto starts = [&](const char* magic, std::size_t len) { return n >= len && std::memcmp(head, magic, len) == 0; };
    return starts("PK\x03\x04", 4) || starts("PK\x05\x06", 4) || starts("7z\xBC\xAF\x27\x1C", 6) ||
           starts("Rar!\x1A\x07", 6) || starts("\x1F\x8B", 2) || starts("BZh", 3) || starts("\xFD" "7zXZ", 5) ||
           starts("\x28\xB5\x2F\xFD", 4);
}

OpenedPack::OpenedPack(const std::string& path, const std::string& workFolder, const ArchiveLimits& limits)
    : source_(path) {
    // A folder is used where it is and a regular file is unpacked. Anything else is an IoError:
    // ENOENT when nothing is there, EINVAL when something else is.
    if (files::isDirectory(path)) {
        root_ = packRoot(path);
    } else if (files::isRegularFile(path)) {
        unpackedInto_ = files::join(workFolder, "unpacked-" + randomHex());
        makeFolders(unpackedInto_);
        // A half-unpacked folder is removed here because a constructor that throws never runs its
        // destructor.
        try {
            unpack(path, unpackedInto_, limits);
        } catch (...) {
            std::error_code ec;
            std::filesystem::remove_all(unpackedInto_, ec);
            throw;
        }
        root_ = packRoot(unpackedInto_);
    } else {
        throw IoError::fromErrno("open", path, files::exists(path) ? EINVAL : ENOENT);
    }
    const std::string manifestPath = files::join(root_, kManifestName);
    if (files::isRegularFile(manifestPath)) {
        // For an unpacked archive, errors name the archive the user gave rather than the private
        // work path.
        const std::string where = unpacked() ? path + " (" + kManifestName + ")" : manifestPath;
        // The size is checked before reading, so an oversized manifest is never loaded into
        // memory.
        if (files::fileSize(manifestPath) > kMaxManifestBytes) throw badManifest(where, "larger than any manifest");
        manifest_ = parseManifest(files::readWholeFile(manifestPath, kMaxManifestBytes), where);
        // fileOf is called only for its check. Every file the manifest names must already be a
        // plain file under the root, so a pack that lacks one of its WAVs is refused at open,
        // before anything is installed.
        for (const PackSound& s : manifest_.sounds) fileOf(s.file);
    }
}

OpenedPack::~OpenedPack() {
    // Only the folder of an unpacked archive is removed; a folder pack the user named is never
    // touched. Errors are swallowed so the destructor cannot throw.
    if (unpackedInto_.empty()) return;
    std::error_code ec;
    std::filesystem::remove_all(unpackedInto_, ec);
}

std::string OpenedPack::fileOf(const std::string& relative) const {
    const std::string path = files::join(root_, relative);
    std::error_code ec;
    // symlink_status does not follow links, so a symlink in a folder pack is refused even when it
    // points at a regular file.
    const auto status = std::filesystem::symlink_status(path, ec);
    if (ec || !std::filesystem::is_regular_file(status))
        throw Refused("The sound pack " + source_ + " has no file " + shownText(relative) + " as its " + kManifestName +
                      " says. Nothing was installed.");
    return path;
}

// Trailing slashes are stripped first, so "packs/Marine/" gives "Marine". For a file, the last
// extension is cut: "Marine.Voices.zip" gives "Marine.Voices", while ".zip" stays whole. A source
// made only of slashes gives "".
std::string OpenedPack::fallbackName() const {
    const auto end = source_.find_last_not_of('/');
    std::string name = end == std::string::npos ? std::string() : files::fileName(source_.substr(0, end + 1));
    const auto dot = name.rfind('.');
    if (!files::isDirectory(source_) && dot != std::string::npos && dot > 0) name = name.substr(0, dot);
    return name;
}

} // namespace yp::mods
