#pragma once
// The request the main window hands the import once it has opened a fast file and the user has
// selected one of its lines: the sound as the program's readers list it (COMMON.FFL by its
// name), the name the window shows for the file, and the folder the backup goes to.
#include "sound/importer.hpp"

#include <cstddef>
#include <string>

namespace yp::test {

importer::ImportRequest importRequestFor(const std::string& path, const std::string& fastFileDir, std::size_t index);

} // namespace yp::test
