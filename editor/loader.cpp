#include "editor/loader.hpp"

#include "editor/writer.hpp"
#include "fastfile/commonffl.hpp"
#include "fastfile/rffl.hpp"
#include "sound/wavinfo.hpp"

namespace yp {

std::string describeInternalPath(const std::string& path) {
    std::string rest = path;
    for (int i = 0; i < 2; ++i) {
        const auto slash = rest.find('\\');
        if (slash == std::string::npos) break;
        rest.erase(0, slash + 1);
    }
    return rest;
}

std::string loadIntoDocument(EditorDocument& doc, const std::string& path, const std::vector<FflUp>& fflup, int count) {
    doc.beginLoad(path, fflup, count);
    std::vector<WavRec> recs;
    std::string ffldesc;
    if (commonffl::isCommonFfl(path)) {
        auto listing = commonffl::readCommonFfl(path);
        if (listing.error) throw *listing.error;
        recs = std::move(listing.recs);
        ffldesc = kCommonDescription;
    } else {
        auto listing = rffl::readFastFile(path);
        if (listing.refusal != rffl::Refusal::None) {
            doc.finishLoad(path);
            return rffl::refusalMessage(listing.refusal);
        }
        if (listing.error) throw *listing.error;
        recs = std::move(listing.recs);
        if (!recs.empty()) ffldesc = describeInternalPath(recs.front().path);
    }
    for (const auto& rec : recs) {
        auto info = wavinfo::readWavInfo(path, rec.offset);
        if (info.error) throw *info.error;
        doc.addEntryRow(rec, info.lines.at(1), info.lines.at(2), info.lines.at(3), ffldesc);
    }
    doc.finishLoad(path);
    return {};
}

std::string saveDocument(EditorDocument& doc, const std::string& path, const std::vector<FflUp>& fflup, int count) {
    WriteFastFile(doc.rows, doc.currentFileName, path);
    std::string refusal;
    if (doc.rows.empty()) {
        doc.beginLoad(path, fflup, count);
        doc.finishLoad(path);
    } else {
        refusal = loadIntoDocument(doc, path, fflup, count);
    }
    doc.EnableSaving(false);
    return refusal;
}

} // namespace yp
