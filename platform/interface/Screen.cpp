/*
 * Waits for the main display's retrace, whatever the screen's ID.
 */
#include "Screen.h"

#include "../emulation/display.h"

BScreen::BScreen(screen_id id) : fID(id) {}

status_t BScreen::WaitForRetrace()
{
    emulation::wait_for_main_retrace();
    return B_OK;
}
