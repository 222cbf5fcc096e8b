#include "platform/os/Allocator.h"

// The C library says who it is in <features.h>; without that header read first, the test below
// would see no C library at all and the settings would compile away.
#if __has_include(<features.h>)
#include <features.h>
#endif

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace os {

void tuneAllocator()
{
#if defined(__GLIBC__)
    // Blocks up to 32 MB come from the heap, and up to 64 MB of free heap stay with the program.
    // A heap grows by 64 MB more than it needs at a time (address space, backed by memory only
    // once used): the script thread's and the printing thread's heaps otherwise grow and shrink
    // the system's way again and again, page by page of a long report.
    mallopt(M_MMAP_THRESHOLD, 32 << 20);
    mallopt(M_TRIM_THRESHOLD, 64 << 20);
    mallopt(M_TOP_PAD, 64 << 20);
#endif
}

} // namespace os
