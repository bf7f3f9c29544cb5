/*
 * Sums squares and products in double and rounds lengths and dot products to float. The compound
 * operators go through the header's plain ones, so /= by zero gives (0, 0).
 */
#include "vect2d.h"

#include <cmath>

float Vect2D::magnitude() const
{
    // The square of a float neither overflows nor vanishes in double, so a tiny vector still has a
    // length for unit to divide by.
    const double s = double(x) * x + double(y) * y;
    return static_cast<float>(std::sqrt(s));
}

Vect2D Vect2D::unit() const
{
    const float m = magnitude();
    if (m == 0)
        return Vect2D(0, 0);
    return Vect2D(x / m, y / m);
}

Vect2D& Vect2D::operator+=(const Vect2D& v) { return *this = *this + v; }
Vect2D& Vect2D::operator-=(const Vect2D& v) { return *this = *this - v; }
Vect2D& Vect2D::operator*=(const float& s) { return *this = *this * s; }
Vect2D& Vect2D::operator/=(const float& s) { return *this = *this / s; }

float dot_product(const Vect2D& a, const Vect2D& b)
{
    return static_cast<float>(double(a.x) * b.x + double(a.y) * b.y);
}

float comp(const Vect2D& a, const Vect2D& b) { return static_cast<float>(double(dot_product(a, b)) * a.magnitude()); }

Vect2D proj(const Vect2D& a, const Vect2D& b)
{
    const Vect2D u = a.unit();
    const double c = double(dot_product(a, b)) * a.magnitude();
    return Vect2D(static_cast<float>(u.x * c), static_cast<float>(u.y * c));
}

float angle(const Vect2D& a, const Vect2D& b)
{
    const double p = double(a.magnitude()) * b.magnitude();
    // Avoids 0 / 0. For (1, 0) and (0, 2), p is 2, q is 0 and the angle is about 1.5708.
    if (p == 0)
        return 0;
    const double q = dot_product(a, b) / p;
    return static_cast<float>(std::acos(q));
}
