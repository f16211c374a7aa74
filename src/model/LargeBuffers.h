#pragma once

#include <QtGlobal>

#include <atomic>
#include <cstring>
#include <thread>
#include <type_traits>

namespace Quorvel {

// A library file or the text of a name can run to tens of megabytes, and every 4 KB page of fresh
// memory costs a fault the first time it is written; on a virtual machine that is several times
// the work of the writing itself. Where the system hands out 2 MB pages on request, a buffer of
// that size asks for them before it is filled. Smaller buffers are left alone, and a system
// without such pages simply ignores the request.
void preferLargePages(void *data, qsizetype size);

// Whether a buffer of this many bytes is large: one the functions here do anything for.
bool isLargeBuffer(qsizetype bytes);

// The capacity, in bytes, to reserve for a large buffer of `bytes` that is about to be filled: a
// little more, so that the whole allocation, with the allocator's and the container's headers,
// is a whole number of large pages. The allocator gives a buffer that large a mapping of its own,
// which the system then starts on a large page; otherwise the buffer's first and last 2 MB would
// be left to small pages, which on a virtual machine cost as much to fault in as all the rest.
// A small buffer needs exactly its bytes.
qsizetype largePageCapacity(qsizetype bytes);

// Where to begin `bytes` in a buffer at `data` that has room for them and one large page more
// (largePageCapacity(bytes + largePageRoom)): for a large buffer, this many bytes in, where the
// next large page begins, so that every page the bytes fill is a whole large page and none is
// shared with the allocation's headers; those the system would go on serving in small pages.
// Zero for a small buffer.
inline constexpr qsizetype largePageRoom = 2 * 1024 * 1024;
qsizetype largePageLead(const void *data, qsizetype bytes);

// Reserves room in `array` (a QByteArray or a QString) for `total` elements, those it holds kept
// at the start of them. For a large buffer they begin past a lead (largePageLead), moved there,
// and the large pages are asked for before anything, the array's terminator included, is
// written beyond it. Returns the lead, in elements: the array holds it in front of its elements,
// to be dropped with remove(0, lead) once they are written, which moves where the array starts,
// not its memory.
template <typename Array>
qsizetype reserveOnLargePages(Array &array, qsizetype total)
{
    constexpr auto unit = qsizetype(sizeof(std::remove_reference_t<decltype(*array.data())>));
    if (!isLargeBuffer(total * unit)) {
        array.reserve(total);
        return 0;
    }
    const qsizetype kept = array.size();
    array.reserve(largePageCapacity(total * unit + largePageRoom) / unit);
    const qsizetype lead = largePageLead(array.constData(), total * unit) / unit;
    preferLargePages(array.data() + lead, (array.capacity() - lead) * unit);
    array.resize(lead + kept);
    std::memmove(static_cast<void *>(array.data() + lead), array.constData(), std::size_t(kept * unit));
    return lead;
}

// A large buffer about to be filled from its start, as a file is read into it or a long text
// decoded: besides asking for large pages, unless it is made of them whole, a second thread
// faults its pages in from the end backwards while the caller writes from the front, so that the
// first touch costs about half the time. The pages' contents are never changed by it. Destroyed
// before the buffer is freed or moved: the destructor stops the thread and waits for it, which
// takes at most one step.
class FreshPages
{
public:
    FreshPages(void *data, qsizetype size);
    ~FreshPages();
    Q_DISABLE_COPY_MOVE(FreshPages)

private:
    std::atomic<bool> m_filled { false };
    std::thread m_faulting;
};

} // namespace Quorvel
