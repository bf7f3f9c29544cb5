#pragma once

// Pixel formats by the kits' names, in messages and in the names of cases.
#include <gtest/gtest.h>

#include <string>

#include <GraphicsDefs.h>

inline const char* format_name(color_space format)
{
    switch (format) {
    case B_RGB32: return "B_RGB32";
    case B_RGBA32: return "B_RGBA32";
    case B_RGB24: return "B_RGB24";
    case B_RGB16: return "B_RGB16";
    case B_RGB15: return "B_RGB15";
    case B_RGBA15: return "B_RGBA15";
    case B_CMAP8: return "B_CMAP8";
    case B_GRAY8: return "B_GRAY8";
    case B_RGB32_BIG: return "B_RGB32_BIG";
    case B_RGB16_BIG: return "B_RGB16_BIG";
    case B_NO_COLOR_SPACE: return "B_NO_COLOR_SPACE";
    }
    return "an unnamed format";
}

// Names a case whose parameter is a format after it.
struct NamedByFormat {
    std::string operator()(const testing::TestParamInfo<color_space>& info) const { return format_name(info.param); }
};
