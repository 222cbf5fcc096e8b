#pragma once

// What the C library's allocator does on this process's main heap, seen from the outside: whether
// the program's set-up (os::tuneAllocator) is in effect, whatever the source says.
namespace bench {

struct AllocatorBehaviour
{
    bool megabyteFromHeap = false; // a 1 MB block comes from the heap, not a mapping of its own
    double growthMb = 0; // how far the heap grew when it had to grow
    double keptMb = 0; // free memory the heap keeps after its blocks are freed
};

// Grows the heap by a few blocks and frees them again. Call it at the start of the program, on
// the main thread, before other threads allocate.
AllocatorBehaviour probeAllocator();

} // namespace bench
