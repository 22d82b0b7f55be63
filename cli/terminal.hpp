#pragma once
// Whatever yowlpad-cli writes reaches a terminal, or a script that reads it by lines and tabs.
// Each command writes the names, paths and texts it takes from files escaped (textField for the
// archive's single-byte names, escapedText for UTF-8, quoted in messages); this guard is the
// net under them all: for as long as it lives, every byte written to stdout and stderr that
// would steer a terminal (C0 controls other than tab and line feed, DEL, C1 controls raw or in
// UTF-8, bytes that are not well-formed UTF-8) goes out as '%' and two hex digits instead.
// '%' itself passes: the commands escape it where it belongs to a name.
#include <memory>
#include <streambuf>

namespace yp::cli {

class TerminalGuard {
public:
    TerminalGuard();
    ~TerminalGuard();
    TerminalGuard(const TerminalGuard&) = delete;
    TerminalGuard& operator=(const TerminalGuard&) = delete;

private:
    std::unique_ptr<std::streambuf> out_, err_;
    std::streambuf* oldOut_;
    std::streambuf* oldErr_;
};

} // namespace yp::cli
