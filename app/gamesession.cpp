/*
 * Holds one editing session's state (game directory, fast-file folder, catalogue, the selection
 * within a listing, the patch) and tells every registered listener after each change. Each mutator
 * stores its value first and then calls notify, so listeners read the new state. loadCatalogue
 * reads from whatever fast-file folder is set at the time of the call.
 */
#include "app/gamesession.hpp"

#include "fastfile/catalogue.hpp"

#include <algorithm>

namespace yp {

GameSession::GameSession() = default;

// Walks a copy of the list and checks that each listener is still registered before calling it, so
// one removed by an earlier listener is not told.
template <class F> void GameSession::notify(F&& f) {
    // A listener may remove itself while being told: walk a copy.
    const std::vector<SessionListener*> listeners = listeners_;
    for (SessionListener* l : listeners)
        if (std::find(listeners_.begin(), listeners_.end(), l) != listeners_.end()) f(*l);
}

void GameSession::addListener(SessionListener* listener) {
    // Null and already-registered listeners are ignored, so each listener is told once per change.
    if (listener && std::find(listeners_.begin(), listeners_.end(), listener) == listeners_.end())
        listeners_.push_back(listener);
}

void GameSession::removeListener(SessionListener* listener) {
    // Removing a listener that is not registered changes nothing.
    listeners_.erase(std::remove(listeners_.begin(), listeners_.end(), listener), listeners_.end());
}

void GameSession::setGameDirectory(const std::string& dir) {
    gameDirectory_ = dir;
    notify([](SessionListener& l) { l.foldersChanged(); });
}

void GameSession::setFastFileFolder(const std::string& dir) {
    fastFileFolder_ = dir;
    notify([](SessionListener& l) { l.foldersChanged(); });
}

void GameSession::loadCatalogue() {
    std::optional<Catalogue> read = readCatalogue(fastFileFolder_);
    // On a failed read the old catalogue is dropped; listeners are told in either case.
    if (!read) {
        catalogue_.clear();
        catalogueMissing_ = true;
    } else {
        // The records past the sound lines are empty: only the counted ones are entries.
        const std::size_t entries = std::min(read->fflup.size(), std::size_t(std::max(read->count, 0)));
        // With a count of 5 and 8 records, 5 are kept; a negative count keeps none.
        read->fflup.resize(entries);
        catalogue_ = std::move(read->fflup);
        catalogueMissing_ = false;
    }
    notify([](SessionListener& l) { l.catalogueChanged(); });
}

void GameSession::select(std::optional<std::size_t> index) {
    // An index past the listing becomes no selection: with 7 records, index 7 is cleared.
    if (index && *index >= listing_.wavrec.size()) index.reset();
    selected_ = index;
    notify([&](SessionListener& l) { l.selectionChanged(selected_); });
}

const WavRec* GameSession::selectedRecord() const {
    return selected_ && *selected_ < listing_.wavrec.size() ? &listing_.wavrec[*selected_] : nullptr;
}

void GameSession::fastFileWritten(const std::string& path) {
    notify([&](SessionListener& l) { l.fastFileWritten(path); });
}

void GameSession::appendPatchMember(const std::string& sourcePath, PatchR rec) {
    patch_.append(sourcePath, std::move(rec));
    notify([](SessionListener& l) { l.patchChanged(); });
}

void GameSession::removePatchMember(std::size_t k) {
    patch_.remove(k);
    notify([](SessionListener& l) { l.patchChanged(); });
}

} // namespace yp
