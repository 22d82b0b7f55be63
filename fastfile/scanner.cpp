#include "fastfile/scanner.hpp"

#include <algorithm>
#include <cstring>

namespace yp {

ByteScanner::ByteScanner(const File& file) : file_(file), size_(file.size()) {}

void ByteScanner::beyondEnd() const { throw IoError::readBeyondEnd(file_.path()); }

void ByteScanner::cover(std::int64_t pos, std::size_t n) {
    if (pos < 0 || pos + std::int64_t(n) > size_) beyondEnd();
    const std::int64_t end = start_ + std::int64_t(filled_);
    if (pos >= start_ && pos + std::int64_t(n) <= end) return;
    // Reading on from the window's end is a forward walk: read more each time. Anywhere else
    // is a jump: read little, as the next jump may come right away.
    if (filled_ > 0 && pos >= start_ && pos <= end)
        next_ = std::min(next_ * 2, kMaxWindow);
    else
        next_ = kMinWindow;
    const std::size_t want = std::max(next_, n);
    const std::size_t len = std::size_t(std::min<std::int64_t>(std::int64_t(want), size_ - pos));
    if (buf_.size() < len) buf_.resize(len);
    start_ = pos;
    filled_ = 0;
    filled_ = file_.readSomeAt(pos, buf_.data(), len);
    if (filled_ < n) beyondEnd(); // the file shrank under us
}

std::uint8_t ByteScanner::byteAt(std::int64_t pos) {
    cover(pos, 1);
    return buf_[std::size_t(pos - start_)];
}

std::string ByteScanner::bytesAt(std::int64_t pos, std::size_t n) {
    if (n > kMaxWindow) {
        // Larger than the window: read it directly.
        if (pos < 0) beyondEnd();
        std::string out(n, '\0');
        file_.readAt(pos, out.data(), n);
        return out;
    }
    cover(pos, n);
    const auto* p = buf_.data() + (pos - start_);
    return std::string(reinterpret_cast<const char*>(p), n);
}

std::int32_t ByteScanner::i32At(std::int64_t pos) {
    cover(pos, 4);
    return readLE32(buf_.data() + (pos - start_));
}

std::int64_t ByteScanner::find(std::string_view pattern, std::int64_t from) {
    const auto n = std::int64_t(pattern.size());
    if (from < 0) beyondEnd();
    std::int64_t pos = from;
    for (;;) {
        if (pos + n > size_) beyondEnd();
        cover(pos, pattern.size());
        const auto* at = buf_.data() + (pos - start_);
        const auto* stop = buf_.data() + filled_ - n + 1; // last start that fits, plus one
        while (at < stop) {
            at = static_cast<const unsigned char*>(std::memchr(at, pattern[0], std::size_t(stop - at)));
            if (!at) break;
            if (std::memcmp(at, pattern.data(), pattern.size()) == 0) return start_ + (at - buf_.data());
            ++at;
        }
        // No match wholly inside the window: go on from the first position whose match
        // would reach past it.
        pos = start_ + std::int64_t(filled_) - n + 1;
    }
}

} // namespace yp
