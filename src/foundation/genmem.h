// GENMEM: every heap block of the program, and the heap figures.
#pragma once

// Blocks made here are new char[] arrays owned by the caller: free them with
// delete[] (or delete_ptr for the void* form). Allocation failure is fatal.

// Copy of text with its terminator; null for null.
char* create_ptr(const char* text);
// Zero-filled block of size bytes; null for 0.
void* create_ptr(const unsigned size);
// Frees a block made by either create_ptr; null is ignored.
void delete_ptr(void* block);

// Free memory the system still has for the program, in bytes.
unsigned long get_memleft();
// Bytes in heap blocks in use; 0 unless the heap check reports a sound heap.
unsigned long get_memused();
// get_memused() + get_memleft(); 0 unless the heap is sound.
unsigned long get_memtotal();
// -1 corrupt, 1 empty, 2 sound.
int get_heapcheck();
// The check get_heapcheck() asks, platform::heap_check unless a test replaces it.
extern int (*heap_check_function)();
// "Corrupt", "Empty", "Ok" or "Undefined" for get_heapcheck().
const char* get_heapstring();

// Registers "GENMEM"; does nothing the second time.
void start_genmem();
