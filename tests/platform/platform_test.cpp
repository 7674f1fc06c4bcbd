#include "platform/platform.h"
#include <gtest/gtest.h>
TEST(Placeholder, Builds) { EXPECT_EQ(korvala::platform::oemToAnsi("abc"), "abc"); }
