#include "model/LargeBuffers.h"

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <system_error>

#ifndef MADV_POPULATE_WRITE
#define MADV_POPULATE_WRITE 23 // Linux 5.14
#endif

namespace Quorvel {

namespace {

// Below this a buffer holds at most one whole large page, which is not worth splitting the
// mapping for, nor a thread.
constexpr qsizetype largeBufferBytes = 4 * 1024 * 1024;

// How much the faulting thread takes at a time: it looks whether the buffer is filled between
// steps, so this bounds how long the writer waits for it at the end.
constexpr std::uintptr_t faultingStep = 512 * 1024;

struct PageRange {
    std::uintptr_t begin = 0;
    std::uintptr_t end = 0;
};

// Only whole pages inside the buffer: what lies around it may belong to other allocations.
PageRange wholePages(void *data, qsizetype size)
{
    const auto page = std::uintptr_t(sysconf(_SC_PAGESIZE));
    const auto begin = (std::uintptr_t(data) + page - 1) & ~(page - 1);
    const auto end = (std::uintptr_t(data) + std::uintptr_t(size)) & ~(page - 1);
    return { begin, std::max(begin, end) };
}

} // namespace

void preferLargePages(void *data, qsizetype size)
{
    if (!data || size < largeBufferBytes)
        return;
    const PageRange pages = wholePages(data, size);
    if (pages.end > pages.begin)
        madvise(reinterpret_cast<void *>(pages.begin), pages.end - pages.begin, MADV_HUGEPAGE);
}

FreshPages::FreshPages(void *data, qsizetype size)
{
    if (!data || size < largeBufferBytes)
        return;
    preferLargePages(data, size);
    const PageRange pages = wholePages(data, size);
    try {
        m_faulting = std::thread([this, pages] {
            // Faulting a page in as a write would, without writing it: the writer's bytes are safe
            // whichever of the two comes first. A system that cannot do this stops at the first step.
            for (std::uintptr_t end = pages.end; end > pages.begin && !m_filled.load(std::memory_order_relaxed);) {
                const std::uintptr_t begin = end - std::min(faultingStep, end - pages.begin);
                if (madvise(reinterpret_cast<void *>(begin), end - begin, MADV_POPULATE_WRITE) != 0)
                    return;
                end = begin;
            }
        });
    } catch (const std::system_error &) {
        // No thread to be had: the writer faults the pages in as it goes.
    }
}

FreshPages::~FreshPages()
{
    m_filled.store(true, std::memory_order_relaxed);
    if (m_faulting.joinable())
        m_faulting.join();
}

} // namespace Quorvel
