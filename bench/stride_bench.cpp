// What the length of the rows costs a frame: the same swarm of 512 sparks
// with trails of 128 drawn at each common screen size on rows of exactly the
// screen's width and on rows one cache line longer, in the same run, frame
// for frame alternately. x_natural is the padded rows' CPU time over the
// plain rows'; the two draw the same pixels. host_pads says whether the
// host lays out its own rows padded at that size (display/row_stride.h),
// which it does where x_natural is clearly below 1.
#include <benchmark/benchmark.h>

#include <string>

#include "cpu_clock.h"
#include "display/row_stride.h"
#include "pixel_format.h"
#include "scene_run.h"

namespace {

constexpr int32 warm_up_frames = 200;
constexpr int32 measured_frames = 100;
constexpr unsigned seed = 1;

// A scene on rows of `bytes_per_row`, described anew to the saver.
void lay_out(SceneRun& run, int32 bytes_per_row)
{
    const emulation::FrameBuffer& old = run.screen.pixels();
    run.screen.display.SetPixels(emulation::FrameBuffer(old.Width(), old.Height(), old.Format(), bytes_per_row));
    if (run.direct.direct_ok) {
        const direct_buffer_info info = run.screen.pixels().Describe(B_DIRECT_START);
        direct_connected(run.direct, &info);
    }
}

void rows(benchmark::State& state, SceneSetup scene)
{
    const int32 natural = scene.width * bytes_per_pixel(scene.format);
    const int32 padded = natural + row_cache_line;
    SceneRun plain(scene);
    SceneRun host(scene);
    lay_out(plain, natural);
    lay_out(host, padded);
    for (SceneRun* run : { &plain, &host })
        run->start(seed);
    for (int32 f = 0; f < warm_up_frames; f++) {
        for (SceneRun* run : { &plain, &host }) {
            run->step();
            run->render();
        }
    }
    double plain_seconds = 0;
    double host_seconds = 0;
    for (auto _ : state) { // NOLINT(clang-analyzer-deadcode.DeadStores): the library's loop
        for (SceneRun* run : { &plain, &host }) {
            const double t = thread_cpu_seconds();
            run->step();
            run->render();
            (run == &plain ? plain_seconds : host_seconds) += thread_cpu_seconds() - t;
        }
    }
    const double frames = double(state.iterations());
    state.counters["natural_ms"] = plain_seconds * 1e3 / frames;
    state.counters["padded_ms"] = host_seconds * 1e3 / frames;
    state.counters["x_natural"] = host_seconds / plain_seconds;
    state.counters["natural_stride"] = natural;
    state.counters["host_pads"] = unaliased_stride(scene.width, bytes_per_pixel(scene.format)) != natural;
}

void register_scenes()
{
    struct Size {
        int32 width;
        int32 height;
    };
    constexpr Size sizes[] = { { 1024, 768 }, { 1280, 720 }, { 1920, 1080 }, { 2048, 1152 }, { 2560, 1440 },
        { 3840, 2160 } };
    for (const bool direct : { true, false }) {
        for (const Size& s : sizes) {
            const std::string name = "rows/" + std::to_string(s.width) + "x" + std::to_string(s.height)
                + (direct ? "/direct" : "/view");
            benchmark::RegisterBenchmark(name.c_str(), rows,
                SceneSetup { s.width, s.height, B_RGB32, 512, 128, -3, false, direct })
                ->Iterations(measured_frames)
                ->Unit(benchmark::kMillisecond);
        }
    }
}

} // namespace

int main(int argc, char** argv)
{
    register_scenes();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
