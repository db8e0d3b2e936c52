// One case that leaves a variable set: the kept-environment listener linked
// into every test program must fail it and name the variable. Run by the test
// KeptEnvironment.FailsACaseThatLeavesItChanged, never on its own.
#include <gtest/gtest.h>

#include <cstdlib>

TEST(KeptEnvironmentProbe, LeavesAVariableSet) { setenv("VELKA_KEPT_ENVIRONMENT_PROBE", "left", 1); }
