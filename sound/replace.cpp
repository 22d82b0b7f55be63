#include "sound/replace.hpp"

#include "platform/writing.hpp"
#include "sound/extract.hpp"
#include "sound/importer.hpp"
#include "sound/rebuild.hpp"

#include <algorithm>
#include <cerrno>

namespace yp::replace {

namespace {

// Progress is told at least this often while the bytes between changed sounds are copied, so a
// Cancel on a large file is felt at once.
constexpr std::int64_t kProgressStep = 16 << 20;

// Copies `n` bytes of `source` from `from` to the end of `out`, telling the progress; false
// when it was cancelled.
bool copyTold(File& out, const File& source, std::int64_t from, std::int64_t n, std::int64_t& done,
              std::int64_t total, const Progress& progress) {
    while (n > 0) {
        const std::int64_t step = std::min(n, kProgressStep);
        out.appendRange(source, from, step);
        from += step;
        n -= step;
        done += step;
        if (progress && !progress(done, total)) return false;
    }
    return true;
}

} // namespace

std::string changedSinceRead(const std::string& path) {
    return path + " changed after it was read: nothing was written. Open it again.";
}

std::unique_ptr<files::TempFile> build(const Plan& plan, const Options& options) {
    const std::string& path = plan.fastFilePath;
    const auto changed = [&](const std::string& which) {
        return Refused(options.changedMessage ? options.changedMessage(which) : changedSinceRead(which));
    };
    std::optional<File> source(std::in_place, path, File::Mode::Read);
    if (files::identityOf(path) != plan.identity) throw changed(path);

    struct Input {
        const Change* change;
        const WavRec* rec;
        File file;
    };
    std::vector<Input> inputs;
    std::int64_t total = source->size();
    for (const Change& c : plan.changes) {
        if (!c.sound) throw changed(path);
        if (!incoming::unchanged(*c.sound)) throw changed(c.sound->source);
        const WavRec& rec = c.rec;
        extract::checkSoundRange(*source, rec.offset, rec.length);
        if (c.sound->image.length > kMax32) throw IoError::fromErrno("read", c.sound->source, EFBIG);
        total += c.sound->image.length - rec.length;
        // Lengths and positions are 32-bit fields (and COMMON.FFL may gain its end marker).
        if (total + 2 > kMax32) throw IoError::fromErrno("read", c.sound->source, EFBIG);
        inputs.push_back({&c, &rec, File(c.sound->bytesFrom, File::Mode::Read)});
    }

    // One pass over the fast file, from start to end.
    std::vector<const Input*> byOffset;
    for (const Input& in : inputs) byOffset.push_back(&in);
    std::sort(byOffset.begin(), byOffset.end(), [](const Input* a, const Input* b) { return a->rec->offset < b->rec->offset; });
    auto tmp = std::make_unique<files::TempFile>(path);
    File& out = tmp->file();
    std::int64_t pos = 0, done = 0;
    for (const Input* in : byOffset) {
        // Two sounds over the same bytes cannot each get their own.
        if (in->rec->offset < pos) throw extract::damagedFastFile(path, "Invalid sound offset " + std::to_string(in->rec->offset));
        // A cancel drops the temporary file with `tmp`.
        if (!copyTold(out, *source, pos, in->rec->offset - pos, done, total, options.progress)) return nullptr;
        const incoming::Sound& sound = *in->change->sound;
        if (options.log) {
            options.log(importer::importingLogLine(sound.source, latin1ToUtf8(in->rec->name), options.shownName));
            if (sound.described) options.log(incoming::convertedLogLine(sound.source, *sound.described));
            if (sound.prepared) options.log(incoming::preparedLogLine(sound.source, *sound.prepared));
        }
        wavimage::appendImage(out, in->file, sound.image);
        done += sound.image.length;
        if (options.progress && !options.progress(done, total)) return nullptr;
        pos = std::int64_t(in->rec->offset) + in->rec->length;
    }
    if (!copyTold(out, *source, pos, source->size() - pos, done, total, options.progress)) return nullptr;
    source.reset();

    if (plan.kind == FastFileKind::Common) {
        rebuild::completeCommonArchive(out, path);
    } else {
        std::vector<rebuild::ReplacedSound> replaced;
        for (const Input& in : inputs) replaced.push_back({in.change->index, in.rec->lengthpos, in.change->sound->image.length});
        rebuild::completeSoundFastFile(out, path, replaced);
    }
    // The file must still be the one read: a change made meanwhile would be lost by the rename.
    if (files::identityOf(path) != plan.identity) throw changed(path);
    tmp->seal(path);
    return tmp;
}

Result write(const Plan& plan, const Options& options) {
    Result result;
    const std::string& path = plan.fastFilePath;
    const files::FolderLock lock(files::parentDir(path));
    const std::unique_ptr<files::TempFile> tmp = build(plan, options);
    if (!tmp) {
        result.outcome = Outcome::Cancelled;
        return result; // the temporary file went with it
    }
    if (options.backupBeforeRename) {
        result.backup = backup::backupBeforeReplace(path, options.shownName, options.backupDir, options.log,
                                                    options.askProceed);
        if (!result.backup.goOn()) {
            result.outcome = Outcome::BackupDeclined;
            return result;
        }
    }
    tmp->moveOver(path);
    result.outcome = Outcome::Written;
    return result;
}

} // namespace yp::replace
