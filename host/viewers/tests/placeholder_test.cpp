#include <gtest/gtest.h>
// Keeps the test binary linkable until the first real case lands here.
TEST(HostViewersBuild, Links) { SUCCEED(); }
