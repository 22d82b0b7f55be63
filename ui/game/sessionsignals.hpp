/*
 * Every SessionListener callback is passed on unchanged, with the same arguments, to a signal of
 * its own, so windows connect to signals instead of implementing the listener interface. The
 * object is registered with the session for exactly its own lifetime, so it must not outlive the
 * GameSession it refers to. The session is held by reference and is not owned.
 */
#pragma once
// The game session's changes as Qt signals, for windows that observe the session. Every signal
// is emitted while the session's operation runs (direct connections), so a window sees a fast
// file being listed sound by sound, as it is read.
#include "game/gamesession.hpp"

#include <QObject>
#include <optional>
#include <string>

namespace yp {

class SessionSignals : public QObject, public SessionListener {
    Q_OBJECT
public:
    explicit SessionSignals(GameSession& session, QObject* parent = nullptr);
    ~SessionSignals() override;

    // Gives back the session the object was built with, so a window holding only the signals can
    // still call into the session.
    GameSession& session() const { return session_; }

    void foldersChanged() override { emit foldersChangedSignal(); }
    void catalogueChanged() override { emit catalogueChangedSignal(); }
    void logLine(const std::string& line) override { emit logLineSignal(line); }
    void openStarted(const std::string& path) override { emit openStartedSignal(path); }
    void listingStarted(const SessionListing& listing) override { emit listingStartedSignal(listing); }
    void soundListed(const WavRec& rec, std::size_t index) override { emit soundListedSignal(rec, index); }
    void listingFinished(const SessionListing& listing) override { emit listingFinishedSignal(listing); }
    void viewReset() override { emit viewResetSignal(); }
    // An empty entry or index is passed on as it is, so every receiver of these signals has to
    // handle the empty case.
    void fastFileChoiceStarted(std::optional<std::size_t> entry) override { emit fastFileChoiceStartedSignal(entry); }
    void fastFileChoiceEnded() override { emit fastFileChoiceEndedSignal(); }
    void selectionChanged(std::optional<std::size_t> index) override { emit selectionChangedSignal(index); }
    void patchChanged() override { emit patchChangedSignal(); }
    void fastFileWritten(const std::string& path) override { emit fastFileWrittenSignal(path); }

signals:
    void foldersChangedSignal();
    void catalogueChangedSignal();
    // Strings and listings are passed by const reference, and over a direct connection a receiver
    // sees the session's own object only for the length of the call; a receiver that keeps one
    // should copy it.
    void logLineSignal(const std::string& line);
    void openStartedSignal(const std::string& path);
    void listingStartedSignal(const yp::SessionListing& listing);
    void soundListedSignal(const yp::WavRec& rec, std::size_t index);
    void listingFinishedSignal(const yp::SessionListing& listing);
    void viewResetSignal();
    void fastFileChoiceStartedSignal(std::optional<std::size_t> entry);
    void fastFileChoiceEndedSignal();
    void selectionChangedSignal(std::optional<std::size_t> index);
    void patchChangedSignal();
    void fastFileWrittenSignal(const std::string& path);

private:
    GameSession& session_;
};

} // namespace yp
