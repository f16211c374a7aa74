#include "model/LargeBuffers.h"

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <string>
#include <system_error>

#ifndef MADV_COLLAPSE
#define MADV_COLLAPSE 25 // Linux 6.1
#endif
#ifndef MADV_POPULATE_WRITE
#define MADV_POPULATE_WRITE 23 // Linux 5.14
#endif

namespace Quorvel {

namespace {

// Below this a buffer holds at most one whole large page, which is not worth splitting the
// mapping for, nor a thread.
constexpr qsizetype largeBufferBytes = 4 * 1024 * 1024;

constexpr std::uintptr_t largePage = largePageRoom;

// What the allocator (16 bytes) and a Qt container (16 bytes and a terminating null) put around
// a buffer's bytes in its allocation, with room to spare.
constexpr qsizetype headerRoom = 64;

// How much the faulting thread takes at a time: it looks whether the buffer is filled between
// steps, so this bounds how long the writer waits for it at the end.
constexpr std::uintptr_t faultingStep = 512 * 1024;

struct PageRange {
    std::uintptr_t begin = 0;
    std::uintptr_t end = 0;
};

// Only whole pages inside the buffer, since what lies around it may belong to other allocations;
// except that a buffer that starts in the first small page of a large page, or ends in the last
// one, takes in that large page whole, as a buffer sized by largePageCapacity does: the rest of
// that small page is its allocation's headers, which the advice cannot harm.
PageRange wholePages(void *data, qsizetype size)
{
    const auto page = std::uintptr_t(sysconf(_SC_PAGESIZE));
    const auto first = std::uintptr_t(data);
    const auto last = first + std::uintptr_t(size);
    auto begin = (first + page - 1) & ~(page - 1);
    auto end = last & ~(page - 1);
    if (size >= largeBufferBytes) {
        const auto largeBegin = first & ~(largePage - 1);
        const auto largeEnd = (last + largePage - 1) & ~(largePage - 1);
        if (first - largeBegin < page)
            begin = largeBegin;
        if (largeEnd - last < page)
            end = largeEnd;
    }
    return { begin, std::max(begin, end) };
}

// Whether the system gives large pages to memory that asks for them.
bool largePagesOnRequest()
{
    static const bool available = [] {
        std::ifstream setting("/sys/kernel/mm/transparent_hugepage/enabled");
        std::string line;
        std::getline(setting, line);
        return line.find("[always]") != std::string::npos || line.find("[madvise]") != std::string::npos;
    }();
    return available;
}

} // namespace

bool isLargeBuffer(qsizetype bytes)
{
    return bytes >= largeBufferBytes;
}

void preferLargePages(void *data, qsizetype size)
{
    if (!data || size < largeBufferBytes)
        return;
    const PageRange pages = wholePages(data, size);
    if (pages.end <= pages.begin)
        return;
    madvise(reinterpret_cast<void *>(pages.begin), pages.end - pages.begin, MADV_HUGEPAGE);
    // The allocator and the container wrote their headers before the advice, so the first large
    // page of a buffer that starts with one is already being served in small pages: made one
    // large page now, with the headers in it, before the rest of it is written.
    if (std::uintptr_t(data) > pages.begin && std::uintptr_t(data) - pages.begin < largePage
        && pages.end - pages.begin >= largePage)
        madvise(reinterpret_cast<void *>(pages.begin), largePage, MADV_COLLAPSE);
}

qsizetype largePageLead(const void *data, qsizetype bytes)
{
    if (bytes < largeBufferBytes)
        return 0;
    return qsizetype((largePage - std::uintptr_t(data) % largePage) % largePage);
}

qsizetype largePageCapacity(qsizetype bytes)
{
    if (bytes < largeBufferBytes)
        return bytes;
    const auto pages = (std::uintptr_t(bytes + headerRoom) + largePage - 1) / largePage;
    return qsizetype(pages * largePage) - headerRoom;
}

FreshPages::FreshPages(void *data, qsizetype size)
{
    if (!data || size < largeBufferBytes)
        return;
    preferLargePages(data, size);
    const PageRange pages = wholePages(data, size);
    // Whole large pages take a handful of faults, each cheaper than a thread's start, and a thread
    // faulting them in would only compete with the writer for the processor.
    if (pages.begin % largePage == 0 && pages.end % largePage == 0 && largePagesOnRequest())
        return;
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
