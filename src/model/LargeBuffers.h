#pragma once

#include <QtGlobal>

namespace Quorvel {

// A library file or the text of a name can run to tens of megabytes, and every 4 KB page of fresh
// memory costs a fault the first time it is written; on a virtual machine that is several times
// the work of the writing itself. Where the system hands out 2 MB pages on request, a buffer of
// that size asks for them before it is filled. Smaller buffers are left alone, and a system
// without such pages simply ignores the request.
void preferLargePages(void *data, qsizetype size);

} // namespace Quorvel
