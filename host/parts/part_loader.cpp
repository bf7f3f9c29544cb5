/*
 * Turns a part's name into its function table. A linked part answers at once; otherwise the file
 * must match its recorded digest before it is opened, and its header must match in version and
 * table size before the entry is handed out. record_part_digests() therefore has to run before the
 * first load from a file.
 */
#include <cstring>
#include <string>

#include "cli/input_error.h"
#include "files/shared_object.h"
#include "moteswarm_version.h"
#include "parts/part.h"

namespace {

constexpr const char* part_dir_from_executable = MOTESWARM_PART_DIR;

std::vector<PartDigest>& recorded_digests()
{
    static std::vector<PartDigest> digests;
    return digests;
}

const char* recorded_digest(const char* name)
{
    for (const PartDigest& part : recorded_digests()) {
        if (std::strcmp(part.name, name) == 0)
            return part.digest;
    }
    return nullptr;
}

} // namespace

// Replaces the whole list and copies only the pointers, so the strings must outlive every later
// part_entry().
void record_part_digests(const std::vector<PartDigest>& digests) { recorded_digests() = digests; }

const void* part_entry(const char* name, const PartHeader* linked, size_t entry_size)
{
    if (linked != nullptr)
        return linked->entry;
    // For "window" the file is libmoteswarm-window.so; lexically_normal() folds ".." by text
    // alone, without following links.
    const std::string path = (program_directory() / part_dir_from_executable
        / ("libmoteswarm-" + std::string(name) + ".so"))
                                 .lexically_normal()
                                 .string();
    const std::string what = std::string("the program's ") + name + " part " + path;
    const char* recorded = recorded_digest(name);
    if (recorded == nullptr)
        throw InputError(what + " has no digest recorded in this program: reinstall the program");
    if (shared_object_digest(path, what) != recorded)
        throw InputError(what + " is damaged or is not the one this program was built with: reinstall the program");
    // Never closed: the part's code is in use until the program ends.
    void* handle = open_shared_object(path, what);
    const std::string symbol = "moteswarm_" + std::string(name) + "_part";
    const auto& header = *static_cast<const PartHeader*>(shared_object_symbol(handle, symbol.c_str(), what));
    // A part left from another build would be called through the wrong table.
    if (std::strcmp(header.version, moteswarm_version) != 0)
        throw InputError(
            what + " is from moteswarm " + header.version + ", not " + moteswarm_version + ": reinstall the program");
    // Equal versions do not prove equal tables: a third function pointer would grow EncoderPart
    // from 16 to 24 bytes on a 64-bit machine.
    if (header.entry_size != entry_size)
        throw InputError(what + " was built from other sources than this program: reinstall the program");
    return header.entry;
}
