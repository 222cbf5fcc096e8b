#pragma once

namespace os {

// Lets the C library keep freed memory for reuse instead of handing it back to the system at
// once. Printing a report allocates and frees a few hundred kilobytes per page (the PDF writer's
// compression), and mapping and returning those blocks each time costs more than the work.
// Called once, at the start of a program.
void tuneAllocator();

} // namespace os
