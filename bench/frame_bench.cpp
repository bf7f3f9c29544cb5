// Time per frame of the whole Draw (step and render pass). A frame is due
// every 25 ms: a time above that drops frames.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>

#include "emulation/soft_screen.h"
#include "moteswarm.h"

namespace {

constexpr int32 warm_up_frames = 200;

struct Scene {
    int32 width;
    int32 height;
    int32 num_sparks;
    int32 trail_length;
    float gravity;
    bool blending;
    bool direct;
};

void frame(benchmark::State& state, Scene scene)
{
    emulation::SoftScreen screen(scene.width, scene.height, B_RGB32);
    BView view(BRect(0, 0, scene.width - 1, scene.height - 1), "saver", B_FOLLOW_ALL, B_WILL_DRAW);
    emulation::attach(&view, &screen);

    BMessage settings;
    settings.AddInt32("num_sparks", scene.num_sparks);
    settings.AddInt32("trail_length", scene.trail_length);
    settings.AddFloat("gravity", scene.gravity);
    settings.AddBool("blending", scene.blending);
    auto saver = std::make_unique<Moteswarm>(&settings, 0);
    saver->StartSaver(&view, false);
    std::srand(1);
    if (scene.direct) {
        direct_buffer_info info {};
        info.buffer_state = B_DIRECT_START;
        info.bits = screen.Bits();
        info.bytes_per_row = screen.BytesPerRow();
        info.bits_per_pixel = 32;
        info.pixel_format = B_RGB32;
        info.window_bounds = clipping_rect { 0, 0, scene.width - 1, scene.height - 1 };
        saver->DirectConnected(&info);
    }

    int32 f = 0;
    for (; f < warm_up_frames; f++)
        saver->Draw(&view, f);
    for (auto _ : state)
        saver->Draw(&view, f++);

    emulation::attach(&view, nullptr);
}

} // namespace

BENCHMARK_CAPTURE(frame, default_1024x768_direct, Scene { 1024, 768, 16, 24, -3, false, true })->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(frame, default_1024x768_view, Scene { 1024, 768, 16, 24, -3, false, false })->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(frame, max_1920x1080_direct, Scene { 1920, 1080, 512, 128, -3, false, true })->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(frame, max_1920x1080_view, Scene { 1920, 1080, 512, 128, -3, false, false })->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(frame, max_1920x1080_blend, Scene { 1920, 1080, 512, 128, -3, true, false })->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(frame, max_attract_1920x1080_direct, Scene { 1920, 1080, 512, 128, 5, false, true })->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
