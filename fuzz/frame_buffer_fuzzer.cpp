// The saver given any frame-buffer description through DirectConnected
// between its Draw calls: any bounds, strides, formats, null or tiny buffers,
// and buffers that move. Each buffer is exactly as large as its description
// says (AddressSanitizer catches a write past it) and is freed as soon as
// the next description is given (a write through a stale address is a use
// after free). Where the rows do not overlap, every byte outside the window
// must be as it was.
#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <vector>

#include <Message.h>
#include <View.h>

#include "emulation/display.h"
#include "moteswarm.h"
#include "pixel_format.h"

namespace {

constexpr uint8 guard = 0xa5;
constexpr int32 max_view_side = 96;
constexpr int32 max_steps = 48;
constexpr int64 max_buffer = 1 << 22;
constexpr uint32 states[] = { B_DIRECT_START, B_DIRECT_STOP, B_DIRECT_MODIFY, B_DIRECT_MODIFY | B_BUFFER_MOVED,
    B_DIRECT_START | B_BUFFER_RESET };
constexpr color_space formats[] = { B_RGB32, B_RGBA32, B_RGB24, B_RGB16, B_RGB15, B_RGBA15, B_CMAP8, B_NO_COLOR_SPACE,
    static_cast<color_space>(0x7fff) };

// A buffer that holds every pixel of its window at its stride, and no more.
struct FrameBuffer {
    std::vector<uint8> memory;
    int64 origin = 0; // where pixel (0, 0) lies in `memory`
    direct_buffer_info info {};
    int32 pixel_size = 0;
    bool checkable = false;
};

std::unique_ptr<FrameBuffer> make_buffer(FuzzedDataProvider& in)
{
    auto fb = std::make_unique<FrameBuffer>();
    direct_buffer_info& info = fb->info;
    info.buffer_state = static_cast<direct_buffer_state>(in.PickValueInArray(states));
    info.pixel_format = in.PickValueInArray(formats);
    fb->pixel_size = std::max<int32>(1, bytes_per_pixel(info.pixel_format));
    info.bits_per_pixel = uint32(fb->pixel_size * 8);
    clipping_rect& w = info.window_bounds;
    w.left = in.ConsumeIntegralInRange<int32>(-8, max_view_side);
    w.top = in.ConsumeIntegralInRange<int32>(-8, max_view_side);
    w.right = in.ConsumeIntegralInRange<int32>(w.left - 2, max_view_side + 8);
    w.bottom = in.ConsumeIntegralInRange<int32>(w.top - 2, max_view_side + 8);
    info.clip_bounds = w;
    info.clip_list_count = 1;
    info.clip_list[0] = w;
    const int32 row = (std::max(w.right, 0) + 1) * fb->pixel_size;
    info.bytes_per_row = in.ConsumeIntegralInRange<int32>(-2 * row, 2 * row + 64);
    info.layout = B_BUFFER_NONINTERLEAVED;
    if (in.ConsumeIntegralInRange<int>(0, 15) == 0)
        return fb; // no memory at all

    // The lowest and highest byte of any pixel in the window.
    const int64 x0 = std::min(w.left, 0), x1 = std::max(w.right, 0);
    const int64 y0 = std::min(w.top, 0), y1 = std::max(w.bottom, 0);
    int64 low = INT64_MAX, high = INT64_MIN;
    for (const int64 y : { y0, y1 }) {
        for (const int64 x : { x0, x1 }) {
            low = std::min(low, y * info.bytes_per_row + x * fb->pixel_size);
            high = std::max(high, y * info.bytes_per_row + x * fb->pixel_size + fb->pixel_size);
        }
    }
    if (high - low > max_buffer)
        return fb;
    fb->memory.assign(size_t(high - low), guard);
    fb->origin = -low;
    info.bits = fb->memory.data() + fb->origin;
    fb->checkable = info.bytes_per_row >= row && w.left >= 0 && w.top >= 0;
    return fb;
}

// Every byte of a pixel outside the window, or between rows, is untouched.
void check_outside(const FrameBuffer& fb)
{
    if (!fb.checkable)
        return;
    const clipping_rect& w = fb.info.window_bounds;
    const int64 stride = fb.info.bytes_per_row;
    for (int64 i = 0; i < int64(fb.memory.size()); i++) {
        const int64 offset = i - fb.origin;
        const int64 y = offset / stride;
        const int64 x = (offset % stride) / fb.pixel_size;
        const bool inside = y >= w.top && y <= w.bottom && x >= w.left && x <= w.right
            && (offset % stride) < (int64(w.right) + 1) * fb.pixel_size;
        if (!inside && fb.memory[size_t(i)] != guard)
            std::abort();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzedDataProvider in(data, size);
    const int32 width = in.ConsumeIntegralInRange<int32>(1, max_view_side);
    const int32 height = in.ConsumeIntegralInRange<int32>(1, max_view_side);
    BMessage settings;
    settings.AddInt32("num_sparks", in.ConsumeIntegralInRange<int32>(2, 64));
    settings.AddInt32("trail_length", in.ConsumeIntegralInRange<int32>(3, 128));
    settings.AddFloat("gravity", in.ConsumeFloatingPointInRange<float>(-10, 5));
    settings.AddBool("blending", in.ConsumeIntegralInRange<int>(0, 7) == 0);

    // No retrace source: the wait returns at once.
    emulation::Display display(width, height, B_RGB32);
    BView view(BRect(0, 0, width - 1, height - 1), "saver", B_FOLLOW_ALL, B_WILL_DRAW);
    emulation::attach(&view, &display);
    {
        Moteswarm saver(&settings, 1);
        saver.StartSaver(&view, false);
        std::srand(in.ConsumeIntegral<unsigned>());
        std::unique_ptr<FrameBuffer> buffer;
        int32 frame = 0;
        for (int32 step = 0; step < max_steps && in.remaining_bytes() > 0; step++) {
            if (in.ConsumeIntegralInRange<int>(0, 3) == 0) {
                std::unique_ptr<FrameBuffer> next = make_buffer(in);
                saver.DirectConnected(in.ConsumeBool() ? &next->info : nullptr);
                buffer = std::move(next); // the old memory is freed here
            } else {
                saver.Draw(&view, frame++);
                if (buffer)
                    check_outside(*buffer);
            }
        }
        saver.StopSaver();
    }
    emulation::attach(&view, nullptr);
    return 0;
}
