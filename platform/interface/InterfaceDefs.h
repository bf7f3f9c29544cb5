#pragma once

#include <GraphicsDefs.h>

enum alignment {
    B_ALIGN_LEFT,
    B_ALIGN_RIGHT,
    B_ALIGN_CENTER,
};

enum color_which {
    B_PANEL_BACKGROUND_COLOR = 1,
    B_MENU_BACKGROUND_COLOR = 2,
    B_PANEL_TEXT_COLOR = 10,
    B_CONTROL_BACKGROUND_COLOR = 11,
    B_CONTROL_TEXT_COLOR = 14,
    B_CONTROL_HIGHLIGHT_COLOR = 16,
};

rgb_color ui_color(color_which which);

inline constexpr const char* B_EMPTY_STRING = "";
