#pragma once
// Root (and CI runs as root) reads and writes past any permission bits, so a test that takes a
// file's read or write permission away proves nothing there. While an AsOrdinaryUser lives,
// the calling thread keeps to permission bits as any other user does: the capabilities that
// pass over them are put aside from its effective set, and taken up again by the destructor.
// The program's file operations run on that same thread, so they meet the permission bits;
// a program started meanwhile by runCli keeps to them too (see keepOrdinaryUserAcrossExec).
namespace yp::test {

class AsOrdinaryUser {
public:
    AsOrdinaryUser();
    ~AsOrdinaryUser();
    AsOrdinaryUser(const AsOrdinaryUser&) = delete;
    AsOrdinaryUser& operator=(const AsOrdinaryUser&) = delete;

    // True when this thread now obeys permission bits (false only where the system would
    // not let the capabilities be put aside).
    bool effective() const;

private:
    unsigned long long putAside_ = 0;  // the capabilities to take up again, one bit each
};

// Called in a child process between fork and exec. When the forking thread had put the
// override aside, the program exec'd gets it taken away for good: exec would otherwise hand
// a root program every capability again. Uses only system calls.
void keepOrdinaryUserAcrossExec();

} // namespace yp::test
