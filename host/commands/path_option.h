#pragma once

#include <CLI/CLI.hpp>

#include <string>

// For an option that names a file: an empty value is refused, rather than
// taken as the option left out.
inline CLI::Validator named_file()
{
    return CLI::Validator(
        [](const std::string& value) {
            return value.empty() ? std::string("an empty path names no file; leave the option out for the default")
                                 : std::string();
        },
        "", "named file");
}
