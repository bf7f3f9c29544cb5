/*
 * Runs whole savers on emulated screens and judges them by the pixels they leave. Most tests build
 * a saver from a settings message, start it on a stage with a seed and run a range of frames.
 * Where the drawing path matters, a second frame buffer is described to the saver, so direct
 * drawing and drawing through the view end up in different memory.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include <Control.h>

#include "moteswarm.h"
#include "saver_fixture.h"

namespace {

std::unique_ptr<Moteswarm> make_saver(bool blending = false)
{
    // The blending setting is written even when false, so no test here depends on the saver's
    // default.
    BMessage settings;
    settings.AddBool("blending", blending);
    return std::make_unique<Moteswarm>(&settings, 0);
}

bool all_zero(const emulation::FrameBuffer& s)
{
    // Goes over the whole allocation, row padding included, so a stray write between rows counts
    // too.
    const uint8* bits = s.Bits();
    for (size_t i = 0; i < s.SizeInBytes(); i++) {
        if (bits[i] != 0)
            return false;
    }
    return true;
}

} // namespace

TEST(Moteswarm, StartSetsTheTick)
{
    auto saver = make_saver();
    SaverStage stage(64, 48);
    EXPECT_EQ(saver->StartSaver(&stage.view, true), B_OK);
    // Ticks are in microseconds: 25000 makes 40 frames a second.
    EXPECT_EQ(saver->TickSize(), 25000);
}

TEST(Moteswarm, FirstFrameClearsTheViewAndDrawsNothing)
{
    auto saver = make_saver();
    SaverStage stage(256, 192);
    // The view starts out white, so the black check below can pass only if the first frame really
    // clears it.
    stage.view.SetHighColor(255, 255, 255);
    stage.view.FillRect(stage.view.Bounds());
    stage.start(*saver, 1, true);
    stage.run(0, 1);
    EXPECT_TRUE(all_black(stage.screen));
    stage.run(1, 300);
    EXPECT_GT(coloured_pixels(stage.screen), 0);
}

// Direct frames go to the frame buffer the host described; frames through the
// view go to the view's screen. Describing a separate buffer tells them apart.
TEST(Moteswarm, DrawsStraightIntoTheFrameBufferWhenItCan)
{
    auto saver = make_saver();
    SaverStage stage(256, 192);
    emulation::FrameBuffer frame_buffer(256, 192, B_RGB32);
    stage.start(*saver, 3, true, &frame_buffer);
    stage.run(0, 300);
    EXPECT_GT(coloured_pixels(frame_buffer), 0);
    EXPECT_EQ(coloured_pixels(stage.screen), 0);
}

TEST(Moteswarm, BlendingAlwaysDrawsThroughTheView)
{
    auto saver = make_saver(true);
    SaverStage stage(256, 192);
    emulation::FrameBuffer frame_buffer(256, 192, B_RGB32);
    stage.start(*saver, 3, true, &frame_buffer);
    stage.run(0, 300);
    // The setup matches the previous test except for blending, so the two results swap places.
    EXPECT_TRUE(all_zero(frame_buffer));
    EXPECT_GT(coloured_pixels(stage.screen), 0);
}

TEST(Moteswarm, AfterBlendingTheViewIsUsedUntilTheHostReconnects)
{
    BMessage settings;
    settings.AddBool("blending", true);
    auto saver = std::make_unique<Moteswarm>(&settings, 0);
    SaverStage stage(256, 192);
    emulation::FrameBuffer frame_buffer(256, 192, B_RGB32);
    stage.start(*saver, 5, true, &frame_buffer);
    stage.run(0, 10);

    // Blending off through the panel: a restart, still through the view.
    SaverStage window(320, 400);
    saver->StartConfig(&window.view);
    auto* box = dynamic_cast<BControl*>(window.view.FindView("const:checkbox1"));
    // SetValue changes only the control's state; Invoke then sends its message, which is how the
    // saver learns of the change. The value must be set first.
    box->SetValue(B_CONTROL_OFF);
    box->Invoke();
    stage.run(10, 300);
    EXPECT_TRUE(all_zero(frame_buffer));

    direct_buffer_info info = frame_buffer.Describe(B_DIRECT_START);
    saver->DirectConnected(&info);
    // The arguments are the first frame and a count: the run before covered frames 10 to 309, so
    // this one goes on at 310.
    stage.run(310, 300);
    EXPECT_GT(coloured_pixels(frame_buffer), 0);
}

TEST(Moteswarm, SameSeedSameFrames)
{
    auto first = make_saver();
    auto second = make_saver();
    SaverStage a(320, 240);
    SaverStage b(320, 240);
    a.start(*first, 42, true);
    a.run(0, 150);
    b.start(*second, 42, true);
    b.run(0, 150);
    // Two black screens would be equal too: the frames must show something.
    ASSERT_GT(coloured_pixels(a.screen), 0);
    // Both stages have the same size and format, so one length serves for both buffers.
    EXPECT_EQ(std::memcmp(a.screen.Bits(), b.screen.Bits(), a.screen.SizeInBytes()), 0);

    // And the seed must matter, or equal frames say nothing about it.
    auto third = make_saver();
    SaverStage c(320, 240);
    c.start(*third, 43, true);
    c.run(0, 150);
    EXPECT_NE(std::memcmp(a.screen.Bits(), c.screen.Bits(), a.screen.SizeInBytes()), 0);
}
