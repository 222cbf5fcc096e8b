#include "platform/os/Allocator.h"

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace os {

void tuneAllocator()
{
#if defined(__GLIBC__)
    // Blocks up to 32 MB come from the heap, and up to 64 MB of free heap stay with the program.
    mallopt(M_MMAP_THRESHOLD, 32 << 20);
    mallopt(M_TRIM_THRESHOLD, 64 << 20);
#endif
}

} // namespace os
