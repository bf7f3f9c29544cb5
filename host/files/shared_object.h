#pragma once

#include <filesystem>
#include <string>

// dlopen of one named file, for the add-on and the program's own parts alike,
// with a message for each way it fails. `what` names the file in every
// message ("add-on PATH").

// Opens the shared object at `path` with RTLD_NOW | RTLD_LOCAL after checking
// that it is a regular file that this machine can map. Throws InputError:
// "WHAT: reason" when it cannot be read, "WHAT is not a loadable shared
// object: reason" when it is no such object.
void* open_shared_object(const std::string& path, const std::string& what);

// The digest of what dlopen would map of the file at `path`
// (files/object_digest.h), once the file passed the checks that
// open_shared_object makes first; throws InputError as it does.
std::string shared_object_digest(const std::string& path, const std::string& what);

// The address of `symbol` in an object open_shared_object opened. Closes the
// object and throws InputError "WHAT has no SYMBOL: reason" when it is not there.
void* shared_object_symbol(void* handle, const char* symbol, const std::string& what);

// The directory of this program's executable, whichever link started it:
// the add-on and the parts are found from it. Throws std::runtime_error.
std::filesystem::path program_directory();
