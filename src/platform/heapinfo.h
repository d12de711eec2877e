// Heap figures of the host allocator.
#pragma once

namespace platform {

// Bytes in heap blocks in use.
unsigned long heap_used();
// Free memory the system reports for the program, in bytes.
unsigned long heap_free();
// 2 when the allocator is sound, 1 when it holds no blocks, -1 when corrupt.
int heap_check();

} // namespace platform
