#pragma once
// Registration of a saved fast file in the game's catalogue: adds a line "internal path;file
// name", or offers to change the line of a file already listed under another path, and never
// lets two fast files share one internal path. Internal paths and file names are compared in
// upper case; the registered label is compared exactly with "No" and "Yes".
//
// decideRegistration walks the rules and talks to the user through the callbacks it is given,
// in the order the boxes appear, and throws Refused with the message of a rule that stops it;
// it writes nothing. applyRegistration then writes the line it
// chose. registerFastFile runs both.
#include "editor/document.hpp"
#include "fastfile/catalogue.hpp"

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace yp {

inline constexpr const char* kSaveFirstMessage = "Save Fastfile First";
inline constexpr const char* kPathTakenMessage = "Internal Path Already Registered To Fastfile: ";
inline constexpr const char* kAlreadyRegisteredMessage = "Fastfile Already Registered";
inline constexpr const char* kOverwritePathQuestion = "Internal Path Is Different..Overwrite?";
inline constexpr const char* kBadCatalogueTextMessage = "Internal Path Or File Name Holds A Line Break";

struct RegistrationInput {
    bool untitled = true;
    bool unsavedMark = false;
    std::string reglabel;          // caption of the registered label
    std::string internalPath;      // caption of the internal path label
    std::string fileName;          // file-name part of the document's current file name
    std::vector<FflUp> fflup;      // the game session's catalogue records
    int count = 0;                 // how many of them are filled
};

// The inputs as the editor holds them: its document and the game session's catalogue.
RegistrationInput registrationInputOf(const EditorDocument& doc, const std::vector<FflUp>& fflup, int count);

struct RegistrationUi {
    std::function<void(const std::string&)> message;   // a plain box with an OK button
    std::function<bool(const std::string&)> ask;       // a Yes/No box; true for Yes
};

struct RegistrationDecision {
    bool write = false;   // a line is to be written
    std::string path;     // the line's internal path
    std::string filename; // the line's file name
    int index = -1;       // -1: append; otherwise the number of the line to replace
};

// `readLines` gives every line of the catalogue file, or nothing when it is missing; it is
// called only when a registered file is checked for a changed path.
RegistrationDecision decideRegistration(const RegistrationInput& in, const RegistrationUi& ui,
                                        const std::function<std::optional<std::vector<std::string>>()>& readLines);

// Writes the decided line into the catalogue of `fastfileDir`.
CatalogueWrite applyRegistration(const std::string& fastfileDir, const RegistrationDecision& decision);

// The whole registration: decides and writes. True when a line was written: the caller then
// sets the registered label to "Yes" and reloads its catalogue; false when the user's answers
// left every line as it was. Throws Refused for a rule that says no (the document not saved,
// the path taken, the catalogue gone, a line it cannot hold) and IoError when the catalogue
// cannot be read or written.
bool registerFastFile(const RegistrationInput& in, const RegistrationUi& ui, const std::string& fastfileDir);

} // namespace yp
