#pragma once
// Handing a target to the desktop: a file (opened with its default program), a web address
// or a "mailto:" link. The answer comes at once: true when the desktop took it.

#include <QString>

namespace yp {

class Shell {
public:
    virtual ~Shell() = default;
    virtual bool open(const QString& target) = 0;
};

} // namespace yp
