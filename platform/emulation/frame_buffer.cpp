/*
 * Sets up, moves and describes a block of pixels that is either owned or borrowed. The public
 * constructor and Wrap meet in the private constructor, which validates the layout through
 * checked_stride before it allocates or accepts memory. fBits addresses the pixels in both cases,
 * while fOwned is set only for owned memory and frees it.
 */
#include "frame_buffer.h"

#include <cstring>
#include <stdexcept>
#include <string>
#include <utility>

#include "pixel_codec.h"

namespace emulation {

namespace {

// The stride a layout gets; throws for one that cannot be.
int32 checked_stride(int32 width, int32 height, color_space format, int32 bytes_per_row)
{
    const int32 size = pixel_size(format);
    if (size == 0)
        throw std::invalid_argument("unsupported pixel format " + std::to_string(format));
    if (width < 1 || height < 1)
        throw std::invalid_argument("screen size must be at least 1 x 1");
    // Computed in 64 bits so that the limit can be tested: 600,000,000 pixels of 4 bytes make
    // 2,400,000,000, which does not fit an int32.
    const int64 tight = int64(width) * size;
    if (tight > INT32_MAX)
        throw std::invalid_argument("screen too wide");
    if (bytes_per_row == 0)
        return static_cast<int32>(tight);
    // Negative strides end here too, as tight is at least 1.
    if (bytes_per_row < tight)
        throw std::invalid_argument(
            "bytes per row " + std::to_string(bytes_per_row) + " is less than " + std::to_string(tight));
    return bytes_per_row;
}

} // namespace

FrameBuffer::FrameBuffer(int32 width, int32 height, color_space format, int32 bytes_per_row)
    : FrameBuffer(width, height, format, bytes_per_row, nullptr, true)
{
}

FrameBuffer::FrameBuffer(int32 width, int32 height, color_space format, int32 bytes_per_row, uint8* bits, bool own)
    : fWidth(width), fHeight(height), fBytesPerRow(checked_stride(width, height, format, bytes_per_row)),
      fFormat(format), fPixelSize(pixel_size(format))
{
    if (own) {
        // The trailing () zeroes the memory, row padding included.
        fOwned.reset(new uint8[SizeInBytes()]());
        bits = fOwned.get();
    } else if (bits == nullptr) {
        throw std::invalid_argument("no pixels to wrap");
    }
    fBits = bits;
}

FrameBuffer FrameBuffer::Wrap(int32 width, int32 height, color_space format, int32 bytes_per_row, uint8* bits)
{
    return FrameBuffer(width, height, format, bytes_per_row, bits, false);
}

FrameBuffer FrameBuffer::CopyOf(const FrameBuffer& other)
{
    // Passing on the source's stride makes both layouts equal, so one memcpy covers rows and
    // padding.
    FrameBuffer copy(other.fWidth, other.fHeight, other.fFormat, other.fBytesPerRow);
    std::memcpy(copy.fBits, other.fBits, other.SizeInBytes());
    return copy;
}

// The source keeps its dimensions but has null bits, so it must be assigned new pixels before they
// are accessed again.
FrameBuffer::FrameBuffer(FrameBuffer&& other) noexcept
    : fWidth(other.fWidth), fHeight(other.fHeight), fBytesPerRow(other.fBytesPerRow), fFormat(other.fFormat),
      fPixelSize(other.fPixelSize), fOwned(std::move(other.fOwned)), fBits(std::exchange(other.fBits, nullptr))
{
}

FrameBuffer& FrameBuffer::operator=(FrameBuffer&& other) noexcept
{
    fWidth = other.fWidth;
    fHeight = other.fHeight;
    fBytesPerRow = other.fBytesPerRow;
    fFormat = other.fFormat;
    fPixelSize = other.fPixelSize;
    // Frees the memory this buffer owned before; wrapped memory is just let go.
    fOwned = std::move(other.fOwned);
    fBits = std::exchange(other.fBits, nullptr);
    return *this;
}

int32 FrameBuffer::BitsPerPixel() const { return bits_per_pixel(fFormat); }

direct_buffer_info FrameBuffer::Describe(direct_buffer_state state) const
{
    // Edges are inclusive: 640 x 480 gives right 639 and bottom 479.
    const clipping_rect whole { 0, 0, fWidth - 1, fHeight - 1 };
    direct_buffer_info info {};
    info.buffer_state = state;
    info.bits = fBits;
    info.bytes_per_row = fBytesPerRow;
    info.bits_per_pixel = static_cast<uint32>(BitsPerPixel());
    info.pixel_format = fFormat;
    info.layout = B_BUFFER_NONINTERLEAVED;
    info.orientation = B_BUFFER_TOP_TO_BOTTOM;
    info.window_bounds = whole;
    info.clip_bounds = whole;
    info.clip_list_count = 1;
    info.clip_list[0] = whole;
    return info;
}

// The coordinates are not checked here; they must lie within the buffer.
rgb_color FrameBuffer::PixelAt(int32 x, int32 y) const
{
    return decode_pixel(fFormat, RowAt(y) + int64(x) * fPixelSize);
}

} // namespace emulation
