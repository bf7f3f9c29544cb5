#pragma once

#include <memory>
#include <string>

#include "outputs/frame_sink.h"

// Sinks that write a file each. The file is opened when the sink is made, so
// that a path that cannot be written fails before the run; std::runtime_error.

// The last frame as a PNG.
std::unique_ptr<FrameSink> png_file_sink(const std::string& path);
// The screen's bytes after the last frame.
std::unique_ptr<FrameSink> raw_file_sink(const std::string& path);
// Every frame, each shown for one tick, as an animated WebP.
std::unique_ptr<FrameSink> animation_file_sink(const std::string& path);
