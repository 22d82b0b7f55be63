#pragma once
// The fast-file listing done the slow, obvious way: every comparison is its own positioned
// read of 5 ("sound"), 1 (name end) or 4 ("RIFF") bytes at the current place, advancing one
// byte on a mismatch. Tests and fuzz targets hold the real reader's results against it;
// the benchmarks use it as the baseline.
#include "fastfile/rffl.hpp"

#include <string>

namespace yp::test {

rffl::FastFileListing naiveReadFastFile(const std::string& path);

} // namespace yp::test
