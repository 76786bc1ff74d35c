/*
 * Compiles against LDialog.h and runs one test that always passes.
 */
#include "toolkit/LDialog.h"

#include <gtest/gtest.h>

TEST(Smoke, Builds) { SUCCEED(); }
