// record-digests: writes a header that records the loaded digest of each
// shared object the build made, for the program to check them against before
// it loads them. Usage: record-digests OUT.h NAME=PATH...
#include <cstdio>
#include <fstream>
#include <string>

#include "files/object_digest.h"

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: record-digests OUT.h NAME=PATH...\n");
        return 2;
    }
    std::string text = "// Made by the build (record-digests): do not edit.\n#pragma once\n\n";
    for (int i = 2; i < argc; i++) {
        const std::string argument = argv[i];
        const size_t equals = argument.find('=');
        if (equals == std::string::npos) {
            std::fprintf(stderr, "record-digests: %s is not NAME=PATH\n", argv[i]);
            return 2;
        }
        const std::string path = argument.substr(equals + 1);
        const std::string digest = loaded_digest(path);
        if (digest.empty()) {
            std::fprintf(stderr, "record-digests: %s is no shared object whose segments it holds\n", path.c_str());
            return 1;
        }
        text += "constexpr const char* " + argument.substr(0, equals) + " = \"" + digest + "\";\n";
    }
    std::ofstream out(argv[1], std::ios::trunc);
    out << text;
    return out.good() ? 0 : 1;
}
