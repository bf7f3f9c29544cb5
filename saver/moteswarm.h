#pragma once

#include <ScreenSaver.h>

#include "color_tables.h"
#include "direct_access.h"
#include "settings.h"
#include "spark.h"
#include "step.h"

class ConfigView;

// The saver: a swarm of sparks that push each other about and leave fading
// trails. Holds all of the module's state.
class Moteswarm : public BScreenSaver {
public:
    Moteswarm(BMessage* message, image_id image);
    ~Moteswarm() override;

    status_t StartSaver(BView* view, bool preview) override;
    void Draw(BView* view, int32 frame) override;
    void DirectConnected(direct_buffer_info* info) override;
    void StartConfig(BView* view) override;
    status_t SaveState(BMessage* into) const override;

    void init_spark(int index, float width, float height);

private:
    Settings read_settings() const;
    void reset(BView* view, const FrameGeometry& geometry);

    Spark sparks[max_sparks];
    static_assert(max_num_sparks <= max_sparks, "a record for every spark the settings allow");
    static_assert(max_trail_length <= trail_ring_size, "a ring slot for every point a trail may hold");
    ConfigView* config_view = nullptr;
    int32 num_sparks;
    int32 trail_length;
    float gravity;
    bool blending;
    ResetRecord reset_record;
    DirectAccess direct;
    ColorTables color_tables {};
    // The reading of the settings that the frame under way uses.
    Settings frame_settings {};
};
