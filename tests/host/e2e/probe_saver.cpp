// A screen-saver add-on that writes down every call the host makes, with what
// it can see of the call, so that the tests can check the host's order of
// calls. Its settings have a field of every type the settings file knows.
#include <ScreenSaver.h>
#include <View.h>

#include <chrono>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <string>
#include <thread>

// Turns the host's calls on a saver into lines of text appended to the file that PROBE_LOG names,
// while other environment variables make the probe refuse, throw or report an error.
// DirectConnected hands the frame buffer to Draw, which marks its first byte; the next direct
// start looks for that mark to tell whether the pixels outlived the reconnection. Settings come in
// through the constructor's message and go out through SaveState.
#define PROBE_EXPORT __attribute__((visibility("default")))

namespace {

constexpr int32 default_count = 5;
constexpr int32 max_count = 10;
// Long enough that a DirectConnected the host did not wait for would log
// after the next frame.
constexpr auto direct_delay = std::chrono::milliseconds(20);
// Not zero, so a buffer that was cleared reads as "lost".
constexpr uint8 marker = 0x5a;

// Opens and closes the file for each line, so a test can read the line while the saver still runs.
void log(const std::string& line)
{
    const char* path = std::getenv("PROBE_LOG");
    // The program's trial of the add-on in a process of its own is not a run.
    if (path == nullptr || std::getenv("MOTESWARM_ADDON_TRIAL") != nullptr)
        return;
    std::FILE* f = std::fopen(path, "a");
    std::fprintf(f, "%s\n", line.c_str());
    std::fclose(f);
}

std::string rect(const clipping_rect& r)
{
    return std::to_string(r.left) + "," + std::to_string(r.top) + "," + std::to_string(r.right) + ","
        + std::to_string(r.bottom);
}

// A panel that says when it goes.
class ProbePanel : public BView {
public:
    explicit ProbePanel(BRect frame) : BView(frame, "probe panel", B_FOLLOW_ALL, 0) {}
    ~ProbePanel() override { log("panel deleted"); }
};

class Probe : public BScreenSaver {
public:
    Probe(BMessage* message, image_id image) : BScreenSaver(message, image)
    {
        log("instantiate image " + std::string(image > 0 ? "valid" : "invalid"));
        // fCount has no initializer, so a failed find must end here too; the || then skips the
        // range tests. A count of 10 is kept, 11 becomes 5.
        if (message->FindInt32("count", &fCount) != B_OK || fCount < 1 || fCount > max_count)
            fCount = default_count;
        message->FindInt64("big", &fBig);
        message->FindFloat("ratio", &fRatio);
        message->FindDouble("precise", &fPrecise);
        message->FindBool("on", &fOn);
        const char* title;
        if (message->FindString("title", &title) == B_OK)
            fTitle = title;
    }
    ~Probe() override { log("delete"); }

    // Writes no line, unlike StartSaver, which logs before it returns its error.
    status_t InitCheck() override { return std::getenv("PROBE_INIT_ERROR") != nullptr ? B_NO_INIT : B_OK; }

    status_t StartSaver(BView* view, bool preview) override
    {
        // As a saver seeds itself; the host's seed must come after this.
        std::srand(1);
        const BRect b = view->Bounds();
        log("start preview " + std::to_string(preview) + " bounds "
            + rect({ int32(b.left), int32(b.top), int32(b.right), int32(b.bottom) }) + " attached "
            + std::to_string(view->IsAttached()));
        return std::getenv("PROBE_START_ERROR") != nullptr ? B_ERROR : B_OK;
    }

    void StopSaver() override { log("stop"); }

    void StartConfig(BView* view) override
    {
        log("start config attached " + std::to_string(view->IsAttached()));
        // No pointer is kept: the panel now belongs to the view's tree, and its destructor logs
        // when it goes.
        view->AddChild(new ProbePanel(view->Bounds()));
    }

    void StopConfig() override { log("stop config"); }

    void Draw(BView*, int32 frame) override
    {
        std::string line = "draw " + std::to_string(frame);
        // Tests cut a line at " on " to get the bare call, so "draw 0 on the drawing thread rand
        // 7" is compared as "draw 0".
        line += std::this_thread::get_id() == fDrawingThread ? " on the drawing thread" : " on another thread";
        // The first number after seeding shows which seed is in force.
        if (frame == 0)
            line += " rand " + std::to_string(std::rand());
        log(line);
        if (fBits != nullptr)
            fBits[0] = marker;
    }

    void DirectConnected(direct_buffer_info* info) override
    {
        std::this_thread::sleep_for(direct_delay);
        const bool stop = (info->buffer_state & B_DIRECT_MODE_MASK) == B_DIRECT_STOP;
        std::string line = stop ? "direct stop" : "direct start";
        line += std::this_thread::get_id() == fDrawingThread ? " on the drawing thread" : " on another thread";
        uint8* bits = static_cast<uint8*>(info->bits);
        // The old address is only compared, never read, as that buffer may be gone. A new address
        // whose first byte is still 0x5a gives " moved kept".
        if (!stop && fLastBits != nullptr)
            line += std::string(bits != fLastBits ? " moved" : " not moved") + (bits[0] == marker ? " kept" : " lost");
        char format[16];
        std::snprintf(format, sizeof format, "0x%" PRIx32, static_cast<uint32>(info->pixel_format));
        line += " bpr " + std::to_string(info->bytes_per_row) + " bpp " + std::to_string(info->bits_per_pixel)
            + " format " + format + " window " + rect(info->window_bounds) + " clip " + rect(info->clip_bounds)
            + " list " + std::to_string(info->clip_list_count) + " " + rect(info->clip_list[0]) + " layout "
            + std::to_string(info->layout) + " orientation " + std::to_string(info->orientation);
        log(line);
        fLastBits = bits;
        // Null after a stop, so a later Draw touches no pixels; fLastBits stays for the next start
        // to compare.
        fBits = stop ? nullptr : bits;
    }

    // Uses the constructor's field names and saves the values in use: a count of 11 comes back as
    // 5, which shows that it was refused.
    status_t SaveState(BMessage* into) const override
    {
        into->AddInt32("count", fCount);
        into->AddInt64("big", fBig);
        into->AddFloat("ratio", fRatio);
        into->AddDouble("precise", fPrecise);
        into->AddBool("on", fOn);
        into->AddString("title", fTitle.c_str());
        return B_OK;
    }

private:
    // The thread that constructs the saver counts as the drawing thread.
    std::thread::id fDrawingThread = std::this_thread::get_id();
    int32 fCount;
    int64 fBig = 0;
    float fRatio = 0.5f;
    double fPrecise = 0.25;
    bool fOn = false;
    std::string fTitle = "probe";
    uint8* fBits = nullptr;
    uint8* fLastBits = nullptr;
};

} // namespace

// C linkage keeps the name unmangled for lookup by name. Both early exits come before the
// constructor, so they log nothing.
extern "C" PROBE_EXPORT BScreenSaver* instantiate_screen_saver(BMessage* message, image_id image)
{
    if (std::getenv("PROBE_REFUSE") != nullptr)
        return nullptr;
    if (std::getenv("PROBE_THROW") != nullptr)
        throw std::runtime_error("the probe was told to throw");
    return new Probe(message, image);
}
