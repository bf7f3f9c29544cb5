/*
 * Places a spark at rest beyond an edge of the field and fills its whole trail ring with that one
 * point, so a trail read before the spark has moved far still finds valid points.
 */
#include "spark.h"

#include <algorithm>
#include <cstdlib>
#include <iterator>

namespace {

constexpr float outside_low = -100;
constexpr float outside_high = 1100;

int32 to_screen(float field, float extent) { return static_cast<int32>(double(field) / 1000.0 * double(extent)); }

} // namespace

void spawn_spark(Spark& spark, int32 trail_length, float width, float height)
{
    // The order of the rand() calls is part of the swarm's identity.
    const float a = static_cast<float>(std::rand() % 1000);
    // Both a and b are drawn though an edge uses just one, so the number of values taken does not
    // depend on the edge.
    const float b = static_cast<float>(std::rand() % 1000);
    switch (std::rand() % 4) {
    case 0: spark.pos = Vect2D(outside_low, b); break;
    case 1: spark.pos = Vect2D(outside_high, b); break;
    case 2: spark.pos = Vect2D(a, outside_low); break;
    default: spark.pos = Vect2D(a, outside_high); break;
    }
    spark.vel = Vect2D(0, 0);
    spark.head = 0;
    spark.trail_count = trail_length;
    spark.life = std::rand() % 1500 + 500;
    // Rounding down keeps trail_length steps within a byte: at 16 the largest step is 15, and 16 x
    // 15 = 240. trail_length must not be 0.
    spark.color_step.red = static_cast<uint8>((std::rand() % 256) / trail_length);
    spark.color_step.green = static_cast<uint8>((std::rand() % 256) / trail_length);
    spark.color_step.blue = static_cast<uint8>((std::rand() % 256) / trail_length);

    std::fill(std::begin(spark.trail_x), std::end(spark.trail_x), to_screen(spark.pos.x, width));
    std::fill(std::begin(spark.trail_y), std::end(spark.trail_y), to_screen(spark.pos.y, height));
    std::fill(std::begin(spark.trail_addr), std::end(spark.trail_addr), nullptr);
    spark.addr_valid = 0;
}
