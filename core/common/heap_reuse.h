#pragma once

#include <cstddef>

// Lets the process keep the memory it frees for its next allocations rather than hand it back
// to the system at once. Writing a PDF allocates and frees a few hundred kB for every page;
// given back each time, that memory is faulted in afresh for the next page, which took more
// time than drawing the label. The peak stays the same; freed memory beyond the limits below
// still goes back.
void keepFreedMemoryForReuse();

// Asks the system to back a large block not yet written with large pages. Filling a block of
// tens of MB page by small page costs a fault every 4 kB, which in a virtual machine took as
// long as all the work done with the block. Only the whole 2 MB pages inside the block are
// asked for; a small block is left as it is.
void preferLargePages(void* data, std::size_t bytes);
