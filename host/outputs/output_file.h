#pragma once

#include <sys/types.h>

#include <cstddef>
#include <string>

// One output of a run, which must never be left half written. A regular file
// (or a missing one) is written to a temporary file beside it, named
// .NAME.moteswarm-XXXXXX, and renamed over it only once complete and synced:
// until then, and after any failure, whatever was at the path stays as it
// was. "-" is standard output; a device or a FIFO is written in place, as
// renaming over it would destroy it. A symbolic link is followed, so its
// target is replaced and the link kept.
class OutputFile {
public:
    static constexpr const char* standard_output = "-";

    // Checks that the output can be written (its directory exists and is
    // writable, it is not a directory), so that a run fails before its first
    // frame rather than after its last. Throws std::runtime_error naming the
    // path and the reason.
    explicit OutputFile(const std::string& name);
    // Removes the temporary file unless commit() succeeded.
    ~OutputFile();

    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;

    const std::string& name() const { return fName; }
    // True when two outputs would land in the same file.
    bool same_file(const OutputFile& other) const;

    // Appends bytes. Throws std::runtime_error with the path and strerror;
    // WriteClosed when the reader of standard output or a FIFO has gone.
    void write(const void* data, size_t size);
    // Syncs the file and moves it into place.
    void commit();

private:
    enum class Kind { replaced, in_place, standard_output };

    void open();
    [[noreturn]] void fail(const char* what, int error) const;

    std::string fName;
    Kind fKind = Kind::replaced;
    std::string fTarget; // the file to replace, links resolved
    std::string fTemporary;
    mode_t fMode = 0;
    int fFd = -1;
    bool fCommitted = false;
};

// The reader went away (EPIPE): nothing to tell it, and no one to tell.
struct WriteClosed {};
