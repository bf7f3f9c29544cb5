#pragma once

#include <SupportDefs.h>

#include "spark.h"
#include "step.h"

// The settings' defaults and ranges, for the saver, its panel and every
// reader of them.

inline constexpr int32 default_num_sparks = 16;
inline constexpr int32 min_num_sparks = 2;
inline constexpr int32 max_num_sparks = max_sparks;

inline constexpr int32 default_trail_length = 24;
inline constexpr int32 min_trail_length = 3;
// A trail never holds more points than its ring.
inline constexpr int32 max_trail_length = trail_ring_size;

inline constexpr float default_gravity = -3;
inline constexpr double min_gravity = -10.01;
inline constexpr double max_gravity = 5.01;
// The float nearest to min_gravity that is not below it: the float of -10.01
// itself lies below, and would be refused when the settings are loaded.
inline constexpr float lowest_gravity = -10.0099992752075195312f;
static_assert(double(lowest_gravity) >= min_gravity);

inline constexpr bool default_blending = false;
