#include "runner/saver_runner.h"

#include <cstdlib>
#include <thread>

#include "addon/addon_loader.h"
#include "cli/input_error.h"
#include "emulation/retrace.h"
#include "outputs/frame_sink.h"

SaverRunner::SaverRunner(BScreenSaver& saver, const ScreenLayout& layout)
    : fSaver(saver),
      fScreen(layout.width, layout.height, layout.format, layout.bytes_per_row),
      fView(BRect(0, 0, layout.width - 1, layout.height - 1), "saver", B_FOLLOW_ALL, B_WILL_DRAW)
{
    emulation::attach(&fView, &fScreen);
}

SaverRunner::~SaverRunner()
{
    emulation::attach(&fView, nullptr);
}

void SaverRunner::start(std::optional<unsigned> seed, FrameBufferAccess access)
{
    const status_t status = fSaver.StartSaver(&fView, false);
    if (status != B_OK)
        throw InputError("the saver's StartSaver reports " + status_text(status));
    if (seed)
        std::srand(*seed);
    fDirect = access == FrameBufferAccess::direct;
    if (fDirect)
        connect(B_DIRECT_START);
}

void SaverRunner::draw(int32 frame)
{
    fSaver.Draw(&fView, frame);
}

void SaverRunner::move_frame_buffer()
{
    if (!fDirect)
        return;
    connect(B_DIRECT_STOP);
    fScreen.Relocate();
    connect(B_DIRECT_START);
}

void SaverRunner::stop()
{
    fSaver.StopSaver();
}

void SaverRunner::connect(direct_buffer_state state)
{
    direct_buffer_info info = fScreen.Describe(state);

    // As on the platform, the display's own thread tells the saver; joining
    // it means the saver has taken the change before the next frame.
    std::thread display([this, &info] { fSaver.DirectConnected(&info); });
    display.join();
}

bool run_headless(SaverRunner& runner, const HeadlessPlan& plan, FrameSink& sink,
    const std::function<bool(int32 frames_done)>& progress)
{
    emulation::set_retrace_source({});
    runner.start(plan.seed, plan.access);
    sink.begin(runner.screen(), runner.tick());
    for (int32 f = 0; f < plan.frames; f++) {
        if (plan.move_every > 0 && f > 0 && f % plan.move_every == 0)
            runner.move_frame_buffer();
        runner.draw(f);
        sink.frame(runner.screen(), f);
        if (progress && !progress(f + 1)) {
            runner.stop();
            return false;
        }
    }
    sink.end(runner.screen());
    runner.stop();
    return true;
}
