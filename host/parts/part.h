#pragma once

#include <cstddef>
#include <vector>

// The program keeps what only some commands use (SDL and Wayland for the
// windows, libpng and libwebp for the files) in shared objects of its own,
// its parts, so that the hack maps none of their libraries. Each part exports
// one header, `moteswarm_NAME_part`, and the program loads it through
// part_entry() the first time a command needs it.
struct PartHeader {
    const char* version; // the program's, as the part was built
    size_t entry_size;   // of the table at `entry`
    const void* entry;
};

// Defines a part's header; the only symbol its shared object exports.
#define MOTESWARM_PART(name, table)                                                                                    \
    extern "C" [[gnu::visibility("default")]] const PartHeader moteswarm_##name##_part                                 \
    {                                                                                                                  \
        moteswarm_version, sizeof(table), &(table)                                                                     \
    }

// The table of the part `name`: `linked` where the part is linked into this
// executable (the tests link them all), else the one in
// libmoteswarm-NAME.so in the program's private library directory, loaded
// once and kept until the program ends. Throws InputError naming the part's
// file and what is wrong with it.
const void* part_entry(const char* name, const PartHeader* linked, size_t entry_size);

// A part's digest as the build recorded it (files/object_digest.h).
struct PartDigest {
    const char* name;
    const char* digest;
};

// The parts' digests, which part_entry() checks each part's file against
// before it loads it, so that a damaged part is refused rather than crashes
// the dynamic loader. The program records them as it starts; a part with no
// digest recorded is never loaded.
void record_part_digests(const std::vector<PartDigest>& digests);
