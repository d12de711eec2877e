/*
 * Hands out zero-filled char arrays and string copies, and reports the state of the heap. Both
 * create_ptr forms go through allocate(), which ends the program through bug() when memory runs
 * out, so callers need no check for failure. The usage figures ask the heap check first and give 0
 * unless it answers 2.
 */
#include "foundation/genmem.h"

#include <cstring>
#include <new>

#include "foundation/generr.h"
#include "foundation/genutil.h"
#include "platform/heapinfo.h"

namespace {

char* allocate(const unsigned size) {
    // The empty parentheses zero the block. nothrow turns a failure into null, so it reaches bug()
    // instead of throwing.
    char* block = new (std::nothrow) char[size]();
    if (!block)
        bug("Could not allocate memory for pointer!", "create_ptr() - *temp_ptr (%u)", size);
    return block;
}

} // namespace

char* create_ptr(const char* text) {
    if (!text)
        return nullptr;
    // Counts the terminator: "Ok" takes 3 bytes.
    const auto size = static_cast<unsigned>(std::strlen(text) + 1);
    char* block = allocate(size);
    std::memcpy(block, text, size);
    return block;
}

void* create_ptr(const unsigned size) {
    if (size == 0)
        return nullptr;
    return allocate(size);
}

void delete_ptr(void* block) {
    // The cast restores the type the block was allocated with; delete[] on a void pointer is
    // undefined.
    delete[] static_cast<char*>(block);
}

unsigned long get_memleft() {
    return platform::heap_free();
}

unsigned long get_memused() {
    // Each call runs the heap check again, and the block figures are read only from a sound heap.
    if (get_heapcheck() != 2)
        return 0;
    return platform::heap_used();
}

unsigned long get_memtotal() {
    if (get_heapcheck() != 2)
        return 0;
    return platform::heap_used() + platform::heap_free();
}

int (*heap_check_function)() = platform::heap_check;

int get_heapcheck() {
    return heap_check_function();
}

const char* get_heapstring() {
    switch (get_heapcheck()) {
        case -1:
            return "Corrupt";
        case 1:
            return "Empty";
        case 2:
            return "Ok";
        default:
            return "Undefined";
    }
}

void start_genmem() {
    static bool started = false;
    if (started)
        return;
    started = true;
    registry.add_program("GENMEM", "0.1b", "Vornick", "19 May 1998");
}
