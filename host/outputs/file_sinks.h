#pragma once

#include <memory>
#include <string>
#include <vector>

#include "outputs/frame_sink.h"

enum class OutputKind {
    png,       // the last frame as a PNG
    raw,       // the screen's bytes after the last frame
    animation, // every frame, each shown for one tick, as an animated WebP
};

struct Output {
    OutputKind kind;
    std::string name; // a path, or "-" for standard output
    // Raw: the bytes written of each row, from its start; 0: the whole row.
    // The host's own screen may have longer rows than the file is to have.
    int32 row_bytes = 0;
};

// The command-line option that asks for an output of `kind`.
const char* output_option(OutputKind kind);

// One sink that writes every output, each checked before any frame is drawn.
// Nothing is moved into place until every output is complete, and an output
// left unfinished (a failure, a stop) leaves its file as it was. Throws
// InputError when two outputs are the same file or more than one is standard
// output, std::runtime_error naming the path when one cannot be written.
std::unique_ptr<FrameSink> file_sinks(const std::vector<Output>& outputs);
