#include "cli/terminal.hpp"

#include "platform/quoting.hpp"

#include <cstdio>
#include <iostream>
#include <string>

namespace yp::cli {

namespace {

// How many bytes a character starting with `lead` takes, when it is a lead byte at all.
std::size_t expectedLength(unsigned char lead) {
    if (lead >= 0xC2 && lead <= 0xDF) return 2;
    if (lead >= 0xE0 && lead <= 0xEF) return 3;
    if (lead >= 0xF0 && lead <= 0xF4) return 4;
    return 0;
}

class EscapingBuf : public std::streambuf {
public:
    explicit EscapingBuf(std::streambuf* to) : to_(to) {}
    ~EscapingBuf() override {
        drain(true);
        to_->pubsync();
    }

protected:
    int_type overflow(int_type ch) override {
        if (traits_type::eq_int_type(ch, traits_type::eof())) return traits_type::not_eof(ch);
        pending_ += traits_type::to_char_type(ch);
        drain(false);
        return ch;
    }

    std::streamsize xsputn(const char* s, std::streamsize n) override {
        pending_.append(s, std::size_t(n));
        drain(false);
        return n;
    }

    int sync() override { return to_->pubsync(); }

private:
    void raw(std::string_view bytes) { to_->sputn(bytes.data(), std::streamsize(bytes.size())); }

    void escaped(unsigned char c) {
        char buf[4];
        std::snprintf(buf, sizeof buf, "%%%02X", c);
        raw(std::string_view(buf, 3));
    }

    // Whether `start`, too short to be a whole character, may still become one.
    static bool mayComplete(std::string_view start) {
        const auto lead = static_cast<unsigned char>(start[0]);
        const std::size_t want = expectedLength(lead);
        if (want == 0 || start.size() >= want) return false;
        // Completed with the bytes the decoder takes in each place, the start must read as a
        // character: only then can the bytes to come make it one.
        std::string probe(start);
        if (probe.size() == 1) probe += char(lead == 0xE0 ? 0xA0 : lead == 0xF0 ? 0x90 : 0x80);
        while (probe.size() < want) probe += char(0x80);
        return utf8CharLength(probe) == want;
    }

    // Passes on every whole character in `pending_`, escaping what would steer a terminal; keeps
    // the start of a character not yet whole unless `atEnd`.
    void drain(bool atEnd) {
        std::size_t i = 0;
        while (i < pending_.size()) {
            const std::string_view rest = std::string_view(pending_).substr(i);
            const auto c = static_cast<unsigned char>(rest[0]);
            const std::size_t n = utf8CharLength(rest);
            if (n == 1) {
                if ((c < 0x20 && c != '\n' && c != '\t') || c == 0x7F) escaped(c);
                else raw(rest.substr(0, 1));
                i += 1;
            } else if (n > 1) {
                if (c == 0xC2 && static_cast<unsigned char>(rest[1]) <= 0x9F) {
                    escaped(c);
                    escaped(static_cast<unsigned char>(rest[1]));
                } else {
                    raw(rest.substr(0, n));
                }
                i += n;
            } else {
                if (!atEnd && mayComplete(rest)) break;
                escaped(c);
                i += 1;
            }
        }
        pending_.erase(0, i);
    }

    std::streambuf* to_;
    std::string pending_;
};

} // namespace

TerminalGuard::TerminalGuard()
    : out_(std::make_unique<EscapingBuf>(std::cout.rdbuf())), err_(std::make_unique<EscapingBuf>(std::cerr.rdbuf())),
      oldOut_(std::cout.rdbuf(out_.get())), oldErr_(std::cerr.rdbuf(err_.get())) {}

TerminalGuard::~TerminalGuard() {
    std::cout.flush();
    std::cerr.flush();
    std::cout.rdbuf(oldOut_);
    std::cerr.rdbuf(oldErr_);
    out_.reset();
    err_.reset();
}

} // namespace yp::cli
