// GENUTIL: the module registry, module start-up and small utilities.
//
// Module start-up
// ---------------
// No module-level object is built by a static constructor, so nothing depends
// on the order in which the linker runs them. Each module declares in its
// header `void start_<module>()` (start_generr, start_keyboard, start_guivga,
// ...), which builds the module's objects and then registers the module with
// `registry.add_program(name, version, "Vornick", date)`. morvane_startup()
// (app/startup.h) calls the start functions in one fixed order. A start
// function does nothing when called again (tests call them freely).
//
// A module-level object takes one of two forms:
//
// 1. A class with a constexpr default constructor is a plain global, set up by
//    the start function (a `constinit` global is alive from program load):
//        constinit KEYBOARD_TYPE keyboard;              // keyboard.cpp
//
// 2. Any other class lives in module_object<T> storage, which holds nothing
//    until the start function builds it in place; the global is a reference:
//        extern ERROR_TYPE& error_handler;              // generr.h
//        constinit module_object<ERROR_TYPE> error_handler_object;   // generr.cpp
//        constinit ERROR_TYPE& error_handler = error_handler_object.object();
//        void start_generr() {
//            if (!error_handler_object.construct())     // already started
//                return;
//            registry.add_program("GENERR", "0.1b", "Vornick", "19 May 1998");
//        }
//    construct(args...) builds the object once and has it destroyed at exit by
//    std::atexit, so objects go in reverse order of construction, after every
//    at-exit routine registered later (the log's close runs before them).
//    Using such an object before its start function ran is an error.
//
// The registry itself is form 1: it starts as zeroed storage and sets itself
// up on first use, whether that is start_genutil() or an early add_program.
#pragma once

#include <cstdio>
#include <new>
#include <utility>

#include "foundation/generr.h"

namespace module_exit {
// Queues the destruction of one built object for program exit; fatal when the
// queue (256 objects) is full. object is not owned.
void queue(void (*destroy)(void*), void* object);
} // namespace module_exit

// Storage for one module-level object of class T, built by construct().
template <class T>
class module_object {
public:
    constexpr module_object() noexcept : empty_{} {}
    ~module_object() {}
    module_object(const module_object&) = delete;
    module_object& operator=(const module_object&) = delete;

    // The object; valid once construct() has run.
    constexpr T& object() noexcept { return object_; }
    bool constructed() const noexcept { return constructed_; }

    // Builds the object with args and queues its destruction at exit; false
    // (and nothing done) when it was already built.
    template <class... A>
    bool construct(A&&... args) {
        if (constructed_)
            return false;
        ::new (static_cast<void*>(&object_)) T(std::forward<A>(args)...);
        constructed_ = true;
        module_exit::queue(&module_object::destroy_object, this);
        return true;
    }

private:
    static void destroy_object(void* self) {
        auto* storage = static_cast<module_object*>(self);
        if (storage->constructed_) {
            storage->constructed_ = false;
            storage->object_.~T();
        }
    }

    union {
        char empty_;
        T object_;
    };
    bool constructed_ = false;
};

// One registered module; owns its four texts (create_ptr copies, may be null).
class REG_PROGRAM {
public:
    char* name = nullptr;
    char* version = nullptr;
    char* author = nullptr;
    char* date = nullptr;

    REG_PROGRAM() = default;
    ~REG_PROGRAM();
    REG_PROGRAM(const REG_PROGRAM&) = delete;
    REG_PROGRAM& operator=(const REG_PROGRAM&) = delete;

    void destroy();
};

constexpr unsigned short MAX_PROGRAMS = 20;

// The module registry.
class REG_TYPE {
public:
    short initialized = 0;                    // 1 once set up
    REG_PROGRAM* programs[MAX_PROGRAMS] = {}; // owned, registration order; null when free
    unsigned short num_programs = 0;

    // Tag of the constructor that leaves the registry as zeroed storage.
    struct zeroed_t {};
    static constexpr zeroed_t zeroed{};

    // Zeroed storage that sets itself up on first use.
    constexpr explicit REG_TYPE(zeroed_t) noexcept {}
    // A registry set up at once ("GENUTIL" registered first).
    REG_TYPE();
    ~REG_TYPE();
    REG_TYPE(const REG_TYPE&) = delete;
    REG_TYPE& operator=(const REG_TYPE&) = delete;

    // Sets the registry up and registers "GENUTIL" unless already done.
    void setup();
    // Registers a module (copies of the texts); 0 with err_code 7 when full.
    short add_program(const char* name, const char* version, const char* author, const char* date);
    // Record at index, owned by the registry; null with err_code 5 beyond the count.
    REG_PROGRAM* get_program(const unsigned short index);
    unsigned short count_programs();
    // Writes the module list to file (not owned); flags: 1 name, 2 version, 4 date, 8 author.
    void fwrite_modules(std::FILE* file, const short flags);
    void destroy();
};

// The one registry; alive from program load, set up by start_genutil().
extern REG_TYPE registry;

// Sets the registry up (registering "GENUTIL" first); does nothing the second time.
void start_genutil();

boolean isprintable(const char ch);
boolean ispunctuation(const char ch);

// The rest of this header is the library's interface for other programs: the editor calls none.
// Runs a function (not owned; may be null) when constructed.
class AUTORUN_TYPE {
public:
    explicit AUTORUN_TYPE(void (*function)());
};

boolean iscomment(const char ch);
boolean isextpunct(const char ch);
unsigned short pow2(const short n);
unsigned long powl2(const short n);
short sign(const short x);
void swap(short& a, short& b);
