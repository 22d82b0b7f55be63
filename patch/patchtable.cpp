/*
 * Keeps a patch's members as paired lines and slots. append fills the slot at the current count
 * before adding the line, and remove shifts the later slots down along with their lines, so slot k
 * always stays member k's target.
 */
#include "patch/patchtable.hpp"

#include "platform/files.hpp"

#include <algorithm>

namespace yp {

PatchTable::PatchTable() : slots_(kSlots) {}

std::string patchFullMessage() {
    return "The patch is full: it can hold at most " + std::to_string(PatchTable::kSlots) +
           " WAV files. Remove one before adding another.";
}

void PatchTable::append(const std::string& sourcePath, PatchR rec) {
    if (full()) throw Refused(patchFullMessage());
    slots_[lines_.size()] = std::move(rec);
    lines_.push_back(sourcePath);
}

void PatchTable::remove(std::size_t k) {
    const std::size_t n = lines_.size();
    if (k >= n) throw std::out_of_range("no patch member at this line");
    std::move(slots_.begin() + std::ptrdiff_t(k) + 1, slots_.begin() + std::ptrdiff_t(n),
              slots_.begin() + std::ptrdiff_t(k));
    // The freed last slot is cleared, so every unused slot stays default.
    slots_[n - 1] = PatchR{};
    lines_.erase(lines_.begin() + std::ptrdiff_t(k));
}

std::string sourceName(const std::string& sourcePath) { return files::fileName(sourcePath); }

} // namespace yp
