// CPU time of one frame (the saver's step and render pass) in the scenes that
// matter, each beside its byte limit: memset over the frame buffer until it
// has written as many bytes as the frame's blocks cover. A frame is due every
// 25 ms; a time above that drops frames. The frame_paced scenes draw at the
// saver's pace, a tick's pause after every frame, as a running saver does.
#include <benchmark/benchmark.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "byte_limit.h"
#include "cpu_clock.h"
#include "pair_loop.h"
#include "scene_run.h"

namespace {

// Enough for every spark to have entered the field and drawn its trail.
constexpr int32 warm_up_frames = 200;
// Every run of a scene times the same frames after the warm-up, however fast
// the build: the swarm's frames differ in cost, and a build that ran more of
// them in its time would be timed on others.
constexpr int32 measured_frames = 100;
constexpr unsigned seed = 1;
// A running saver draws a frame a tick, and between ticks the caches fill
// with other work: the paced scenes pause this long after every frame.
constexpr auto saver_pause = std::chrono::milliseconds(25);

struct NamedFormat {
    color_space format;
    const char* name;
};

constexpr NamedFormat formats[] = { { B_RGB32, "RGB32" }, { B_RGBA32, "RGBA32" }, { B_RGB24, "RGB24" },
    { B_RGB16, "RGB16" }, { B_RGB15, "RGB15" }, { B_RGBA15, "RGBA15" } };

SceneSetup heavy(color_space format, bool blending, bool direct)
{
    return SceneSetup { 1920, 1080, format, 512, 128, -3, blending, direct };
}

void frame(benchmark::State& state, SceneSetup scene)
{
    SceneRun run(scene);
    run.start(seed);
    for (int32 f = 0; f < warm_up_frames; f++) {
        run.step();
        run.render();
    }
    double bytes = 0;
    for (auto _ : state) { // NOLINT(clang-analyzer-deadcode.DeadStores): the library's loop
        run.step();
        state.PauseTiming();
        bytes += run.drawn_bytes();
        state.ResumeTiming();
        run.render();
    }
    const double per_frame = bytes / double(state.iterations());
    const double limit = byte_limit_seconds(run.screen.pixels().Bits(), run.screen.pixels().SizeInBytes(), per_frame);
    state.counters["MB_drawn"] = per_frame * 1e-6;
    state.counters["byte_limit_ms"] = limit * 1e3;
    // CPU time per frame over the byte limit.
    state.counters["x_byte_limit"] = benchmark::Counter(limit,
        benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

// A frame as a running saver pays for it, drawn after a pause of a tick,
// beside the same frames of the same swarm drawn back to back in the same
// run: x_back_to_back is the paced frame's CPU time over the other's.
void paced_frame(benchmark::State& state, SceneSetup scene)
{
    SceneRun back_to_back(scene);
    back_to_back.start(seed);
    SceneRun paced(scene);
    paced.start(seed);
    for (int32 f = 0; f < warm_up_frames; f++) {
        for (SceneRun* run : { &back_to_back, &paced }) {
            run->step();
            run->render();
        }
    }
    double unpaced_seconds = 0;
    for (int32 f = 0; f < measured_frames; f++) {
        const double t = thread_cpu_seconds();
        back_to_back.step();
        back_to_back.render();
        unpaced_seconds += thread_cpu_seconds() - t;
    }
    double paced_seconds = 0;
    for (auto _ : state) { // NOLINT(clang-analyzer-deadcode.DeadStores): the library's loop
        state.PauseTiming();
        std::this_thread::sleep_for(saver_pause);
        state.ResumeTiming();
        const double t = thread_cpu_seconds();
        paced.step();
        paced.render();
        paced_seconds += thread_cpu_seconds() - t;
    }
    const double frames = double(state.iterations());
    state.counters["back_to_back_ms"] = unpaced_seconds * 1e3 / double(measured_frames);
    state.counters["x_back_to_back"] = (paced_seconds / frames) / (unpaced_seconds / double(measured_frames));
}

// Interaction and update of 512 sparks of the heavy scene, against the pair
// loop that the speed work started from, on the same swarm.
void step(benchmark::State& state)
{
    SceneRun run(heavy(B_RGB32, false, true));
    run.start(seed);
    for (int32 f = 0; f < warm_up_frames; f++) {
        run.step();
        run.render();
    }
    const std::vector<Spark> start = run.sparks;
    const AddressMap addresses = address_map(run.direct);
    const FrameGeometry& g = run.geometry;
    const Settings& s = run.settings;
    double baseline = 0;
    for (auto _ : state) { // NOLINT(clang-analyzer-deadcode.DeadStores): the library's loop
        state.PauseTiming();
        std::vector<Spark> reference = start;
        const double t = thread_cpu_seconds();
        pair_loop_interact(reference.data(), s.num_sparks, s.gravity, g.interaction_range_sq);
        for (Spark& spark : reference)
            update_spark(spark, g, addresses);
        baseline += thread_cpu_seconds() - t;
        run.sparks = start;
        state.ResumeTiming();

        interact(run.sparks.data(), s.num_sparks, s.gravity, g.interaction_range_sq);
        for (Spark& spark : run.sparks)
            update_spark(spark, g, addresses);

        state.PauseTiming();
        for (size_t i = 0; i < start.size(); i++) {
            if (run.sparks[i].pos != reference[i].pos || run.sparks[i].vel != reference[i].vel) {
                state.SkipWithError("the step moved a spark differently from the pair loop");
                return;
            }
        }
        state.ResumeTiming();
    }
    state.counters["pair_loop_us"] = baseline * 1e6 / double(state.iterations());
    // Pair-loop time over this step's time.
    state.counters["x_faster"] = benchmark::Counter(baseline / double(state.iterations()),
        benchmark::Counter::kIsIterationInvariantRate);
}

void register_scenes()
{
    const auto add = [](const std::string& name, SceneSetup scene) {
        benchmark::RegisterBenchmark(("frame/" + name).c_str(), frame, scene)
            ->Iterations(measured_frames)
            ->Unit(benchmark::kMillisecond);
    };
    add("default_1024x768/direct/RGB32", SceneSetup { 1024, 768, B_RGB32, 16, 24, -3, false, true });
    add("default_1024x768/view/RGB32", SceneSetup { 1024, 768, B_RGB32, 16, 24, -3, false, false });
    for (const NamedFormat& f : formats)
        add(std::string("heavy_1920x1080/direct/") + f.name, heavy(f.format, false, true));
    for (const NamedFormat& f : formats)
        add(std::string("heavy_1920x1080/view/") + f.name, heavy(f.format, false, false));
    for (const NamedFormat& f : formats)
        add(std::string("heavy_1920x1080/blend/") + f.name, heavy(f.format, true, false));
    add("attract_1920x1080/direct/RGB32", SceneSetup { 1920, 1080, B_RGB32, 512, 128, 5, false, true });
    const auto add_paced = [](const std::string& name, SceneSetup scene) {
        benchmark::RegisterBenchmark(("frame_paced/" + name).c_str(), paced_frame, scene)
            ->Iterations(measured_frames)
            ->Unit(benchmark::kMillisecond);
    };
    add_paced("default_1024x768/direct/RGB32", SceneSetup { 1024, 768, B_RGB32, 16, 24, -3, false, true });
    add_paced("default_1024x768/view/RGB32", SceneSetup { 1024, 768, B_RGB32, 16, 24, -3, false, false });
    add_paced("heavy_1920x1080/direct/RGB32", heavy(B_RGB32, false, true));
    add_paced("heavy_1920x1080/view/RGB32", heavy(B_RGB32, false, false));
    benchmark::RegisterBenchmark("step/512_sparks", step)->Unit(benchmark::kMicrosecond);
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
