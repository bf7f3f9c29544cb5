#pragma once

#include "step.h"

// A spark placed by hand, with a life and an empty ring.
inline Spark placed(float x, float y, Vect2D vel = Vect2D(0, 0), int32 life = 1000)
{
    Spark s;
    s.pos = Vect2D(x, y);
    s.vel = vel;
    s.life = life;
    return s;
}

// Geometry of a screen of width x height pixels (bounds one less).
inline FrameGeometry screen_geometry(int32 width, int32 height, float gravity = -3)
{
    return frame_geometry(float(width - 1), float(height - 1), gravity);
}
