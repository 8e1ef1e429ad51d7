#pragma once
// Whether the sound services of scripts/services are there. A developer without them gets a
// skipped test; scripts/test sets ORBELO_SERVICES=1, and then their absence fails the run.

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

#define ORBELO_NEED_SERVICE(available, what)                                                       \
    do {                                                                                           \
        if (!(available)) {                                                                        \
            const char* need = std::getenv("ORBELO_SERVICES");                                     \
            if (need && std::strcmp(need, "1") == 0) {                                             \
                FAIL() << what << " is not running (scripts/services start DIR)";                  \
            }                                                                                      \
            GTEST_SKIP() << what << " is not running";                                             \
        }                                                                                          \
    } while (0)
