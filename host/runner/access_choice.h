#pragma once

#include <optional>
#include <string>

#include <SupportDefs.h>

#include "runner/saver_runner.h"

class BScreenSaver;

// What a frame of the swarm draws, as far as the way it draws goes.
struct SwarmLoad {
    int32 num_sparks;
    int32 trail_length;
    bool blending;

    // What `saver` keeps, through its SaveState; none for a saver that keeps
    // neither the sparks nor the trails (another add-on), whose cost is not
    // known. The module's defaults for what it does not say.
    static std::optional<SwarmLoad> of(const BScreenSaver& saver);
};

// The share of a w x h screen that the swarm's blocks cover in a frame,
// counted with overlaps: one block a trail point, of the size the module
// gives a screen of that size.
double block_cover(const SwarmLoad& load, int32 width, int32 height);

// Which way costs less for a swarm on a w x h screen, window and display
// server together. Drawn directly, the saver's blocks are cheap to write but
// the host must find what changed by reading the pages written; through the
// view the painters report the tiles they filled and nothing is read back,
// but each block is a call into the kits. See the definition for the rule
// and what it was measured on.
FrameBufferAccess cheaper_access(const SwarmLoad& load, int32 width, int32 height);

// Through the view, whether what changed in a frame costs less copied from
// a screen of the host's into the window's image packed, area after area,
// than put from the window's image where the saver drew on it: while the
// blocks are few, the display server then reads a few long runs instead of
// a short row on each page. See the definition for what it was measured on.
bool packs_changes(const SwarmLoad& load, int32 width, int32 height);

// How a live run's saver draws: forced, or the cheaper way for the size of
// the window it gets, chosen once the window has its size.
class AccessChoice {
public:
    AccessChoice(FrameBufferAccess forced, std::optional<SwarmLoad> load = std::nullopt) : fForced(forced), fLoad(load)
    {
    }
    static AccessChoice cheaper(const SwarmLoad& load) { return AccessChoice(load); }
    // A saver of unknown cost draws directly, as it asked to.
    static AccessChoice cheaper(const std::optional<SwarmLoad>& load)
    {
        return load ? cheaper(*load) : AccessChoice(FrameBufferAccess::direct);
    }

    FrameBufferAccess at(int32 width, int32 height) const
    {
        return fForced ? *fForced : cheaper_access(*fLoad, width, height);
    }
    // Packed where the cost is not known.
    bool packs(int32 width, int32 height) const { return !fLoad || packs_changes(*fLoad, width, height); }

private:
    explicit AccessChoice(const SwarmLoad& load) : fLoad(load) {}

    std::optional<FrameBufferAccess> fForced;
    std::optional<SwarmLoad> fLoad;
};

// The rule in words, for the live commands' --help.
std::string access_rule_text();
