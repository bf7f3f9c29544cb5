#include <gtest/gtest.h>

#include "vect2d.h"

TEST(Vect2D, MagnitudeOfThreeFour) { EXPECT_EQ(Vect2D(3, 4).magnitude(), 5.0f); }
