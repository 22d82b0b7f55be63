/*
 * Adds this object to the session's listeners when it is built and removes it when it is
 * destroyed.
 */
#include "ui/game/sessionsignals.hpp"

namespace yp {

SessionSignals::SessionSignals(GameSession& session, QObject* parent) : QObject(parent), session_(session) {
    session_.addListener(this);
}

SessionSignals::~SessionSignals() { session_.removeListener(this); }

} // namespace yp
