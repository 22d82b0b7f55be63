#pragma once
// What a folder holds, to prove that an operation left it exactly as it was.
#include <map>
#include <string>
#include <vector>

namespace yp::test {

// Every file below `root` by relative path, with its bytes; with `withFolders`, every folder
// too (as "name/" with no bytes), so that a folder made and left behind shows as well. What is
// neither (a named pipe, a device, a link to one) is there as "[not a file]", a link with its
// target ("[not a file -> /dev/zero]"), and is never read.
std::map<std::string, std::string> snapshotTree(const std::string& root, bool withFolders = false);

// The committed damaged and hostile inputs of one kind (a folder of tests/hostile), sorted.
std::vector<std::string> hostileInputs(const std::string& folder);

} // namespace yp::test
