/*
 * Counts presented frames and, when at least a second has passed, turns the count and the
 * process's CPU time into two lines of text drawn into a small image. Between renewals the text
 * and the image stay as they are, so most frames cost a count and a look at the clock.
 */
#include "display/fps_overlay.h"

#include <time.h>

#include <cmath>
#include <cstdio>

#include "emulation/painter.h"

namespace {

using namespace std::chrono_literals;

constexpr auto period = 1s;
constexpr float text_size = 13;
constexpr int32 padding = 4;
constexpr int32 image_width = 112;
constexpr int32 line_height = 16;
constexpr rgb_color box { 0, 0, 0, 255 };
constexpr rgb_color ink { 255, 255, 255, 255 };

// The CPU time of the whole process so far, every thread, in microseconds.
int64_t process_cpu()
{
    timespec t {};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return int64_t(t.tv_sec) * 1000000 + t.tv_nsec / 1000;
}

} // namespace

FpsOverlay::FpsOverlay(HostClock& clock)
    : fClock(clock), fSince(clock.now()), fCpuSince(process_cpu()), fText("-- fps\n-- % CPU"),
      fImage(image_width, 2 * line_height + 2 * padding, B_RGB32)
{
    draw();
}

void FpsOverlay::frame_presented()
{
    fFrames++;
    const HostClock::time_point now = fClock.now();
    const HostClock::duration elapsed = now - fSince;
    if (elapsed < period)
        return;
    const int64_t cpu = process_cpu();
    // The clock is read in microseconds, as process_cpu() is: 30 frames in 1200000 make 25.0 fps,
    // and 600000 of CPU time over them 50.0 %. Several busy threads together can pass 100 %.
    const double seconds = double(elapsed.count()) / 1e6;
    char text[64];
    std::snprintf(text, sizeof text, "%.1f fps\n%.1f %% CPU", fFrames / seconds,
        100.0 * double(cpu - fCpuSince) / double(elapsed.count()));
    fText = text;
    fSince = now;
    fCpuSince = cpu;
    fFrames = 0;
    draw();
}

void FpsOverlay::draw()
{
    emulation::Painter painter(fImage);
    painter.FillRect(clipping_rect { 0, 0, fImage.Width() - 1, fImage.Height() - 1 }, B_SOLID_HIGH, box, box,
        B_OP_COPY);
    const size_t newline = fText.find('\n');
    const std::string lines[] = { fText.substr(0, newline), fText.substr(newline + 1) };
    for (int32 i = 0; i < 2; i++) {
        // Baselines at 16 and 32, in an image 40 pixels high.
        const int32 baseline = padding + (i + 1) * line_height - 4;
        painter.DrawString(padding, baseline, lines[i], fonts::Style::plain, text_size, ink);
    }
}
