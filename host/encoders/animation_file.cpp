/*
 * Writes frames as an animated WebP, building the container by hand around still images that
 * libwebp encodes. The constructor writes the headers with the RIFF size left open. add() encodes
 * the rectangle that changed but holds the frame back, since its duration is known only when the
 * next frame starts or finish() gives the end. finish() writes that last frame, patches the size
 * and, unless the spool wrote in place, copies the bytes out. Calls must therefore be add() with
 * start times that never go back, then finish() once.
 */
#include "encoders/animation_file.h"

#include <webp/encode.h>

#include <algorithm>
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>

#include "encoders/animation_spool.h"
#include "outputs/screen_pixels.h"

namespace {

// Level 0 is no faster and its files are some twenty times larger; higher
// levels shrink the file little for their time.
constexpr int lossless_level = 1;
constexpr uint16_t loop_forever = 0;
constexpr uint32_t black_background = 0xff000000; // opaque black, alpha in the top byte

// The container's layout.
constexpr size_t riff_header_size = 12;
constexpr size_t chunk_header_size = 8;
constexpr uint64_t riff_size_at = 4;
// The size field has 32 bits and padded chunks keep the size even, so this is the largest value
// that fits.
constexpr uint64_t largest_riff = UINT32_MAX - 1;
constexpr uint32_t vp8x_animation = 0x02;
constexpr uint8 anmf_no_blend = 0x02;
// An ANMF chunk stores its duration in three bytes, which allows 16777215 ms, a little over four
// and a half hours.
constexpr int32 largest_duration = (1 << 24) - 1;

struct Rect {
    int32 left = 0, top = 0, width = 0, height = 0;
};

// Appends the lowest `bytes` bytes, low byte first, and drops the rest: 0x1234 in 3 bytes becomes
// 34 12 00.
void put_le(std::string& out, uint32_t value, int bytes)
{
    for (int i = 0; i < bytes; i++)
        out.push_back(static_cast<char>(value >> (8 * i)));
}

void put_chunk_header(std::string& out, const char* tag, size_t size)
{
    out.append(tag, 4);
    put_le(out, uint32_t(size), 4);
}

uint32_t get_le32(const uint8_t* at)
{
    return uint32_t(at[0]) | uint32_t(at[1]) << 8 | uint32_t(at[2]) << 16 | uint32_t(at[3]) << 24;
}

// The image chunks (ALPH, VP8, VP8L) of a still WebP file, which an ANMF
// chunk holds as they are.
std::string image_chunks(const WebPMemoryWriter& still)
{
    std::string chunks;
    for (size_t at = riff_header_size; at + chunk_header_size <= still.size;) {
        const uint32_t size = get_le32(still.mem + at + 4);
        // A chunk of odd size is followed by a pad byte that its size does not count: size 5 takes
        // 8 + 5 + 1 = 14 bytes. The minimum stops a size that runs past the buffer at its end.
        const size_t end = std::min(still.size, at + chunk_header_size + size + size % 2);
        const std::string tag(reinterpret_cast<const char*>(still.mem + at), 4);
        if (tag == "ALPH" || tag == "VP8 " || tag == "VP8L")
            chunks.append(reinterpret_cast<const char*>(still.mem + at), end - at);
        at = end;
    }
    if (chunks.empty())
        throw std::runtime_error("cannot read back an encoded frame");
    return chunks;
}

} // namespace

struct AnimationFile::Encoding {
    Encoding(int fd, const std::string& shown) : spool(fd < 0 ? AnimationSpool() : AnimationSpool(fd, shown)) {}

    int32 width = 0;
    int32 height = 0;
    WebPConfig config;
    std::optional<ScreenPixels> pixels;
    std::vector<uint32> previous; // the canvas as the last frame left it
    std::vector<uint32> current;
    bool first = true;
    AnimationSpool spool;
    // The last frame, written once the next start gives its duration.
    std::string pending_header; // ANMF fields before the duration
    std::string pending_flags;  // and after it, with the image chunks
    int pending_start = 0;

    void write_pending(int end_ms);
    // The rectangle of `current` unlike `previous`, its corner on even
    // pixels as the container requires; empty when nothing changed.
    Rect changed() const;
    // `rect` of `current`, replacing the canvas there. Drawing only the
    // changed pixels over the canvas, the others transparent, makes files
    // no smaller at these settings and would double the encoding time.
    void encode(const Rect& rect);
};

AnimationFile::AnimationFile(int32 width, int32 height, int fd, const std::string& shown)
    : fEncoding(std::make_unique<Encoding>(fd, shown))
{
    Encoding& e = *fEncoding;
    if (!WebPConfigInit(&e.config) || !WebPConfigLosslessPreset(&e.config, lossless_level))
        throw std::runtime_error("the WebP library does not match its headers");
    if (width < 1 || height < 1 || width > WEBP_MAX_DIMENSION || height > WEBP_MAX_DIMENSION)
        throw std::runtime_error(
            "cannot make a WebP animation of " + std::to_string(width) + " x " + std::to_string(height) + " pixels");
    e.width = width;
    e.height = height;
    e.previous.assign(size_t(width) * height, 0);
    e.current.assign(size_t(width) * height, 0);

    std::string head = "RIFF";
    put_le(head, 0, 4); // patched at the end
    head += "WEBP";
    put_chunk_header(head, "VP8X", 10);
    put_le(head, vp8x_animation, 4);
    // The canvas size is stored less one, so 640 is written as 639.
    put_le(head, uint32_t(width - 1), 3);
    put_le(head, uint32_t(height - 1), 3);
    put_chunk_header(head, "ANIM", 6);
    put_le(head, black_background, 4);
    put_le(head, loop_forever, 2);
    e.spool.append(head.data(), head.size());
}

AnimationFile::~AnimationFile() = default;

void AnimationFile::add(const emulation::FrameBuffer& screen, int start_ms)
{
    Encoding& e = *fEncoding;
    // Made from the first screen's format and kept, so later screens are read the same way.
    if (!e.pixels)
        e.pixels.emplace(screen.Format());
    for (int32 y = 0; y < e.height; y++)
        e.pixels->read_row(screen, y, e.current.data() + size_t(y) * e.width);
    // The held frame lasts until this one starts. It must be written before encode() below, which
    // overwrites the pending strings.
    if (!e.first)
        e.write_pending(start_ms);
    if (e.first) {
        e.encode(Rect { 0, 0, e.width, e.height });
    } else {
        const Rect rect = e.changed();
        // Nothing changed: one pixel as it was, so that the frame still
        // has its own tick.
        e.encode(rect.width == 0 ? Rect { 0, 0, 1, 1 } : rect);
    }
    e.first = false;
    e.pending_start = start_ms;
    // Swapping saves a copy. The older pixels now in `current` do no harm, as the next add()
    // overwrites every row.
    e.previous.swap(e.current);
}

void AnimationFile::finish(int end_ms, const std::function<void(const void*, size_t)>& out)
{
    Encoding& e = *fEncoding;
    if (e.first)
        throw std::runtime_error("cannot write an animation of no frames");
    e.write_pending(end_ms);
    std::string size;
    // The RIFF size leaves out the first eight bytes, the tag and the size field itself.
    put_le(size, uint32_t(e.spool.size() - chunk_header_size), 4);
    e.spool.patch(riff_size_at, size.data(), size.size());
    if (!e.spool.in_place())
        e.spool.copy_to(out);
}

void AnimationFile::Encoding::write_pending(int end_ms)
{
    const int duration = end_ms - pending_start;
    if (duration < 0 || duration > largest_duration)
        throw std::runtime_error("cannot give a frame of the animation " + std::to_string(duration) + " ms");
    const size_t payload = pending_header.size() + 3 + pending_flags.size();
    // This is what the RIFF size would be with the chunk added. It is checked before the append,
    // so that the field finish() patches cannot overflow.
    if (spool.size() + chunk_header_size + payload + payload % 2 - chunk_header_size > largest_riff)
        throw std::runtime_error("the animation is too long for a WebP file, which holds at most 4 GiB");
    std::string chunk;
    put_chunk_header(chunk, "ANMF", payload);
    chunk += pending_header;
    put_le(chunk, uint32_t(duration), 3);
    chunk += pending_flags;
    if (payload % 2 != 0)
        chunk.push_back('\0');
    spool.append(chunk.data(), chunk.size());
}

// Narrows each row from both ends and joins the results into one bounding rectangle, so two
// distant changes also take in the unchanged pixels between them.
Rect AnimationFile::Encoding::changed() const
{
    int32 left = width, right = -1, top = height, bottom = -1;
    for (int32 y = 0; y < height; y++) {
        const uint32* now = current.data() + size_t(y) * width;
        const uint32* before = previous.data() + size_t(y) * width;
        int32 x = 0;
        while (x < width && now[x] == before[x])
            x++;
        if (x == width)
            continue;
        int32 last = width - 1;
        // Needs no bound, because the row is known to differ at x and the scan stops there at the
        // latest.
        while (now[last] == before[last])
            last--;
        left = std::min(left, x);
        right = std::max(right, last);
        if (top == height)
            top = y;
        bottom = y;
    }
    if (right < 0)
        return {};
    // Rounded down to even, as encode() stores the corner halved. The size is worked out
    // afterwards, so the far edge stays covered: left 5 and right 8 become left 4 and width 5.
    left &= ~1;
    top &= ~1;
    return Rect { left, top, right - left + 1, bottom - top + 1 };
}

// `rect` must lie inside the canvas, hold at least one pixel and have an even corner. The result
// stays in the pending strings until write_pending() puts the duration between them.
void AnimationFile::Encoding::encode(const Rect& rect)
{
    pending_header.clear();
    put_le(pending_header, uint32_t(rect.left / 2), 3);
    put_le(pending_header, uint32_t(rect.top / 2), 3);
    put_le(pending_header, uint32_t(rect.width - 1), 3);
    put_le(pending_header, uint32_t(rect.height - 1), 3);
    pending_flags.clear();
    pending_flags.push_back(static_cast<char>(anmf_no_blend)); // and never disposed

    WebPPicture picture;
    if (!WebPPictureInit(&picture))
        throw std::runtime_error("the WebP library does not match its headers");
    // Makes WebPPictureAlloc() provide the ARGB buffer filled below, rather than YUV planes.
    picture.use_argb = 1;
    picture.width = rect.width;
    picture.height = rect.height;
    WebPMemoryWriter writer;
    WebPMemoryWriterInit(&writer);
    picture.writer = WebPMemoryWrite;
    picture.custom_ptr = &writer;
    // The picture and the writer are C structures without destructors, so a failure,
    // image_chunks() included, has to free both before it passes on.
    try {
        if (!WebPPictureAlloc(&picture))
            throw std::runtime_error("cannot encode a frame of " + std::to_string(rect.width) + " x "
                + std::to_string(rect.height) + " pixels: out of memory");
        for (int32 y = 0; y < rect.height; y++) {
            const size_t row = size_t(rect.top + y) * width + size_t(rect.left);
            // argb_stride counts pixels, not bytes, and may exceed the width, so rows are copied
            // one at a time.
            uint32* out = picture.argb + size_t(y) * picture.argb_stride;
            std::copy_n(current.data() + row, rect.width, out);
        }
        if (!WebPEncode(&config, &picture))
            throw std::runtime_error("cannot encode a frame (WebP error " + std::to_string(picture.error_code) + ")");
        pending_flags += image_chunks(writer);
    } catch (...) {
        WebPPictureFree(&picture);
        WebPMemoryWriterClear(&writer);
        throw;
    }
    WebPPictureFree(&picture);
    WebPMemoryWriterClear(&writer);
}
