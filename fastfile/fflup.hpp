#pragma once
// One sound line of the catalogue FFINFO.TXT: the internal path the game uses for a fast
// file, and the file's name relative to the fast-file folder.
#include <string>

namespace yp {

struct FflUp {
    std::string path;      // text before the first ";"
    std::string filename;  // text after the first ";"

    bool operator==(const FflUp&) const = default;
};

} // namespace yp
