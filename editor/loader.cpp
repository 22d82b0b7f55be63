/*
 * Loads a fast file's sounds into an EditorDocument, and saves a document by writing it and then
 * loading the written file back to confirm it lists the same sounds. loadIntoDocument brackets its
 * work between beginLoad and either finishLoad or finishFailedLoad. saveDocument calls
 * writeDocument and then loadIntoDocument on the same path. When that read-back throws, refuses or
 * lists differently, keepWrittenDocument puts back a copy of the written document, with each row's
 * file offset computed from the saved layout.
 */
#include "editor/loader.hpp"

#include "editor/writer.hpp"
#include "sound/wavinfo.hpp"

#include <algorithm>
#include <filesystem>
#include <system_error>

namespace yp {

std::string loadIntoDocument(EditorDocument& doc, const std::string& path, const std::vector<FflUp>& fflup, int count) {
    doc.beginLoad(path, fflup, count);
    std::vector<WavRec> recs;
    std::optional<IoError> failure;
    try {
        recs = listSounds(path).recs;
    } catch (const FastFileRefused& e) {
        doc.finishLoad(path);
        return e.what();
    } catch (const PartialListing& e) {
        recs = e.sofar.recs;
        failure = e;
    }
    // Computed once from the first record's path and shared by every row; with no sounds,
    // describeFastFile is not called at all.
    const std::string ffldesc = recs.empty() ? std::string() : describeFastFile(path, recs.front().path);
    for (const auto& rec : recs) {
        std::vector<std::string> lines;
        try {
            lines = wavinfo::readWavInfo(path, rec.offset);
        } catch (const IoError& e) {
            failure = e;
            break;
        }
        doc.addEntryRow(rec, lines.at(1), lines.at(2), lines.at(3), ffldesc);
    }
    if (failure) {
        doc.finishFailedLoad(path);
        throw *failure;
    }
    doc.finishLoad(path);
    return {};
}

void writeDocument(const EditorDocument& doc, const std::string& path) {
    doc.checkEntrySources();
    WriteFastFile(doc.rows, doc.currentFileName, path);
}

bool rowsReadFrom(const EditorDocument& doc, const std::string& writtenPath) {
    const bool hasEntryRows =
        std::any_of(doc.rows.begin(), doc.rows.end(), [](const EditorRow& r) { return r.kind == RowKind::Entry; });
    if (!hasEntryRows || doc.currentFileName.empty() || writtenPath.empty()) return false;
    namespace fs = std::filesystem;
    const fs::path loaded(doc.currentFileName), written(writtenPath);
    std::error_code ec;
    // equivalent reports false with ec set when either file is missing, so the fallback below
    // compares names instead.
    if (fs::equivalent(loaded, written, ec)) return true;
    // One of them is gone (a failed rename, a file moved away): the names alone decide.
    std::error_code ecLoaded, ecWritten;
    const fs::path a = fs::absolute(loaded, ecLoaded), b = fs::absolute(written, ecWritten);
    // If either path cannot be made absolute, both are compared as given, after normalising.
    if (ecLoaded || ecWritten) return loaded.lexically_normal() == written.lexically_normal();
    return a.lexically_normal() == b.lexically_normal();
}

bool listsBackAs(const EditorDocument& written, const EditorDocument& reread) {
    if (written.rows.size() != reread.rows.size()) return false;
    for (std::size_t i = 0; i < written.rows.size(); ++i) {
        const EditorRow& a = written.rows[i];
        const EditorRow& b = reread.rows[i];
        if (a.internalName() != b.internalName() || a.fileSize != b.fileSize) return false;
    }
    return true;
}

void keepWrittenDocument(EditorDocument& doc, const EditorDocument& written, const std::string& path,
                         const std::vector<FflUp>& fflup, int count) {
    const FastFileLayout layout = layoutFastFile(written.rows, written.currentFileName, path);
    std::vector<std::int64_t> rowStart;
    rowStart.reserve(layout.dataoffset.size());
    // A row's data starts after the 20-byte header and the directory, e.g. dirsize 100 and offset
    // 0 give byte 120.
    for (const std::int32_t offset : layout.dataoffset) rowStart.push_back(20 + std::int64_t(layout.dirsize) + offset);
    doc = written;
    doc.keepAsWritten(path, rowStart, fflup, count);
}

std::string saveDocument(EditorDocument& doc, const std::string& path, const std::vector<FflUp>& fflup, int count) {
    writeDocument(doc, path);
    // An empty document is written as a bare header that lists no sounds, so it is not read back.
    if (doc.rows.empty()) {
        doc.beginLoad(path, fflup, count);
        doc.finishLoad(path);
        doc.EnableSaving(false);
        return {};
    }
    // Snapshot taken before loadIntoDocument replaces the rows, both for the comparison and for
    // restoring.
    const EditorDocument written = doc;
    std::string refusal;
    try {
        refusal = loadIntoDocument(doc, path, fflup, count);
    } catch (const IoError&) {
        keepWrittenDocument(doc, written, path, fflup, count);
        throw;
    }
    if (!refusal.empty() || !listsBackAs(written, doc)) {
        keepWrittenDocument(doc, written, path, fflup, count);
        return refusal.empty() ? path + kListedBackDifferently : refusal;
    }
    doc.EnableSaving(false);
    return {};
}

} // namespace yp
