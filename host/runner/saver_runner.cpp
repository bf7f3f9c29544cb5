/*
 * Makes the host's calls to one saver, in one of two modes fixed by the constructor: a non-null
 * fPanelHost means a settings preview on borrowed views. fConnected pairs each B_DIRECT_START with
 * one B_DIRECT_STOP, so pixels_leaving() belongs before a change of the display's pixels and
 * pixels_arrived() after it. start() must come before draw(), stop() and tick(), which all use
 * fSaver.
 */
#include "runner/saver_runner.h"

#include <cstdlib>
#include <thread>

#include "addon/status_text.h"
#include "cli/input_error.h"

namespace {

// A BRect includes its right and bottom edges, so 640 by 480 pixels give (0, 0, 639, 479).
BRect covering(const emulation::FrameBuffer& pixels) { return BRect(0, 0, pixels.Width() - 1, pixels.Height() - 1); }

} // namespace

SaverRunner::SaverRunner(emulation::Display& display)
    : fDisplay(display),
      fOwnView(std::make_unique<BView>(covering(display.Pixels()), "saver", B_FOLLOW_ALL, B_WILL_DRAW)),
      fView(fOwnView.get())
{
    emulation::attach(fView, &fDisplay);
}

SaverRunner::SaverRunner(emulation::Display& display, BView& preview, BView& panel_host)
    : fDisplay(display), fView(&preview), fPanelHost(&panel_host)
{
}

SaverRunner::~SaverRunner()
{
    // Detached while the view still exists, as fOwnView is destroyed after this body; a preview's
    // views are left as the window set them up.
    if (fOwnView)
        emulation::attach(fView, nullptr);
}

void SaverRunner::start(BScreenSaver& saver, std::optional<unsigned> seed, FrameBufferAccess access)
{
    fSaver = &saver;
    fAccess = fPanelHost != nullptr ? FrameBufferAccess::view_only : access;
    if (fPanelHost != nullptr)
        fSaver->StartConfig(fPanelHost);
    const status_t status = fSaver->StartSaver(fView, fPanelHost != nullptr);
    if (status != B_OK) {
        // The preview would stay black: say why, with the panel gone first.
        if (fPanelHost != nullptr)
            fSaver->StopConfig();
        throw InputError("the saver's StartSaver reports " + status_text(status));
    }
    if (seed)
        std::srand(*seed);
    if (fAccess == FrameBufferAccess::direct) {
        connect(fDisplay.Pixels().Describe(B_DIRECT_START));
        fConnected = true;
    }
}

void SaverRunner::draw(int32 frame) { fSaver->Draw(fView, frame); }

void SaverRunner::stop()
{
    if (fPanelHost != nullptr)
        fSaver->StopConfig();
    fSaver->StopSaver();
}

void SaverRunner::pixels_leaving()
{
    if (!fConnected)
        return;
    connect(fDisplay.Pixels().Describe(B_DIRECT_STOP));
    // Makes a second call do nothing, and lets pixels_arrived() connect again.
    fConnected = false;
}

void SaverRunner::pixels_arrived()
{
    const BRect bounds = covering(fDisplay.Pixels());
    if (fOwnView && fView->Bounds() != bounds)
        fView->ResizeTo(bounds.Width(), bounds.Height());
    // Before start() there is no saver to tell; start() then connects it to whatever pixels the
    // display holds by that time.
    if (fSaver != nullptr && fAccess == FrameBufferAccess::direct && !fConnected) {
        connect(fDisplay.Pixels().Describe(B_DIRECT_START));
        fConnected = true;
    }
}

void SaverRunner::move_frame_buffer()
{
    if (!fConnected)
        return;
    // The saver has to let go of the old memory before SetPixels replaces it, and hears of the new
    // memory only once the display holds it.
    pixels_leaving();
    fDisplay.SetPixels(emulation::FrameBuffer::CopyOf(fDisplay.Pixels()));
    pixels_arrived();
}

void SaverRunner::connect(direct_buffer_info info)
{
    // As on the platform, the display's own thread tells the saver; joining
    // it means the saver has taken the change before the next frame.
    std::thread display([this, &info] { fSaver->DirectConnected(&info); });
    display.join();
}
