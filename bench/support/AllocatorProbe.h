#pragma once

// What the C library's allocator does on this process's main heap, seen from the outside: whether
// the program's set-up (os::tuneAllocator) is in effect, whatever the source says.
namespace bench {

struct AllocatorBehaviour
{
    double growthMb = 0; // how far the heap grew when it had to grow
    double keptMb = 0; // free memory the heap keeps after its blocks are freed
};

// Grows the heap by blocks of 64 KB until it grows once, and frees them again. Call it at the start
// of the program, on the main thread, before other threads allocate.
AllocatorBehaviour probeAllocator();

} // namespace bench
