#pragma once
// Whether the tests run in continuous integration. There, a prerequisite that
// scripts/install-deps.sh provides (Xvfb, a mountable tmpfs, python3) must be there: a test
// that cannot start it fails with the reason, so a green run never hides a suite left unrun.
// On a developer's machine the same test is reported skipped with the reason.

namespace yp::test {

// True when the environment variable CI is set to anything but "", "0" or "false" (any case).
bool underCi();

} // namespace yp::test
