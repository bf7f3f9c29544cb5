#pragma once

#include <memory>

#include <DirectWindow.h>
#include <GraphicsDefs.h>

namespace emulation {

// Pixels in memory: height rows of bytes_per_row bytes in one of the formats
// of pixel_codec.h. Either it owns its memory (zeroed at first) or it wraps
// memory that belongs to someone else, such as a window's surface; both read
// and write the same way. Moving one keeps the memory where it is.
class FrameBuffer {
public:
    // Owns new memory, all zero. Throws std::invalid_argument for an
    // unsupported format, a size below 1 x 1, or a row shorter than width
    // pixels. A bytes_per_row of 0 means rows of exactly width pixels.
    FrameBuffer(int32 width, int32 height, color_space format, int32 bytes_per_row = 0);

    // Wraps `bits`, which must hold height rows of bytes_per_row bytes and
    // outlive the wrapper. Throws as the constructor does, and for null bits.
    static FrameBuffer Wrap(int32 width, int32 height, color_space format, int32 bytes_per_row, uint8* bits);
    // New memory of its own holding the same bytes, laid out the same way.
    static FrameBuffer CopyOf(const FrameBuffer& other);

    FrameBuffer(FrameBuffer&& other) noexcept;
    FrameBuffer& operator=(FrameBuffer&& other) noexcept;
    FrameBuffer(const FrameBuffer&) = delete;
    FrameBuffer& operator=(const FrameBuffer&) = delete;

    uint8* Bits() const { return fBits; }
    uint8* RowAt(int32 y) const { return fBits + int64(y) * fBytesPerRow; }
    int32 Width() const { return fWidth; }
    int32 Height() const { return fHeight; }
    int32 BytesPerRow() const { return fBytesPerRow; }
    color_space Format() const { return fFormat; }
    // Bytes of one pixel, as pixel_size(Format()) gives them.
    int32 PixelSize() const { return fPixelSize; }
    int32 BitsPerPixel() const;
    size_t SizeInBytes() const { return static_cast<size_t>(fBytesPerRow) * fHeight; }
    bool OwnsBits() const { return fOwned != nullptr; }

    // How a display describes these pixels to a saver whose window covers all
    // of them: the whole buffer is the window and its one clipping rectangle.
    direct_buffer_info Describe(direct_buffer_state state) const;

    // A pixel's channels, each widened to 8 bits (see pixel_codec.h).
    rgb_color PixelAt(int32 x, int32 y) const;

private:
    FrameBuffer(int32 width, int32 height, color_space format, int32 bytes_per_row, uint8* bits, bool own);

    int32 fWidth;
    int32 fHeight;
    int32 fBytesPerRow;
    color_space fFormat;
    int32 fPixelSize;
    std::unique_ptr<uint8[]> fOwned;
    uint8* fBits;
};

} // namespace emulation
