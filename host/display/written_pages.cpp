#include "display/written_pages.h"

#include <fcntl.h>
#include <linux/userfaultfd.h>
#include <sys/ioctl.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>

// Debian 12's kernel headers (6.1) predate the asynchronous mode and the
// scan; their values are the kernel's stable interface.
#ifndef UFFD_FEATURE_WP_UNPOPULATED
#define UFFD_FEATURE_WP_UNPOPULATED (1 << 13)
#endif
#ifndef UFFD_FEATURE_WP_ASYNC
#define UFFD_FEATURE_WP_ASYNC (1 << 15)
#endif
#ifndef UFFD_USER_MODE_ONLY
#define UFFD_USER_MODE_ONLY 1
#endif

#ifndef PAGEMAP_SCAN
#define PAGE_IS_WRITTEN (1 << 1)
#define PM_SCAN_WP_MATCHING (1 << 0)
#define PM_SCAN_CHECK_WPASYNC (1 << 1)

struct page_region { // NOLINT(readability-identifier-naming): the kernel's name
    __u64 start;
    __u64 end;
    __u64 categories;
};

struct pm_scan_arg { // NOLINT(readability-identifier-naming): the kernel's name
    __u64 size;
    __u64 flags;
    __u64 start;
    __u64 end;
    __u64 walk_end;
    __u64 vec;
    __u64 vec_len;
    __u64 max_pages;
    __u64 category_inverted;
    __u64 category_mask;
    __u64 category_anyof_mask;
    __u64 return_mask;
};

#define PAGEMAP_SCAN _IOWR('f', 16, struct pm_scan_arg)
#endif

namespace {

// A page written that is not yet registered, or memory the kernel cannot
// protect (shared memory needs this feature too), would go untold.
constexpr __u64 needed_features = UFFD_FEATURE_WP_ASYNC | UFFD_FEATURE_WP_UNPOPULATED | UFFD_FEATURE_WP_HUGETLBFS_SHMEM;

int open_userfaultfd()
{
    // User-mode only needs no privilege where unprivileged userfaultfd is
    // off; kernels before 5.11 know no such flag.
    const int fd = int(syscall(SYS_userfaultfd, O_CLOEXEC | O_NONBLOCK | UFFD_USER_MODE_ONLY));
    return fd >= 0 ? fd : int(syscall(SYS_userfaultfd, O_CLOEXEC | O_NONBLOCK));
}

bool set_up(int uffd, size_t first, size_t length)
{
    uffdio_api api {};
    api.api = UFFD_API;
    api.features = needed_features;
    if (ioctl(uffd, UFFDIO_API, &api) != 0 || (api.features & needed_features) != needed_features)
        return false;
    uffdio_register region {};
    region.range = uffdio_range { first, length };
    region.mode = UFFDIO_REGISTER_MODE_WP;
    if (ioctl(uffd, UFFDIO_REGISTER, &region) != 0)
        return false;
    uffdio_writeprotect protect {};
    protect.range = uffdio_range { first, length };
    protect.mode = UFFDIO_WRITEPROTECT_MODE_WP;
    return ioctl(uffd, UFFDIO_WRITEPROTECT, &protect) == 0;
}

} // namespace

std::unique_ptr<WrittenPages> WrittenPages::watch(const void* block, size_t bytes)
{
    if (bytes == 0)
        return nullptr;
    const int uffd = open_userfaultfd();
    if (uffd < 0)
        return nullptr;
    const int pagemap = open("/proc/self/pagemap", O_RDONLY | O_CLOEXEC);
    std::unique_ptr<WrittenPages> pages(new WrittenPages(uffd, pagemap, block, bytes));
    if (pagemap < 0 || !set_up(uffd, pages->fFirstPage, pages->fPagesEnd - pages->fFirstPage))
        return nullptr;
    // The scan is what the kernel may lack while having the rest: one now
    // says whether it works, and finds nothing written.
    std::vector<Run> none;
    if (!pages->take(none))
        return nullptr;
    return pages;
}

WrittenPages::WrittenPages(int uffd, int pagemap, const void* block, size_t bytes)
    : fUffd(uffd), fPagemap(pagemap), fBlock(reinterpret_cast<uintptr_t>(block)), fBytes(bytes)
{
    const size_t page = size_t(sysconf(_SC_PAGESIZE));
    fFirstPage = fBlock / page * page;
    fPagesEnd = (fBlock + bytes + page - 1) / page * page;
    // Room for every other page written, the most runs there can be, so
    // that one scan reports them all.
    const size_t most_runs = ((fPagesEnd - fFirstPage) / page + 1) / 2 + 1;
    fRegions.resize(most_runs * sizeof(page_region));
}

WrittenPages::~WrittenPages()
{
    // Closing the descriptor unregisters the block, which may already be gone.
    close(fUffd);
    if (fPagemap >= 0)
        close(fPagemap);
}

bool WrittenPages::take(std::vector<Run>& runs, Then then)
{
    runs.clear();
    auto* regions = reinterpret_cast<page_region*>(fRegions.data());
    const size_t capacity = fRegions.size() / sizeof(page_region);
    __u64 from = fFirstPage;
    while (from < fPagesEnd) {
        pm_scan_arg scan {};
        scan.size = sizeof scan;
        scan.flags = PM_SCAN_CHECK_WPASYNC | (then == Then::protect_again ? PM_SCAN_WP_MATCHING : 0);
        scan.start = from;
        scan.end = fPagesEnd;
        scan.vec = reinterpret_cast<uintptr_t>(regions);
        scan.vec_len = capacity;
        scan.category_mask = PAGE_IS_WRITTEN;
        scan.return_mask = PAGE_IS_WRITTEN;
        const long found = ioctl(fPagemap, PAGEMAP_SCAN, &scan);
        if (found < 0) {
            runs.clear();
            return false;
        }
        for (long i = 0; i < found; i++) {
            const size_t begin = std::max<size_t>(regions[i].start, fBlock) - fBlock;
            const size_t end = std::min<size_t>(regions[i].end, fBlock + fBytes) - fBlock;
            if (begin < end)
                runs.push_back(Run { begin, end });
        }
        if (scan.walk_end <= from)
            return false;
        from = scan.walk_end;
    }
    return true;
}
