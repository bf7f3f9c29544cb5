#pragma once

// A vector of two floats in field units. Inside each operation intermediates
// are held in double precision; only stored components and float results are
// rounded to float.
struct Vect2D {
    float x;
    float y;

    Vect2D() = default;
    constexpr Vect2D(float x, float y) : x(x), y(y) {}

    float magnitude() const;
    // Length 1, or (0, 0) for a zero vector.
    Vect2D unit() const;

    constexpr Vect2D operator-() const { return Vect2D(-x, -y); }
    Vect2D& operator+=(const Vect2D& v);
    Vect2D& operator-=(const Vect2D& v);
    Vect2D& operator*=(const float& s);
    Vect2D& operator/=(const float& s);
};

constexpr Vect2D operator+(const Vect2D& a, const Vect2D& b) { return Vect2D(a.x + b.x, a.y + b.y); }
constexpr Vect2D operator-(const Vect2D& a, const Vect2D& b) { return Vect2D(a.x - b.x, a.y - b.y); }
constexpr Vect2D operator*(const Vect2D& v, const float& s) { return Vect2D(v.x * s, v.y * s); }
// Division by zero of either sign gives (0, 0).
constexpr Vect2D operator/(const Vect2D& v, const float& s) { return s == 0 ? Vect2D(0, 0) : Vect2D(v.x / s, v.y / s); }
// IEEE comparison: +0 equals -0, a non-number equals nothing.
constexpr bool operator==(const Vect2D& a, const Vect2D& b) { return a.x == b.x && a.y == b.y; }
constexpr bool operator!=(const Vect2D& a, const Vect2D& b) { return !(a == b); }

float dot_product(const Vect2D& a, const Vect2D& b);
// The dot product times the magnitude of a.
float comp(const Vect2D& a, const Vect2D& b);
Vect2D proj(const Vect2D& a, const Vect2D& b);
// Radians; 0 when either vector is zero. Not clamped: a cosine that float
// magnitudes push past 1 gives a non-number.
float angle(const Vect2D& a, const Vect2D& b);
