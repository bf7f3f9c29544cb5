/*
 * Pins the arithmetic of Vect2D and its free functions to exact float results, mostly through the
 * class's own ==. That comparison calls NaN unequal to itself and -0 equal to 0, so NaN results
 * are checked with isnan and the signs of zeros with signbit. The one tolerance is for an angle
 * that rounding keeps just above zero.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>

#include "engine_print.h"
#include "vect2d.h"

namespace {

constexpr float nan_f = std::numeric_limits<float>::quiet_NaN();
constexpr float inf_f = std::numeric_limits<float>::infinity();

} // namespace

// Squares are held in double, so neither huge nor tiny components are lost.
TEST(Vect2D, MagnitudeAndUnitHoldSquaresInDouble)
{
    EXPECT_EQ(Vect2D(3, 4).magnitude(), 5.0f);
    EXPECT_EQ(Vect2D(-3, -4).magnitude(), 5.0f);
    EXPECT_EQ(Vect2D(3, 4).unit(), Vect2D(0.6f, 0.8f));
    // The square, 1e40, is past float's largest value of about 3.4e38, so a float sum would make
    // the magnitude infinite.
    EXPECT_EQ(Vect2D(1e20f, 0).magnitude(), 1e20f);
    EXPECT_EQ(Vect2D(1e20f, 1e20f).unit(), Vect2D(0.70710677f, 0.70710677f));
    // Here the square, 1e-60, would underflow to zero in float and the magnitude would be lost.
    EXPECT_EQ(Vect2D(1e-30f, 0).magnitude(), 1e-30f);
    EXPECT_EQ(Vect2D(1e-30f, 0).unit(), Vect2D(1, 0));
    EXPECT_EQ(Vect2D(0, -1e-30f).unit(), Vect2D(0, -1));
}

TEST(Vect2D, UnitOfZeroIsZeroAndNonNumbersPassThrough)
{
    EXPECT_EQ(Vect2D(0, 0).unit(), Vect2D(0, 0));
    EXPECT_EQ(Vect2D(-0.0f, 0).unit(), Vect2D(0, 0));
    // One NaN component makes the magnitude NaN, so both components come out NaN, the plain 1
    // included.
    const Vect2D u = Vect2D(nan_f, 1).unit();
    EXPECT_TRUE(std::isnan(u.x)) << u.x;
    EXPECT_TRUE(std::isnan(u.y)) << u.y;
}

TEST(Vect2D, DivisionByZeroOfEitherSignGivesZero)
{
    EXPECT_EQ(Vect2D(5, -7) / 0.0f, Vect2D(0, 0));
    EXPECT_EQ(Vect2D(5, -7) / -0.0f, Vect2D(0, 0));
    // The divisor alone decides: by IEEE rules NaN / 0 is NaN and inf / 0 is inf, yet both
    // components must be zero.
    EXPECT_EQ(Vect2D(nan_f, inf_f) / 0.0f, Vect2D(0, 0));

    Vect2D v(5, -7);
    Vect2D& same = (v /= 0.0f);
    EXPECT_EQ(&same, &v);
    EXPECT_EQ(v, Vect2D(0, 0));

    // Only zero is special: a non-number is divided by.
    const Vect2D q = Vect2D(5, -7) / nan_f;
    EXPECT_TRUE(std::isnan(q.x) && std::isnan(q.y)) << q.x << ", " << q.y;
    EXPECT_EQ(Vect2D(6, -9) / 3.0f, Vect2D(2, -3));
}

TEST(Vect2D, EqualityFollowsIeee)
{
    EXPECT_TRUE(Vect2D(0, 0) == Vect2D(-0.0f, 0));
    EXPECT_FALSE(Vect2D(0, 0) != Vect2D(-0.0f, -0.0f));
    const Vect2D n(nan_f, 0);
    EXPECT_FALSE(n == n);
    EXPECT_TRUE(n != n);
    EXPECT_FALSE(Vect2D(1, 2) == Vect2D(1, 3));
    EXPECT_TRUE(Vect2D(1, 2) != Vect2D(2, 2));
}

TEST(Vect2D, UnaryMinusFlipsEverySign)
{
    // Subtracting from zero would give +0, so the sign bit itself must flip; == cannot see the
    // difference.
    const Vect2D z = -Vect2D(0, 0);
    EXPECT_TRUE(std::signbit(z.x) && std::signbit(z.y));
    EXPECT_EQ(-Vect2D(1, -2), Vect2D(-1, 2));
}

TEST(Vect2D, ArithmeticAndCompoundAssignment)
{
    EXPECT_EQ(Vect2D(1, 2) + Vect2D(3, -5), Vect2D(4, -3));
    EXPECT_EQ(Vect2D(1, 2) - Vect2D(3, -5), Vect2D(-2, 7));
    EXPECT_EQ(Vect2D(1.5f, -2) * 4.0f, Vect2D(6, -8));
    // Two floats combined give the correctly rounded float.
    EXPECT_EQ(Vect2D(0.1f, 0) + Vect2D(0.2f, 0), Vect2D(0.1f + 0.2f, 0));

    // v carries over from step to step: (1, 2), (2, 3), (-2, 2), (-1, 1), (-0.25, 0.25). Each
    // operator must also return v itself, not a copy.
    Vect2D v(1, 2);
    EXPECT_EQ(&(v += Vect2D(1, 1)), &v);
    EXPECT_EQ(v, Vect2D(2, 3));
    EXPECT_EQ(&(v -= Vect2D(4, 1)), &v);
    EXPECT_EQ(v, Vect2D(-2, 2));
    EXPECT_EQ(&(v *= 0.5f), &v);
    EXPECT_EQ(v, Vect2D(-1, 1));
    EXPECT_EQ(&(v /= 4.0f), &v);
    EXPECT_EQ(v, Vect2D(-0.25f, 0.25f));
}

// In float the two products would overflow and leave inf - inf.
TEST(Vect2D, DotProductSumsInDouble)
{
    EXPECT_EQ(dot_product(Vect2D(3, 4), Vect2D(2, -1)), 2.0f);
    EXPECT_EQ(dot_product(Vect2D(1e20f, 1e20f), Vect2D(1e20f, -1e20f)), 0.0f);
}

TEST(Vect2D, CompMultipliesByTheFirstMagnitude)
{
    // The result is the first magnitude times the dot product, 5 * 3 = 15. It doubles with the
    // second vector, and swapping the arguments changes it: 1 * 3 = 3.
    EXPECT_EQ(comp(Vect2D(3, 4), Vect2D(1, 0)), 15.0f);
    EXPECT_EQ(comp(Vect2D(3, 4), Vect2D(2, 0)), 30.0f);
    EXPECT_EQ(comp(Vect2D(1, 0), Vect2D(3, 4)), 3.0f);
    EXPECT_EQ(comp(Vect2D(0, 0), Vect2D(3, 4)), 0.0f);
}

TEST(Vect2D, ProjKeepsItsScaleInDouble)
{
    // The first vector is scaled by the dot product: 3 * (3, 4) = (9, 12).
    EXPECT_EQ(proj(Vect2D(3, 4), Vect2D(1, 0)), Vect2D(9, 12));
    // Rounding the scale to float first would give 2.99999976.
    EXPECT_EQ(proj(Vect2D(1, 1), Vect2D(1, 2)), Vect2D(3, 3));
    EXPECT_EQ(proj(Vect2D(0, 0), Vect2D(1, 2)), Vect2D(0, 0));
}

TEST(Vect2D, AngleInRadians)
{
    struct Case {
        Vect2D a;
        Vect2D b;
        float expected;
    };
    // A zero vector on either side gives angle 0, not the quarter turn that a cosine of 0 would
    // give.
    const Case cases[] = {
        { { 1, 0 }, { 0, 1 }, 1.5707964f },
        { { 1, 0 }, { -1, 0 }, std::numbers::pi_v<float> },
        { { 0, 0 }, { 3, 4 }, 0 },
        { { 3, 4 }, { 0, 0 }, 0 },
        { { 0, 0 }, { 0, 0 }, 0 },
        { { 3, 4 }, { 3, 4 }, 0 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.a) + " " + testing::PrintToString(c.b));
        EXPECT_EQ(angle(c.a, c.b), c.expected);
    }
    // The float magnitude of (1, 2) is slightly above sqrt(5), so the cosine falls about 2.9e-8
    // short of 1 and the angle is about sqrt(2 * 2.9e-8) = 0.000242.
    EXPECT_NEAR(angle(Vect2D(1, 2), Vect2D(1, 2)), 0.000242f, 0.0000005f);
    // The float magnitude of (1, 1) is below sqrt(2): the cosine passes 1.
    EXPECT_TRUE(std::isnan(angle(Vect2D(1, 1), Vect2D(1, 1))));
}
