// What finding a direct frame's changed tiles costs, against the frame
// itself: the saver draws straight into shared memory, as the hack's window
// image is, and each frame the host finds what changed since the last one.
// The finding's CPU time per frame (with the kernel's share: the faults a
// frame's writes take on protected pages count as finding, not as drawing),
// and, beside it, the same swarm drawn with no finding in the same run.
// The paced scenes pause a tick after every frame, as a running saver does,
// so that the caches go cold between frames.
#include <benchmark/benchmark.h>

#include <sys/ipc.h>
#include <sys/shm.h>

#include <chrono>
#include <stdexcept>
#include <string>
#include <thread>

#include "cpu_clock.h"
#include "display/changed_tiles.h"
#include "scene_run.h"

namespace {

constexpr int32 warm_up_frames = 200;
constexpr int32 measured_frames = 200;
constexpr unsigned seed = 1;
constexpr auto saver_pause = std::chrono::milliseconds(25);

// A frame in a segment of shared memory, gone with the object.
class SharedFrame {
public:
    SharedFrame(int32 width, int32 height)
        : fBytesPerRow(width * 4), fId(shmget(IPC_PRIVATE, size_t(fBytesPerRow) * size_t(height), IPC_CREAT | 0600))
    {
        if (fId < 0)
            throw std::runtime_error("no shared memory");
        fBits = shmat(fId, nullptr, 0);
        shmctl(fId, IPC_RMID, nullptr);
        if (fBits == reinterpret_cast<void*>(-1))
            throw std::runtime_error("cannot attach shared memory");
    }
    ~SharedFrame() { shmdt(fBits); }
    SharedFrame(const SharedFrame&) = delete;
    SharedFrame& operator=(const SharedFrame&) = delete;

    uint8* bits() const { return static_cast<uint8*>(fBits); }
    int32 bytes_per_row() const { return fBytesPerRow; }

private:
    int32 fBytesPerRow;
    int fId;
    void* fBits = nullptr;
};

// A direct scene drawn into shared memory.
struct SharedScene {
    SharedFrame memory;
    SceneRun run;

    explicit SharedScene(const SceneSetup& scene) : memory(scene.width, scene.height), run(scene)
    {
        run.screen.display.SetPixels(emulation::FrameBuffer::Wrap(scene.width, scene.height, scene.format,
            memory.bytes_per_row(), memory.bits()));
        const direct_buffer_info info = run.screen.pixels().Describe(B_DIRECT_START);
        direct_connected(run.direct, &info);
        run.start(seed);
    }

    void frame()
    {
        run.step();
        run.render();
    }
};

struct Scene {
    SceneSetup setup;
    ChangedTiles::Finding finding;
    bool paced;
};

void find_changes(benchmark::State& state, Scene scene)
{
    SharedScene found(scene.setup);
    SharedScene drawn(scene.setup);
    ChangedTiles tiles(scene.finding);
    for (int32 f = 0; f < warm_up_frames; f++) {
        found.frame();
        tiles.collect(found.run.screen.pixels());
        drawn.frame();
    }
    if (scene.finding == ChangedTiles::Finding::written_pages && !tiles.watches_pages()) {
        state.SkipWithError("this kernel does not tell written pages");
        return;
    }
    double finding_seconds = 0;
    double drawing_seconds = 0;
    double found_drawing_seconds = 0; // with the faults of writes to protected pages
    double areas = 0;
    double pixels = 0;
    for (auto _ : state) { // NOLINT(clang-analyzer-deadcode.DeadStores): the library's loop
        for (SharedScene* scene_run : { &drawn, &found }) {
            state.PauseTiming();
            if (scene.paced)
                std::this_thread::sleep_for(saver_pause);
            state.ResumeTiming();
            const double t = thread_cpu_seconds();
            scene_run->frame();
            const double drawn_at = thread_cpu_seconds();
            if (scene_run == &drawn) {
                drawing_seconds += drawn_at - t;
                continue;
            }
            found_drawing_seconds += drawn_at - t;
            const std::vector<clipping_rect>& changed = tiles.collect(found.run.screen.pixels());
            finding_seconds += thread_cpu_seconds() - t;
            state.PauseTiming();
            areas += double(changed.size());
            for (const clipping_rect& r : changed)
                pixels += double(r.right - r.left + 1) * double(r.bottom - r.top + 1);
            state.ResumeTiming();
        }
    }
    const double frames = double(state.iterations());
    const double frame_pixels = double(scene.setup.width) * double(scene.setup.height);
    finding_seconds -= drawing_seconds;
    state.counters["finding_ms"] = finding_seconds * 1e3 / frames;
    state.counters["drawing_ms"] = drawing_seconds * 1e3 / frames;
    state.counters["faults_ms"] = (found_drawing_seconds - drawing_seconds) * 1e3 / frames;
    // The finding's cost over the saver's own.
    state.counters["x_drawing"] = finding_seconds / drawing_seconds;
    state.counters["areas"] = areas / frames;
    state.counters["presented_pct"] = 100 * pixels / frames / frame_pixels;
}

void register_scenes()
{
    struct Named {
        const char* name;
        SceneSetup setup;
    };
    const Named setups[] = {
        { "default_1024x768", SceneSetup { 1024, 768, B_RGB32, 16, 24, -3, false, true } },
        { "default_1920x1080", SceneSetup { 1920, 1080, B_RGB32, 16, 24, -3, false, true } },
        { "heavy_1920x1080", SceneSetup { 1920, 1080, B_RGB32, 512, 128, -3, false, true } },
    };
    const std::pair<ChangedTiles::Finding, const char*> findings[] = {
        { ChangedTiles::Finding::written_pages, "written_pages" },
        { ChangedTiles::Finding::every_row, "every_row" },
    };
    for (const bool paced : { false, true }) {
        for (const Named& s : setups) {
            for (const auto& [finding, finding_name] : findings) {
                const std::string name = std::string(paced ? "changed_tiles_paced/" : "changed_tiles/") + s.name + "/"
                    + finding_name;
                benchmark::RegisterBenchmark(name.c_str(), find_changes, Scene { s.setup, finding, paced })
                    ->Iterations(measured_frames)
                    ->Unit(benchmark::kMillisecond);
            }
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
