/*
 * Builds the import request for the sound at `index` of a fast file. It lists the records with the
 * COMMON.FFL reader or the RFFL reader, whichever the file calls for, and at() throws when the
 * index is past the last record.
 */
#include "tests/support/importrequest.hpp"

#include "fastfile/commonffl.hpp"
#include "fastfile/rffl.hpp"

namespace yp::test {

importer::ImportRequest importRequestFor(const std::string& path, const std::string& fastFileDir, std::size_t index) {
    const std::vector<WavRec> recs =
        commonffl::isCommonFfl(path) ? commonffl::readCommonFfl(path).recs : rffl::readFastFile(path).recs;
    importer::ImportRequest r;
    r.fastFilePath = path;
    r.shownName = importer::shownFastFileName(path);
    r.index = index;
    r.sound = recs.at(index);
    r.shownLength = recs.at(index).length;
    r.fastFileDir = fastFileDir;
    r.kind = fastFileKindOf(path);
    return r;
}

} // namespace yp::test
