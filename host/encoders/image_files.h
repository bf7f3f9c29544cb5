#pragma once

#include <vector>

#include <SupportDefs.h>

#include "emulation/frame_buffer.h"

// A still image of a screen, as the bytes of a PNG: 8-bit RGB, each channel
// widened as the screen reads it back for blending. Throws
// std::runtime_error when the encoder fails.
std::vector<uint8> png_bytes(const emulation::FrameBuffer& screen);
