/*
 * Decides whether and how a saved fast file gets a catalogue line, then writes that line.
 * registrationInputOf gathers the document's state. decideRegistration checks it against the
 * in-memory catalogue records and, for a file already registered, against the catalogue lines read
 * through its callback, asking the user before replacing a line. registerFastFile supplies that
 * callback from the catalogue file and maps applyRegistration's result to true, false or Refused.
 */
#include "editor/registration.hpp"

#include "platform/error.hpp"
#include "platform/files.hpp"

namespace yp {

namespace {

// The catalogue record whose internal path is `path` (any case), if one is.
const FflUp* ownerOfPath(const RegistrationInput& in, const std::string& path) {
    const std::string upper = upperAscii(path);
    // Bounded by both count and the vector's size, so a count larger than the records cannot index
    // past them.
    for (int i = 0; i < in.count && std::size_t(i) < in.fflup.size(); ++i)
        if (upperAscii(in.fflup[std::size_t(i)].path) == upper) return &in.fflup[std::size_t(i)];
    return nullptr;
}

} // namespace

RegistrationInput registrationInputOf(const EditorDocument& doc, const std::vector<FflUp>& fflup, int count) {
    RegistrationInput in;
    in.untitled = doc.untitled;
    in.unsavedMark = doc.HasUnsavedMark();
    in.reglabel = doc.reglabel;
    in.internalPath = doc.fflpath;
    in.fileName = files::fileName(doc.currentFileName);
    in.fflup = fflup;
    in.count = count;
    return in;
}

RegistrationDecision decideRegistration(const RegistrationInput& in, const RegistrationUi& ui,
                                        const std::function<std::optional<std::vector<std::string>>()>& readLines) {
    RegistrationDecision none;
    if (in.untitled || in.unsavedMark) throw Refused(kSaveFirstMessage);
    // A file not yet registered may only take a path that no catalogue record holds.
    if (in.reglabel == kRegisteredNo) {
        if (const FflUp* owner = ownerOfPath(in, in.internalPath)) throw Refused(kPathTakenMessage + owner->filename);
    }
    // Any label other than exactly "Yes", "No" included, appends a new line (index -1) without
    // reading the catalogue.
    if (in.reglabel != kRegisteredYes) return {true, in.internalPath, in.fileName, -1};

    ui.message(kAlreadyRegisteredMessage);
    const auto lines = readLines();
    if (!lines) throw Refused(kCatalogueMissing);
    const std::string file = upperAscii(in.fileName);
    const std::string path = upperAscii(in.internalPath);
    // Lines for other files and lines already holding this path are skipped; the first remaining
    // line the user agrees to change is the one replaced, at its position i in the lines read.
    for (std::size_t i = 0; i < lines->size(); ++i) {
        const FflUp line = splitCatalogueLine((*lines)[i]);
        if (upperAscii(line.filename) != file) continue;
        if (upperAscii(line.path) == path) continue;
        if (!ui.ask(kOverwritePathQuestion)) continue;
        // The path-ownership check runs only after the user answers Yes.
        if (const FflUp* owner = ownerOfPath(in, in.internalPath)) throw Refused(kPathTakenMessage + owner->filename);
        return {true, in.internalPath, in.fileName, int(i)};
    }
    // No line written when no line qualified or the user answered No to every question.
    return none;
}

CatalogueWrite applyRegistration(const std::string& fastfileDir, const RegistrationDecision& decision) {
    return WriteCatalogueLine(fastfileDir, decision.path, decision.filename, decision.index);
}

bool registerFastFile(const RegistrationInput& in, const RegistrationUi& ui, const std::string& fastfileDir) {
    const auto decision = decideRegistration(in, ui, [&]() -> std::optional<std::vector<std::string>> {
        auto cat = readCatalogue(fastfileDir);
        if (!cat) return std::nullopt;
        return std::move(cat->lines);
    });
    if (!decision.write) return false;
    switch (applyRegistration(fastfileDir, decision)) {
    case CatalogueWrite::Written: return true;
    case CatalogueWrite::Missing: throw Refused(kCatalogueMissing);
    case CatalogueWrite::BadText: throw Refused(kBadCatalogueTextMessage);
    case CatalogueWrite::BadIndex: return false;  // the catalogue shrank since it was read
    }
    return false;
}

} // namespace yp
