#pragma once
// Handing a target to the desktop: a file (opened with its default program), a web address
// or a "mailto:" link. The answer comes at once: true when the desktop took it.

#include <QString>

namespace yp {

class Shell {
public:
    virtual ~Shell() = default;
    virtual bool open(const QString& target) = 0;
    // After a failed open(): a message for the user when the desktop has no program to hand
    // targets to at all, so the target was never tried; empty when the target itself failed
    // (a missing file), and the caller's own message says so.
    virtual QString noOpenerMessage() const { return {}; }
};

} // namespace yp
