// The screen options of `render` on any command line: the size and format
// parsers alone, then the whole option parser. The input is the arguments,
// separated by newlines.
#include <CLI/CLI.hpp>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "cli/screen_options.h"
#include "commands/command_line.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    int32 width = -1, height = -1;
    const std::string error = parse_size(text, &width, &height);
    if (error.empty() != (width >= 1 && width <= max_side && height >= 1 && height <= max_side))
        std::abort();
    format_from_name(text);

    std::vector<std::string> args { "moteswarm", "render" };
    size_t start = 0;
    for (size_t i = 0; i <= text.size(); i++) {
        if (i == text.size() || text[i] == '\n') {
            args.push_back(text.substr(start, i - start));
            start = i + 1;
        }
    }
    std::vector<char*> argv;
    for (std::string& a : args)
        argv.push_back(a.data());
    CLI::App app("fuzz", "moteswarm");
    const Command command = add_render_command(app);
    try {
        app.parse(int(argv.size()), argv.data());
    } catch (const CLI::Error&) {
    }
    return 0;
}
