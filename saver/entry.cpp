/*
 * Gives the screen saver host its C entry point, which makes a new Moteswarm on each call.
 */
#include "moteswarm.h"

#define MOTESWARM_EXPORT __attribute__((visibility("default")))

extern "C" {

MOTESWARM_EXPORT BScreenSaver* instantiate_screen_saver(BMessage* message, image_id image)
{
    return new Moteswarm(message, image);
}

MOTESWARM_EXPORT extern const int32 saverVersionID;
const int32 saverVersionID = 0;
}
