#pragma once
#include "ui/platform/shell.hpp"

namespace yp {

// Shell on QDesktopServices. A file that does not exist is a failure, decided before the
// desktop is asked.
class QtShell : public Shell {
public:
    bool open(const QString& target) override;
    QString noOpenerMessage() const override { return noOpener_; }

private:
    QString noOpener_;
};

// The desktop's program that opens files, web addresses and mail links.
inline constexpr const char* kOpener = "xdg-open";

} // namespace yp
