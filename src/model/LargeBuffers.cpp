#include "model/LargeBuffers.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>

namespace Quorvel {

namespace {

// Below this a buffer holds at most one whole large page, which is not worth splitting the
// mapping for.
constexpr qsizetype largeBufferBytes = 4 * 1024 * 1024;

} // namespace

void preferLargePages(void *data, qsizetype size)
{
    if (!data || size < largeBufferBytes)
        return;
    // Only whole pages inside the buffer: what lies around it may belong to other allocations.
    const auto page = std::uintptr_t(sysconf(_SC_PAGESIZE));
    const auto begin = (std::uintptr_t(data) + page - 1) & ~(page - 1);
    const auto end = (std::uintptr_t(data) + std::uintptr_t(size)) & ~(page - 1);
    if (end > begin)
        madvise(reinterpret_cast<void *>(begin), end - begin, MADV_HUGEPAGE);
}

} // namespace Quorvel
