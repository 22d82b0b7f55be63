#pragma once
#include "platform/shell.hpp"

namespace yp {

// Shell on QDesktopServices. A file that does not exist is a failure, decided before the
// desktop is asked.
class QtShell : public Shell {
public:
    bool open(const QString& target) override;
};

} // namespace yp
