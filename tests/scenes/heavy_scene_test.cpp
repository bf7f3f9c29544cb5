// The heaviest scene the settings allow, drawn for 300 frames in every format
// and path, must give the same bytes as the saver always has. The expected
// hashes were taken from the saver before any of its drawing was made faster.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <ostream>
#include <string>

#include <Message.h>

#include "emulation/display.h"
#include "emulation/pixel_codec.h"
#include "format_names.h"
#include "moteswarm.h"
#include "runner/saver_runner.h"

namespace {

constexpr int32 width = 1920;
constexpr int32 height = 1080;
constexpr int32 frames = 300;
// The screen is hashed after every this many frames, so that a fault that a
// later frame paints over still shows.
constexpr int32 hash_every = 30;
constexpr unsigned seed = 1;

enum class Path { direct, view, blend };

struct SceneCase {
    color_space format;
    Path path;
    int32 row_padding; // bytes after each row's pixels
    uint64 expected;
};

const char* path_name(Path path)
{
    switch (path) {
    case Path::direct: return "direct";
    case Path::view: return "view";
    default: return "blend";
    }
}

void PrintTo(const SceneCase& c, std::ostream* out)
{
    *out << format_name(c.format) << " " << path_name(c.path) << ", padding " << c.row_padding;
}

// FNV-1a over 64-bit words, then the tail bytes: fixed here, so the expected
// values do not depend on a library's hash.
uint64 fold(uint64 hash, const uint8* bytes, size_t size)
{
    constexpr uint64 prime = 0x100000001b3ull;
    size_t i = 0;
    for (; i + 8 <= size; i += 8) {
        uint64 word;
        std::memcpy(&word, bytes + i, 8);
        hash = (hash ^ word) * prime;
    }
    for (; i < size; i++)
        hash = (hash ^ bytes[i]) * prime;
    return hash;
}

uint64 run_scene(const SceneCase& c)
{
    const int32 pixel_size = emulation::pixel_size(c.format);
    emulation::Display display(width, height, c.format, width * pixel_size + c.row_padding);
    SaverRunner runner(display);

    BMessage settings;
    settings.AddInt32("num_sparks", 512);
    settings.AddInt32("trail_length", 128);
    settings.AddFloat("gravity", -3);
    settings.AddBool("blending", c.path == Path::blend);
    auto saver = std::make_unique<Moteswarm>(&settings, 0);
    runner.start(*saver, seed, c.path == Path::direct ? FrameBufferAccess::direct : FrameBufferAccess::view_only);

    const emulation::FrameBuffer& screen = display.Pixels();
    uint64 hash = 0xcbf29ce484222325ull;
    for (int32 f = 0; f < frames; f++) {
        runner.draw(f);
        if ((f + 1) % hash_every == 0)
            hash = fold(hash, screen.Bits(), screen.SizeInBytes());
    }
    runner.stop();
    return hash;
}

class HeavyScene : public ::testing::TestWithParam<SceneCase> {};

} // namespace

TEST_P(HeavyScene, DrawsTheSameBytesAsEver)
{
    const uint64 actual = run_scene(GetParam());
    EXPECT_EQ(actual, GetParam().expected) << "actual hash 0x" << std::hex << actual;
}

INSTANTIATE_TEST_SUITE_P(FormatsAndPaths, HeavyScene,
    ::testing::Values(SceneCase { B_RGB32, Path::direct, 0, 0xdab8610c373179a3ull },
        SceneCase { B_RGBA32, Path::direct, 0, 0xdab8610c373179a3ull },
        SceneCase { B_RGB24, Path::direct, 0, 0xd951dfa4e99dcd86ull },
        SceneCase { B_RGB16, Path::direct, 0, 0x486b26d151738531ull },
        SceneCase { B_RGB15, Path::direct, 0, 0xf283b561db2e6ed1ull },
        SceneCase { B_RGBA15, Path::direct, 0, 0xf283b561db2e6ed1ull },
        SceneCase { B_RGB32, Path::view, 0, 0xd57f4aa85e7bbb91ull },
        SceneCase { B_RGBA32, Path::view, 0, 0xd57f4aa85e7bbb91ull },
        SceneCase { B_RGB24, Path::view, 0, 0x68655f1799c8cad1ull },
        SceneCase { B_RGB16, Path::view, 0, 0xe72cb2faa03c5e93ull },
        SceneCase { B_RGB15, Path::view, 0, 0x88f455b62ad1d613ull },
        SceneCase { B_RGBA15, Path::view, 0, 0x88f455b62ad1d613ull },
        SceneCase { B_RGB32, Path::blend, 0, 0x156343530bddaffull },
        SceneCase { B_RGBA32, Path::blend, 0, 0x156343530bddaffull },
        SceneCase { B_RGB24, Path::blend, 0, 0x9da48237fdd59515ull },
        SceneCase { B_RGB16, Path::blend, 0, 0xee0e331fb8215ebull },
        SceneCase { B_RGB15, Path::blend, 0, 0x56b075c94394cd2bull },
        SceneCase { B_RGBA15, Path::blend, 0, 0x56b075c94394cd2bull },
        // Rows longer than their pixels, by amounts that break every alignment.
        SceneCase { B_RGB24, Path::direct, 7, 0x69a7996be2a27067ull },
        SceneCase { B_RGB16, Path::direct, 6, 0x93f9736f1edd30bcull },
        SceneCase { B_RGB32, Path::view, 12, 0x81cc73dbc67a625bull },
        SceneCase { B_RGB16, Path::blend, 2, 0xcc43ccc723bcbdddull }),
    [](const ::testing::TestParamInfo<SceneCase>& info) {
        const SceneCase& c = info.param;
        return std::string(format_name(c.format)) + "_" + path_name(c.path) + "_padding_"
            + std::to_string(c.row_padding);
    });
