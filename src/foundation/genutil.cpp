/*
 * Keeps the table of registered modules and the queue of objects to destroy at exit, and adds
 * small character and number helpers. add_program() sets up a table that is still blank, and
 * setup() in turn calls add_program() for GENUTIL, so either may come first. Both stores have
 * fixed sizes: a full table gives an error code, a full queue goes to bug().
 */
#include "foundation/genutil.h"

#include <cstdlib>
#include <cstring>

#include "foundation/fileutil.h"
#include "foundation/genmem.h"

constinit REG_TYPE registry{REG_TYPE::zeroed};

namespace module_exit {

namespace {

struct queued {
    void (*destroy)(void*);
    void* object;
};

constexpr int capacity = 256;
constinit queued objects[capacity] = {};
constinit int count = 0;

// Each queued object has its own at-exit registration, so the objects are
// destroyed in reverse order, interleaved with the other at-exit routines.
void destroy_last() {
    if (count == 0)
        return;
    const queued last = objects[--count];
    last.destroy(last.object);
}

} // namespace

void queue(void (*destroy)(void*), void* object) {
    // Capacity is tested first, so a full queue adds no at-exit registration. One registration per
    // stored object keeps the calls of destroy_last() and the entries equal in number.
    if (count >= capacity || std::atexit(destroy_last) != 0)
        bug("Could not allocate memory for pointer!", "module_exit::queue() - objects[%d]", count);
    objects[count++] = {destroy, object};
}

} // namespace module_exit

REG_PROGRAM::~REG_PROGRAM() {
    destroy();
}

void REG_PROGRAM::destroy() {
    for (char** text : {&name, &version, &author, &date}) {
        // Clearing the pointers lets destroy() run again, as it does when the destructor follows
        // an explicit call, without deleting a text twice.
        delete[] * text;
        *text = nullptr;
    }
}

REG_TYPE::REG_TYPE() {
    setup();
}

REG_TYPE::~REG_TYPE() {
    destroy();
}

void REG_TYPE::setup() {
    if (initialized)
        return;
    for (REG_PROGRAM*& program : programs)
        program = nullptr;
    num_programs = 0;
    // Set before add_program(), which would otherwise call setup() again without end.
    initialized = 1;
    add_program("GENUTIL", "1.0", "Vornick", "19 May 1998");
}

short REG_TYPE::add_program(const char* name, const char* version, const char* author,
                            const char* date) {
    if (!initialized)
        setup();
    if (num_programs >= MAX_PROGRAMS) {
        err_code = 7;
        return 0;
    }
    REG_PROGRAM*& slot = programs[num_programs];
    // A record left at the next free index is reused: its old texts are freed before the new
    // copies overwrite the pointers.
    if (slot) {
        write_log_entry("Warning: REG_TYPE::*programs[%d] already exists!", num_programs);
        slot->destroy();
    } else {
        slot = new (std::nothrow) REG_PROGRAM;
        if (!slot) {
            const auto length = [](const char* text) {
                return text ? static_cast<unsigned>(std::strlen(text)) : 0U;
            };
            bug(err_code, "REG_TYPE::add_program() - *programs[%d] (%u)", num_programs,
                length(name) + length(version) + length(author) + length(date) + 16);
        }
    }
    slot->name = create_ptr(name);
    slot->version = create_ptr(version);
    slot->author = create_ptr(author);
    slot->date = create_ptr(date);
    ++num_programs;
    err_code = 0;
    return 1;
}

// The unsigned index turns a negative argument into a large one: -1 arrives as 65535 and fails the
// range test.
REG_PROGRAM* REG_TYPE::get_program(const unsigned short index) {
    if (index < num_programs) {
        err_code = 0;
        return programs[index];
    }
    err_code = 5;
    return nullptr;
}

unsigned short REG_TYPE::count_programs() {
    return num_programs;
}

void REG_TYPE::fwrite_modules(std::FILE* file, const short flags) {
    if (!file) {
        err_code = 8;
        return;
    }
    std::fprintf(file, "%u Modules currently in use.\n", num_programs);
    if (flags != 0) {
        const auto text = [](const char* value) { return value ? value : "NULL"; };
        for (unsigned i = 1; i <= num_programs; ++i) {
            std::fprintf(file, "     %u) ", i);
            const REG_PROGRAM* program = programs[i - 1];
            if (!program) {
                std::fputs("Pointer = NULL!\n", file);
                continue;
            }
            if (flags & 1)
                std::fprintf(file, "Program: %s\n", text(program->name));
            if (flags & 2)
                std::fprintf(file, "         Version: %s\n", text(program->version));
            if (flags & 4)
                std::fprintf(file, "         Date: %s\n", text(program->date));
            if (flags & 8)
                std::fprintf(file, "         Created By: %s\n", text(program->author));
        }
    }
    err_code = 0;
}

// initialized stays 1, so an add_program() after this fills slot 0 without registering GENUTIL
// again.
void REG_TYPE::destroy() {
    for (REG_PROGRAM*& program : programs) {
        delete program;
        program = nullptr;
    }
    num_programs = 0;
}

void start_genutil() {
    registry.setup();
}

AUTORUN_TYPE::AUTORUN_TYPE(void (*function)()) {
    if (function)
        function();
}

boolean iscomment(const char ch) {
    return ch == ';' || ch == '#';
}

boolean isprintable(const char ch) {
    // As a signed char, bytes from 128 up turn negative and fail the test whatever the sign of
    // plain char: 0xE9 becomes -23.
    const auto code = static_cast<signed char>(ch);
    return code >= 32 && code <= 126;
}

boolean ispunctuation(const char ch) {
    const auto code = static_cast<unsigned char>(ch);
    return code == ' ' || code == '-' || code == '/' || code == '\\';
}

boolean isextpunct(const char ch) {
    const auto code = static_cast<unsigned char>(ch);
    if (code >= 252)
        return 1;
    // strchr() also matches the terminator, so a zero byte has to be ruled out first.
    return code != 0 && std::strchr(" !\"'(),-.:;?[]`", code) != nullptr;
}

unsigned short pow2(const short n) {
    // 0 marks an exponent out of range, since no power of two is 0. The largest that fits 16 bits
    // is 15, giving 32768.
    if (n < 0 || n > 15)
        return 0;
    return static_cast<unsigned short>(1U << n);
}

unsigned long powl2(const short n) {
    if (n < 0 || n > 31)
        return 0;
    return 1UL << n;
}

short sign(const short x) {
    return x > 0 ? 1 : (x < 0 ? -1 : 0);
}

void swap(short& a, short& b) {
    // XOR of an object with itself gives 0, so swapping a variable with itself would wipe it.
    // Otherwise 5 and 3 pass through a = 6, b = 5, a = 3.
    if (&a == &b)
        return;
    a = static_cast<short>(a ^ b);
    b = static_cast<short>(a ^ b);
    a = static_cast<short>(a ^ b);
}
