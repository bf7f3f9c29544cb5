/*
 * Puts the PNG function and a captureless lambda, which converts to a plain function pointer, into
 * the table that the part's header exports.
 */
#include "encoders/animation_file.h"
#include "encoders/image_files.h"
#include "moteswarm_version.h"
#include "parts/encoder_part.h"
#include "parts/part.h"

namespace {

const EncoderPart encoders {
    png_bytes,
    [](int32 width, int32 height, int fd, const std::string& shown) -> std::unique_ptr<AnimationEncoder> {
        return std::make_unique<AnimationFile>(width, height, fd, shown);
    },
};

} // namespace

MOTESWARM_PART(encoders, encoders);
