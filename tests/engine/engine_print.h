#pragma once

#include <iomanip>
#include <ostream>

#include "spark.h"
#include "vect2d.h"

// Failing assertions print engine values with every float digit.
inline void PrintTo(const Vect2D& v, std::ostream* os)
{
    *os << std::setprecision(9) << "(" << v.x << ", " << v.y << ")";
}

inline void PrintTo(const Rgb& c, std::ostream* os)
{
    *os << "rgb(" << int(c.red) << ", " << int(c.green) << ", " << int(c.blue) << ")";
}
