#pragma once

#include <functional>
#include <ostream>
#include <vector>

#include <gtest/gtest.h>

#include <DirectWindow.h>
#include <View.h>

#include "emulation/display.h"
#include "emulation/pixel_codec.h"
#include "format_names.h"
#include "render_pass.h"

constexpr rgb_color opaque(uint8 red, uint8 green, uint8 blue) { return rgb_color { red, green, blue, 255 }; }

inline constexpr rgb_color black = opaque(0, 0, 0);
// What a screen holds before a pass, so that black blocks show.
inline constexpr rgb_color backdrop = opaque(60, 60, 60);
// Where a hand-built trail keeps the slots it does not use: outside every view.
inline constexpr int32 offscreen = -50;

// The formats direct drawing writes.
inline constexpr color_space direct_formats[] = { B_RGB32, B_RGBA32, B_RGB24, B_RGB16, B_RGB15, B_RGBA15 };

void PrintTo(const rgb_color& color, std::ostream* out);
void PrintTo(const Rgb& color, std::ostream* out);

// The description a host gives of `target` when the window covers all of it.
direct_buffer_info describe(const emulation::FrameBuffer& target, uint32 state = B_DIRECT_START);

// The colour every pixel of a screen should have.
class PixelMap {
public:
    PixelMap(int32 width, int32 height, rgb_color fill);

    // Edges included, clipped to the map.
    void fill(int32 left, int32 top, int32 right, int32 bottom, rgb_color color);
    // A point's block as the view draws it: (block_w + 1) x (block_h + 1) pixels.
    void view_block(int32 x, int32 y, const FrameGeometry& g, rgb_color color)
    {
        fill(x, y, x + g.block_w, y + g.block_h, color);
    }
    // As a direct frame writes it: block_w x block_h pixels.
    void direct_block(int32 x, int32 y, const FrameGeometry& g, rgb_color color)
    {
        fill(x, y, x + g.block_w - 1, y + g.block_h - 1, color);
    }

    int32 width() const { return fWidth; }
    int32 height() const { return fHeight; }
    rgb_color at(int32 x, int32 y) const { return fPixels[static_cast<size_t>(y) * size_t(fWidth) + size_t(x)]; }

private:
    int32 fWidth;
    int32 fHeight;
    std::vector<rgb_color> fPixels;
};

// Every pixel, read back through the screen; names the first few that differ.
::testing::AssertionResult screen_matches(const emulation::FrameBuffer& screen, const PixelMap& expected);
// Every byte, padding included: nothing was written.
::testing::AssertionResult all_zero(const emulation::FrameBuffer& screen);

// A living spark whose slots all lie off screen; tests place the points they need.
Spark hand_spark(Rgb color_step, int32 head, int32 trail_count, int32 life = 1000);
void place(Spark& spark, int32 slot, int32 x, int32 y);

// A tiny screen with a view over it and a swarm built by hand. The geometry is
// set by hand, one field unit to a pixel, so that blocks have a size on
// screens far smaller than those whose bounds would give them one.
struct RenderStage {
    RenderStage(int32 width, int32 height, int32 block_w, int32 block_h, color_space format = B_RGB32);
    ~RenderStage();
    RenderStage(const RenderStage&) = delete;
    RenderStage& operator=(const RenderStage&) = delete;

    // Fills the view in copy mode, leaving its drawing mode as it was.
    void paint(rgb_color color = backdrop);
    // Hands `target` to the renderer as the frame buffer.
    void connect(const emulation::FrameBuffer& target, uint32 state = B_DIRECT_START);
    void connect(uint32 state = B_DIRECT_START) { connect(screen, state); }
    // One render pass over every spark in `sparks`.
    void pass();
    PixelMap expect(rgb_color fill = backdrop) const { return PixelMap(screen.Width(), screen.Height(), fill); }

    emulation::Display display;
    emulation::FrameBuffer& screen; // the display's pixels
    BView view;
    FrameGeometry geometry;
    Settings settings { 0, 24, 0, false };
    DirectAccess direct;
    ColorTables tables;
    std::vector<Spark> sparks;
    std::vector<int32> respawned;          // in the order of the calls
    std::function<void(int32)> on_respawn; // runs after the index is noted
};
