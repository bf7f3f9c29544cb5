#pragma once

#include <string>

// A digest of what the dynamic loader reads of a shared object: its ELF
// header, its program headers and the bytes of every loaded segment. Strip
// leaves all of these as they were but the header's fields that locate the
// section headers, which the digest leaves out, so that the digest the build
// records of an object holds for the stripped copy a package installs.

// The digest of the file at `path` as 32 hexadecimal digits, or empty when
// its headers name no segments inside it (which the caller reports).
std::string loaded_digest(const std::string& path);
