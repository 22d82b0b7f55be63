#pragma once
// Reading an archive's bytes through a window, for readers that search and step byte by byte.
// A byte or a search that falls outside the file fails with "Read beyond end of file", the
// same answer a single positioned read at that place would give, so a reader written as
// "compare the bytes here, else advance one" keeps its exact results while issuing a handful
// of block reads.
//
// The window starts small after a jump (a reader that hops from one sound to the next reads
// a few bytes at each) and grows while the reading goes on forward (a search across a table
// reads it in large blocks). It never holds more than kMaxWindow bytes.
#include "platform/files.hpp"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace yp {

class ByteScanner {
public:
    static constexpr std::size_t kMinWindow = 512;
    static constexpr std::size_t kMaxWindow = 1 << 20;

    explicit ByteScanner(const File& file);

    std::int64_t size() const { return size_; }
    const std::string& path() const { return file_.path(); }

    // The byte at `pos`.
    std::uint8_t byteAt(std::int64_t pos);
    // The `n` bytes at `pos`.
    std::string bytesAt(std::int64_t pos, std::size_t n);
    // The 32-bit little-endian value at `pos`.
    std::int32_t i32At(std::int64_t pos);
    // The first position at or after `from` where `pattern` lies wholly inside the file.
    // Throws "Read beyond end of file" when there is none (or `from` is negative).
    std::int64_t find(std::string_view pattern, std::int64_t from);

private:
    // Makes the window hold [pos, pos + n) (n bytes at least, fewer only at the file's end).
    void cover(std::int64_t pos, std::size_t n);
    [[noreturn]] void beyondEnd() const;

    const File& file_;
    std::int64_t size_;
    std::vector<unsigned char> buf_;
    std::int64_t start_ = 0; // file position of buf_[0]
    std::size_t filled_ = 0; // valid bytes in buf_
    std::size_t next_ = kMinWindow;
};

} // namespace yp
