#pragma once

#include <cstddef>
#include <memory>
#include <vector>

// Which pages of a block of memory were written since the last look, told by
// the kernel without reading the memory: the block is registered for
// userfaultfd write-protection in its asynchronous mode, where a write to a
// protected page marks the page written and goes on, with no fault for the
// program to handle; PAGEMAP_SCAN reports the written pages and protects
// them again in one call. Linux has both from 6.7.
class WrittenPages {
public:
    // A byte range of the block, [begin, end).
    struct Run {
        size_t begin;
        size_t end;
    };

    // Null where the kernel cannot do it (or refuses). Every page starts
    // protected: what is written from now on is told.
    static std::unique_ptr<WrittenPages> watch(const void* block, size_t bytes);
    ~WrittenPages();

    WrittenPages(const WrittenPages&) = delete;
    WrittenPages& operator=(const WrittenPages&) = delete;

    enum class Then { protect_again, leave_open };

    // The runs of bytes of the block on pages written since they were last
    // protected, in order and cut to the block; with protect_again they are
    // protected again. A write to a protected page costs a trip into the
    // kernel of about a microsecond, as much as hashing the page: pages
    // written frame after frame are cheaper left open a while. False, with
    // nothing told, if the kernel failed: then any byte may have changed.
    bool take(std::vector<Run>& runs, Then then = Then::protect_again);

private:
    WrittenPages(int uffd, int pagemap, const void* block, size_t bytes);

    int fUffd;
    int fPagemap;
    size_t fBlock;
    size_t fBytes;
    size_t fFirstPage; // the block's first page and the end of its last
    size_t fPagesEnd;
    std::vector<unsigned char> fRegions;
};
