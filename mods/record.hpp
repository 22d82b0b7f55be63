#pragma once
// A change written to one fast file by the import or the apply, kept as a restore point beside
// those of the mods: the sounds' bytes before and after go into the content store, each sound's
// original is recorded if none is yet, and `yowlpad-cli history` lists it and can go back past
// it. Only for a user who has a mods database: an import alone makes none.
//
// The caller holds the fast-file folder's lock from begin() to finish(), so the bytes before are
// the ones the write replaces. A failure to record never undoes or fails the write: it is told
// through `warn` and the write stands without its restore point.
#include "mods/library.hpp"

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace yp::mods {

class Recording {
public:
    using Warn = std::function<void(const std::string& message)>;

    // Keeps the sounds at `indices` of the fast file as they are now. Nothing when the user has
    // no mods database or they cannot be kept (said through `warn`).
    static std::unique_ptr<Recording> begin(const std::string& fastFilePath, const std::vector<std::size_t>& indices,
                                            const Warn& warn);
    // After the write: keeps the sounds as they are now and records the restore point, named
    // `what` ("import roar.wav into SND12.FFL"), for those that changed.
    void finish(const std::string& what);

    ~Recording();

private:
    Recording() = default;
    struct Sound;

    std::unique_ptr<Library> library_;
    std::string path_;
    std::vector<Sound> sounds_;
    Warn warn_;
};

} // namespace yp::mods
