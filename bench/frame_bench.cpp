// Time per frame of the whole Draw (step and render pass). A frame is due
// every 25 ms: a time above that drops frames.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>

#include "emulation/display.h"
#include "moteswarm.h"
#include "runner/saver_runner.h"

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
    emulation::Display display(scene.width, scene.height, B_RGB32);
    SaverRunner runner(display);

    BMessage settings;
    settings.AddInt32("num_sparks", scene.num_sparks);
    settings.AddInt32("trail_length", scene.trail_length);
    settings.AddFloat("gravity", scene.gravity);
    settings.AddBool("blending", scene.blending);
    auto saver = std::make_unique<Moteswarm>(&settings, 0);
    runner.start(*saver, 1, scene.direct ? FrameBufferAccess::direct : FrameBufferAccess::view_only);

    int32 f = 0;
    for (; f < warm_up_frames; f++)
        runner.draw(f);
    for (auto _ : state)
        runner.draw(f++);
    runner.stop();
}

} // namespace

BENCHMARK_CAPTURE(frame, default_1024x768_direct, Scene { 1024, 768, 16, 24, -3, false, true })->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(frame, default_1024x768_view, Scene { 1024, 768, 16, 24, -3, false, false })->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(frame, max_1920x1080_direct, Scene { 1920, 1080, 512, 128, -3, false, true })->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(frame, max_1920x1080_view, Scene { 1920, 1080, 512, 128, -3, false, false })->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(frame, max_1920x1080_blend, Scene { 1920, 1080, 512, 128, -3, true, false })->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(frame, max_attract_1920x1080_direct, Scene { 1920, 1080, 512, 128, 5, false, true })->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
