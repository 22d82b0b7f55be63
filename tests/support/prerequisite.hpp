#pragma once
// For GoogleTest programs: a prerequisite of the test is missing. Under CI (see ci.hpp) the
// test fails with `why`; elsewhere it is reported skipped with `why`. Returns from the
// calling function either way.
#include "tests/support/ci.hpp"

#include <gtest/gtest.h>

#define YOWLPAD_PREREQUISITE_MISSING(why)                                                        \
    do {                                                                                        \
        if (::yp::test::underCi()) GTEST_FAIL() << (why) << " (CI is set: this may not be skipped)"; \
        GTEST_SKIP() << (why);                                                                  \
    } while (false)
