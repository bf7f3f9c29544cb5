#include "outputs/file_sinks.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <optional>
#include <stdexcept>

#include "outputs/animation_file.h"
#include "outputs/image_files.h"

namespace {

constexpr bigtime_t microseconds_per_ms = 1000;

class OutputFile {
public:
    explicit OutputFile(const std::string& path) : fPath(path), fFile(std::fopen(path.c_str(), "wb"))
    {
        if (fFile == nullptr)
            throw std::runtime_error("cannot write " + path + ": " + std::strerror(errno));
    }
    ~OutputFile()
    {
        if (fFile != nullptr)
            std::fclose(fFile);
    }
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;

    std::FILE* get() const { return fFile; }
    const std::string& path() const { return fPath; }
    void close()
    {
        const int status = std::fclose(fFile);
        fFile = nullptr;
        if (status != 0)
            throw std::runtime_error("cannot write " + fPath + ": " + std::strerror(errno));
    }

private:
    std::string fPath;
    std::FILE* fFile;
};

using StillWriter = void (*)(std::FILE*, const std::string&, const emulation::FrameBuffer&);

class StillImageSink : public FrameSink {
public:
    StillImageSink(const std::string& path, StillWriter writer) : fFile(path), fWriter(writer) {}

    void end(const emulation::FrameBuffer& screen) override
    {
        fWriter(fFile.get(), fFile.path(), screen);
        fFile.close();
    }

private:
    OutputFile fFile;
    StillWriter fWriter;
};

class AnimationSink : public FrameSink {
public:
    explicit AnimationSink(const std::string& path) : fFile(path) {}

    void begin(const emulation::FrameBuffer& screen, bigtime_t tick) override
    {
        fAnimation.emplace(screen.Width(), screen.Height());
        fTick = tick;
    }
    void frame(const emulation::FrameBuffer& screen, int32 number) override
    {
        fAnimation->add(screen, ms_at(number));
        fFrames = number + 1;
    }
    void end(const emulation::FrameBuffer&) override
    {
        fAnimation->write(fFile.get(), fFile.path(), ms_at(fFrames));
        fFile.close();
    }

private:
    // Rounded from the start rather than summed, so that a tick of no whole
    // milliseconds does not drift.
    int ms_at(int32 frame) const
    {
        return static_cast<int>((frame * fTick + microseconds_per_ms / 2) / microseconds_per_ms);
    }

    OutputFile fFile;
    std::optional<AnimationFile> fAnimation;
    bigtime_t fTick = 0;
    int32 fFrames = 0;
};

} // namespace

std::unique_ptr<FrameSink> png_file_sink(const std::string& path)
{
    return std::make_unique<StillImageSink>(path, write_png);
}

std::unique_ptr<FrameSink> raw_file_sink(const std::string& path)
{
    return std::make_unique<StillImageSink>(path, write_raw);
}

std::unique_ptr<FrameSink> animation_file_sink(const std::string& path)
{
    return std::make_unique<AnimationSink>(path);
}
