/*
 * Turns the two file-permission override capabilities off in the thread's effective set and back
 * on, using raw capget and capset on the version-3 structures. The constructor records in
 * putAside_ which of them it turned off, and the destructor turns exactly those back on.
 * keepOrdinaryUserAcrossExec, run in a forked child, drops from the bounding set those that are
 * permitted but not effective.
 */
#include "tests/support/ordinaryuser.hpp"

#include <linux/capability.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace yp::test {

namespace {

// Read and search past any mode bits; write past any mode bits.
constexpr unsigned kOverrides[] = {CAP_DAC_OVERRIDE, CAP_DAC_READ_SEARCH};

struct Caps {
    // Version 3 uses two 32-bit words per set, and pid 0 means the calling thread.
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct data[_LINUX_CAPABILITY_U32S_3]{};

    bool get() { return ::syscall(SYS_capget, &header, data) == 0; }
    bool set() { return ::syscall(SYS_capset, &header, data) == 0; }
    // A capability number splits into a word and a bit: 33 lands in word 1 as bit 1u << 1.
    static unsigned word(unsigned cap) { return cap / 32; }
    static unsigned bit(unsigned cap) { return 1u << (cap % 32); }
    bool effective(unsigned cap) const { return data[word(cap)].effective & bit(cap); }
    bool permitted(unsigned cap) const { return data[word(cap)].permitted & bit(cap); }
    void setEffective(unsigned cap, bool on) {
        if (on)
            data[word(cap)].effective |= bit(cap);
        else
            data[word(cap)].effective &= ~bit(cap);
    }
};

bool anyOverrideEffective() {
    Caps c;
    if (!c.get()) return true;  // cannot tell: assume the worst
    for (unsigned cap : kOverrides)
        if (c.effective(cap)) return true;
    return false;
}

} // namespace

AsOrdinaryUser::AsOrdinaryUser() {
    Caps c;
    if (!c.get()) return;
    for (unsigned cap : kOverrides) {
        if (!c.effective(cap)) continue;
        putAside_ |= 1ull << cap;
        c.setEffective(cap, false);
    }
    // If capset refuses, nothing counts as put aside and the destructor has nothing to restore.
    if (putAside_ && !c.set()) putAside_ = 0;
}

AsOrdinaryUser::~AsOrdinaryUser() {
    Caps c;
    if (!putAside_ || !c.get()) return;
    for (unsigned cap : kOverrides)
        if (putAside_ & (1ull << cap)) c.setEffective(cap, true);
    c.set();
}

bool AsOrdinaryUser::effective() const { return !anyOverrideEffective(); }

void keepOrdinaryUserAcrossExec() {
    Caps c;
    if (!c.get()) return;
    for (unsigned cap : kOverrides)
        if (c.permitted(cap) && !c.effective(cap)) ::prctl(PR_CAPBSET_DROP, cap, 0, 0, 0);
}

} // namespace yp::test
