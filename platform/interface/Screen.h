#pragma once

#include <GraphicsDefs.h>
#include <Rect.h>

struct screen_id {
    int32 id;
};

inline constexpr screen_id B_MAIN_SCREEN_ID = { 0 };

class BScreen {
public:
    explicit BScreen(screen_id id = B_MAIN_SCREEN_ID);
    ~BScreen() = default;

    BScreen(const BScreen&) = delete;
    BScreen& operator=(const BScreen&) = delete;

    bool IsValid() const { return fID.id == B_MAIN_SCREEN_ID.id; }
    screen_id ID() const { return fID; }

    // Returns after the next vertical retrace of the display the host shows;
    // at once when the host has no display.
    status_t WaitForRetrace();

private:
    screen_id fID;
};
