#pragma once

#include <cstdio>
#include <string>

#include "emulation/frame_buffer.h"

// Still images of a screen, written to an open file. Both throw
// std::runtime_error naming `path` when the write fails.

// 8-bit RGB, each channel widened as the screen reads it back for blending.
void write_png(std::FILE* file, const std::string& path, const emulation::FrameBuffer& screen);

// The screen's memory as it is: height rows of bytes_per_row bytes.
void write_raw(std::FILE* file, const std::string& path, const emulation::FrameBuffer& screen);
