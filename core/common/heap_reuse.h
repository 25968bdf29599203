#pragma once

// Lets the process keep the memory it frees for its next allocations rather than hand it back
// to the system at once. Writing a PDF allocates and frees a few hundred kB for every page;
// given back each time, that memory is faulted in afresh for the next page, which took more
// time than drawing the label. The peak stays the same; freed memory beyond the limits below
// still goes back.
void keepFreedMemoryForReuse();
