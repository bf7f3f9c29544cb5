/*
 * Encodes a screen as a PNG in memory: each row is read as 32-bit words, split into packed
 * three-byte pixels and handed to libpng's simplified API. That API is called twice with the same
 * pixels, first to learn the size and then to fill a vector of that size.
 */
#include "encoders/image_files.h"

#include <png.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "outputs/screen_pixels.h"

namespace {

constexpr int rgb_channels = 3;

std::vector<uint8> rgb_pixels(const emulation::FrameBuffer& screen)
{
    const ScreenPixels pixels(screen.Format());
    std::vector<uint32> row(static_cast<size_t>(screen.Width()));
    std::vector<uint8> rgb(size_t(screen.Width()) * screen.Height() * rgb_channels);
    uint8* out = rgb.data();
    for (int32 y = 0; y < screen.Height(); y++) {
        pixels.read_row(screen, y, row.data());
        // The low three bytes go out from the highest down, the top byte being dropped: 0x00112233
        // becomes 11, 22, 33, which libpng takes as red, green and blue.
        for (const uint32 word : row) {
            *out++ = static_cast<uint8>(word >> 16);
            *out++ = static_cast<uint8>(word >> 8);
            *out++ = static_cast<uint8>(word);
        }
    }
    return rgb;
}

} // namespace

std::vector<uint8> png_bytes(const emulation::FrameBuffer& screen)
{
    const std::vector<uint8> rgb = rgb_pixels(screen);
    png_image image {};
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(screen.Width());
    image.height = static_cast<png_uint_32>(screen.Height());
    image.format = PNG_FORMAT_RGB;
    // The stride from one row to the next, without padding: 160 pixels make 480. Being positive,
    // it means the top row comes first.
    const png_int_32 row = screen.Width() * rgb_channels;
    png_alloc_size_t size = 0;
    std::vector<uint8> bytes;
    // With no buffer given, libpng only works out the size.
    bool written = png_image_write_to_memory(&image, nullptr, &size, 0, rgb.data(), row, nullptr);
    if (written) {
        bytes.resize(size);
        written = png_image_write_to_memory(&image, bytes.data(), &size, 0, rgb.data(), row, nullptr);
    }
    const std::string message = image.message;
    png_image_free(&image);
    if (!written)
        throw std::runtime_error("cannot encode the PNG: " + message);
    bytes.resize(size);
    return bytes;
}
