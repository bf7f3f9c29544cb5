#include "outputs/file_sinks.h"

#include <algorithm>
#include <vector>

#include "cli/input_error.h"
#include "cli/stop_signals.h"
#include "outputs/output_file.h"
#include "parts/encoder_part.h"

namespace {

constexpr bigtime_t microseconds_per_ms = 1000;
constexpr size_t raw_chunk_bytes = size_t(1) << 20;

// A sink whose end() writes its file without moving it into place.
class FileSink : public FrameSink {
public:
    explicit FileSink(const Output& output) : fOutput(output), fFile(output.name) {}
    const Output& output() const { return fOutput; }
    OutputFile& file() { return fFile; }

private:
    Output fOutput;
    OutputFile fFile;
};

// The encoders' part is loaded as the sinks are made, before any frame is
// drawn, so that a part missing fails the run at once.
class PngSink : public FileSink {
public:
    explicit PngSink(const Output& output) : FileSink(output), fEncoders(encoder_part()) {}
    void end(const emulation::FrameBuffer& screen) override
    {
        const std::vector<uint8> bytes = fEncoders.png_bytes(screen);
        file().write(bytes.data(), bytes.size());
    }

private:
    const EncoderPart& fEncoders;
};

class RawSink : public FileSink {
public:
    using FileSink::FileSink;
    void end(const emulation::FrameBuffer& screen) override
    {
        const size_t row = output().row_bytes == 0 ? size_t(screen.BytesPerRow()) : size_t(output().row_bytes);
        if (row == size_t(screen.BytesPerRow())) {
            file().write(screen.Bits(), screen.SizeInBytes());
            return;
        }
        // Rows gathered a few at a time: the file is written unbuffered.
        std::vector<uint8> rows;
        rows.reserve(std::max(row, raw_chunk_bytes));
        for (int32 y = 0; y < screen.Height(); y++) {
            rows.insert(rows.end(), screen.RowAt(y), screen.RowAt(y) + row);
            if (rows.size() >= raw_chunk_bytes || y + 1 == screen.Height()) {
                file().write(rows.data(), rows.size());
                rows.clear();
            }
        }
    }
};

class AnimationSink : public FileSink {
public:
    explicit AnimationSink(const Output& output) : FileSink(output), fEncoders(encoder_part()) {}
    void begin(const emulation::FrameBuffer& screen, bigtime_t tick) override
    {
        // Written straight into a regular file's replacement, which only
        // the commit moves into place; a stream gets it once it is whole.
        fAnimation = fEncoders.animation(screen.Width(), screen.Height(), file().seekable_fd(), output().name);
        fTick = tick;
    }
    void frame(const emulation::FrameBuffer& screen, int32 number) override
    {
        fAnimation->add(screen, ms_at(number));
        fFrames = number + 1;
    }
    void end(const emulation::FrameBuffer&) override
    {
        fAnimation->finish(ms_at(fFrames), [this](const void* data, size_t size) { file().write(data, size); });
    }

private:
    // Rounded from the start rather than summed, so that a tick of no whole
    // milliseconds does not drift.
    int ms_at(int32 frame) const
    {
        // Adding half a millisecond before dividing rounds to the nearest. With a tick of 16667
        // microseconds, frames 1, 2 and 3 start at 17, 33 and 50 ms; adding up rounded ticks of 17
        // would put the third at 51.
        return static_cast<int>((frame * fTick + microseconds_per_ms / 2) / microseconds_per_ms);
    }

    const EncoderPart& fEncoders;
    std::unique_ptr<AnimationEncoder> fAnimation;
    bigtime_t fTick = 0;
    int32 fFrames = 0;
};

std::unique_ptr<FileSink> file_sink(const Output& output)
{
    switch (output.kind) {
    case OutputKind::png: return std::make_unique<PngSink>(output);
    case OutputKind::raw: return std::make_unique<RawSink>(output);
    case OutputKind::animation: return std::make_unique<AnimationSink>(output);
    }
    return nullptr;
}

class FileSinks : public FrameSink {
public:
    void add(std::unique_ptr<FileSink> sink)
    {
        // Comparing each new sink with all the earlier ones covers every pair. Two outputs on one
        // file would overwrite each other, so the clash is reported while the sinks are still
        // being made.
        for (const auto& earlier : fSinks) {
            if (earlier->file().same_file(sink->file()))
                throw InputError(std::string(output_option(earlier->output().kind)) + " " + earlier->output().name
                    + " and " + output_option(sink->output().kind) + " " + sink->output().name
                    + (sink->file().is_stream() && earlier->file().is_stream()
                            ? " are the same stream: only one output can go to it"
                            : " are the same file"));
        }
        fSinks.push_back(std::move(sink));
    }

    void begin(const emulation::FrameBuffer& screen, bigtime_t tick) override
    {
        for (auto& sink : fSinks)
            sink->begin(screen, tick);
    }
    void frame(const emulation::FrameBuffer& screen, int32 number) override
    {
        for (auto& sink : fSinks)
            sink->frame(screen, number);
    }
    void end(const emulation::FrameBuffer& screen) override
    {
        std::vector<OutputFile*> files;
        for (auto& sink : fSinks) {
            sink->end(screen);
            files.push_back(&sink->file());
            // Encoding takes a while: a stop that comes meanwhile still
            // leaves every file as it was.
            InterruptibleCalls::check();
        }
        // Reached only when every sink has finished and no stop was seen.
        OutputFile::commit_all(files);
    }

private:
    std::vector<std::unique_ptr<FileSink>> fSinks;
};

} // namespace

const char* output_option(OutputKind kind)
{
    switch (kind) {
    case OutputKind::png: return "--png";
    case OutputKind::raw: return "--raw";
    case OutputKind::animation: return "--animation";
    }
    return "";
}

// An empty list gives a sink that accepts frames and writes nothing.
std::unique_ptr<FrameSink> file_sinks(const std::vector<Output>& outputs)
{
    auto sinks = std::make_unique<FileSinks>();
    for (const Output& output : outputs)
        sinks->add(file_sink(output));
    return sinks;
}
