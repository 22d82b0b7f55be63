#pragma once
// Running the fuzz targets (each reader of outside bytes has one):
//   CC=clang CXX=clang++ cmake -S . -B build-fuzz -G Ninja -DYOWLPAD_FUZZ=ON -DYOWLPAD_BENCH=OFF
//   cmake --build build-fuzz --target fuzz_rffl fuzz_commonffl fuzz_wavinfo fuzz_catalogue
//   mkdir -p corpus-work/rffl && cp tests/fuzz/corpus/rffl/* corpus-work/rffl/
//   build-fuzz/tests/fuzz_rffl -max_total_time=300 -max_len=6000 corpus-work/rffl
// tests/fuzz/corpus/<target>/ holds the seeds and every input that once failed.
//
// The fuzz input as a file the readers can open by path, kept in memory (memfd) so a run
// spends its time in the reader rather than on the disk.
#include <cstddef>
#include <cstdint>
#include <string>
#include <sys/mman.h>
#include <unistd.h>

namespace yp::fuzz {

class MemoryFile {
public:
    MemoryFile(const std::uint8_t* data, std::size_t size) {
        fd_ = ::memfd_create("fuzz-input", 0);
        if (fd_ < 0) __builtin_trap();
        std::size_t done = 0;
        while (done < size) {
            const ssize_t n = ::write(fd_, data + done, size - done);
            if (n <= 0) __builtin_trap();
            done += std::size_t(n);
        }
        path_ = "/proc/self/fd/" + std::to_string(fd_);
    }
    ~MemoryFile() { ::close(fd_); }
    MemoryFile(const MemoryFile&) = delete;
    MemoryFile& operator=(const MemoryFile&) = delete;
    const std::string& path() const { return path_; }

private:
    int fd_ = -1;
    std::string path_;
};

} // namespace yp::fuzz
