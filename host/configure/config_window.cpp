/*
 * Lays out the settings window at fixed coordinates and turns each way of closing it into one
 * flag. The Done button, Escape and a quit request all end in request_close; the window does not
 * close itself, as the live run polls the flag and ends. The constructor leaves the preview and
 * panel views empty for others to fill. The warning and its check box exist only when a problem
 * was passed in.
 */
#include "configure/config_window.h"

#include <cmath>

#include <AppDefs.h>
#include <InterfaceDefs.h>

namespace {

constexpr uint32 done_pressed = 0x646f6e65;   // 'done'
constexpr uint32 replace_ticked = 0x7265706c; // 'repl'

constexpr float margin = 10;
constexpr float preview_width = 320;
constexpr float preview_height = 240;
constexpr float panel_width = 300;
constexpr float panel_height = 260;
// 10 + 320 + 10 + 300 + 10 = 650 pixels.
constexpr float window_width = margin + preview_width + margin + panel_width + margin;
constexpr rgb_color warning_color { 152, 0, 0, 255 };

// Rounded up to whole pixels so that stacked lines do not overlap.
float line_height()
{
    font_height fh;
    be_plain_font->GetHeight(&fh);
    return std::ceil(fh.ascent + fh.descent + fh.leading);
}

// The window's height is needed for the BWindow constructor, before the real button exists, so a
// throwaway button is measured.
float button_height()
{
    BButton probe(BRect(0, 0, 1, 1), "probe", "Done", nullptr);
    float width;
    float height;
    probe.GetPreferredSize(&width, &height);
    return height;
}

float window_height(bool warning)
{
    // Margins, panel and button stack up to 290 pixels plus the button's height. A warning adds
    // two text lines, one for the message and one for the check box, and a margin.
    const float below = margin + panel_height + margin + button_height() + margin;
    return warning ? below + 2 * line_height() + margin : below;
}

// The monitor the preview sits in: a dark frame one pixel wide.
class PreviewFrame : public BView {
public:
    explicit PreviewFrame(BRect frame) : BView(frame, "preview frame", B_FOLLOW_NONE, B_WILL_DRAW)
    {
        SetViewColor(ui_color(B_PANEL_BACKGROUND_COLOR));
    }
    void Draw(BRect) override
    {
        SetHighColor(ui_color(B_SHADOW_COLOR));
        StrokeRect(Bounds());
    }
};

} // namespace

ConfigWindow::ConfigWindow(const std::string& module_name, const std::optional<std::string>& problem)
    : BWindow(BRect(0, 0, window_width - 1, window_height(problem.has_value()) - 1),
        (module_name + " settings").c_str(), B_TITLED_WINDOW, B_NOT_RESIZABLE | B_NOT_ZOOMABLE)
{
    // A BRect includes its right and bottom edges, so 9 to 330 spans 322 pixels: the 320 of the
    // preview and one of frame on either side.
    auto* monitor = new PreviewFrame(BRect(margin - 1, margin - 1, margin + preview_width, margin + preview_height));
    fPreview = new BView(BRect(1, 1, preview_width, preview_height), "preview", B_FOLLOW_NONE, B_WILL_DRAW);
    // A transparent view colour keeps the background from being painted over the saver's pixels
    // before a redraw.
    fPreview->SetViewColor(B_TRANSPARENT_COLOR);
    monitor->AddChild(fPreview);
    AddChild(monitor);

    const float panel_left = margin + preview_width + margin;
    fPanelHost = new BView(BRect(panel_left, margin, panel_left + panel_width - 1, margin + panel_height - 1), "panel",
        B_FOLLOW_ALL, B_WILL_DRAW);
    fPanelHost->SetViewColor(ui_color(B_PANEL_BACKGROUND_COLOR));
    AddChild(fPanelHost);

    const float top = margin + panel_height + margin;
    fDone = new BButton(BRect(0, 0, 1, 1), "done", "Done", new BMessage(done_pressed));
    float width;
    float height;
    fDone->GetPreferredSize(&width, &height);
    fDone->ResizeTo(width, height);
    // The extra 1 again allows for inclusive edges: the button ends at 639, in line with the
    // panel's right edge at 340 + 299.
    fDone->MoveTo(window_width - margin - width - 1, top);
    AddChild(fDone);
    fDone->SetTarget(this);

    // Without a problem, fWarning and fReplace stay null, which replace_chosen relies on.
    if (!problem)
        return;
    const float line = line_height();
    const float below = top + height + margin;
    fWarning = new BStringView(BRect(margin, below, window_width - margin - 1, below + line), "warning",
        problem->c_str());
    fWarning->SetHighColor(warning_color);
    AddChild(fWarning);
    fReplace = new BCheckBox(BRect(margin, below + line, window_width - margin - 1, below + 2 * line), "replace",
        "Replace the unreadable settings file when closing", new BMessage(replace_ticked));
    AddChild(fReplace);
    fReplace->SetTarget(this);
}

bool ConfigWindow::replace_chosen() const { return fReplace != nullptr && fReplace->Value() == B_CONTROL_ON; }

void ConfigWindow::MessageReceived(BMessage* message)
{
    if (message->what == done_pressed)
        request_close();
    else
        BWindow::MessageReceived(message);
}

// Escape is caught here, before the message goes to its handler, so it closes the window even
// while a control in the module's panel has the focus.
void ConfigWindow::DispatchMessage(BMessage* message, BHandler* handler)
{
    const char* bytes;
    if (message->what == B_KEY_DOWN && message->FindString("bytes", &bytes) == B_OK && bytes[0] == B_ESCAPE) {
        request_close();
        return;
    }
    BWindow::DispatchMessage(message, handler);
}

bool ConfigWindow::QuitRequested()
{
    request_close();
    return true;
}
