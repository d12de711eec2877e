/*
 * Keeps copies of caller data in a doubly linked chain, with a current entry that serves as the
 * position for walking, inserting and deleting. The add methods obtain a counted entry from create
 * and then link it, while add_list and move_entry pass existing entries between lists without
 * copying. Deleting or moving an entry clears the current position of the list it leaves, so a
 * walk must start again with goto_head or goto_tail.
 */
#include "foundation/dbllist.h"

#include <cstring>
#include <new>

#include "foundation/generr.h"
#include "foundation/genutil.h"

DBLENTRY::DBLENTRY() : next(nullptr), prev(nullptr), body(nullptr), size(0) {}

DBLENTRY::~DBLENTRY() {
    delete[] body;
    body = nullptr;
    if (prev != nullptr) {
        prev->next = next;
    }
    if (next != nullptr) {
        next->prev = prev;
    }
    next = nullptr;
    prev = nullptr;
}

DBLLIST::DBLLIST()
    : head(nullptr), tail(nullptr), current(nullptr), hold(nullptr), num_entries(0) {}

DBLLIST::~DBLLIST() {
    delete_list();
    num_entries = 0;
}

// The entry is counted before it is linked, so the caller must link it at once or num_entries no
// longer matches the chain. Size 0 leaves body null, and add_head and add_tail then return null
// although the entry was added.
DBLENTRY* DBLLIST::create(const void* data, const unsigned size) {
    hold = new (std::nothrow) DBLENTRY;
    if (hold == nullptr) {
        bug("Could not allocate memory for pointer!", "DBLENTRY *DBLLIST::create() - *hold (%d)",
            static_cast<int>(sizeof(DBLENTRY)));
    }
    if (size > 0) {
        hold->body = new (std::nothrow) unsigned char[size]();
        if (hold->body == nullptr) {
            bug("Could not allocate memory for pointer!",
                "DBLENTRY *DBLLIST::create() - *hold->body (%d)", static_cast<int>(size));
        }
        if (data != nullptr) {
            std::memcpy(hold->body, data, size);
        }
    }
    hold->size = static_cast<unsigned short>(size);
    ++num_entries;
    return hold;
}

void* DBLLIST::add_head(const void* data, const unsigned size) {
    DBLENTRY* entry = create(data, size);
    if (head == nullptr) {
        // Only the first entry becomes current by being added; later additions at either end leave
        // the position alone.
        head = tail = current = entry;
    } else {
        entry->next = head;
        head->prev = entry;
        head = entry;
    }
    return entry->body;
}

void* DBLLIST::add_tail(const void* data, const unsigned size) {
    DBLENTRY* entry = create(data, size);
    if (tail == nullptr) {
        head = tail = current = entry;
    } else {
        entry->prev = tail;
        tail->next = entry;
        tail = entry;
    }
    return entry->body;
}

void* DBLLIST::add_current(const void* data, const unsigned size) {
    if (head == nullptr) {
        return add_tail(data, size);
    }
    if (current == nullptr) {
        current = tail;
        add_tail(data, size);
        return current->body;
    }
    DBLENTRY* entry = create(data, size);
    // The new entry goes in front of current, which stays where it was: A B C with current B
    // becomes A N B C. In front of the head, the new entry becomes the head.
    entry->next = current;
    entry->prev = current->prev;
    if (current->prev != nullptr) {
        current->prev->next = entry;
    } else {
        head = entry;
    }
    current->prev = entry;
    return current->body;
}

void DBLLIST::add_list(DBLLIST* other) {
    if (other == nullptr || other == this || other->head == nullptr) {
        return;
    }
    if (head == nullptr) {
        head = other->head;
    } else {
        tail->next = other->head;
        other->head->prev = tail;
    }
    tail = other->tail;
    num_entries = static_cast<short>(num_entries + other->num_entries);
    // The other list must forget the entries it gave up, or its destructor would delete them a
    // second time. This list's current is untouched, so it stays null if the list was empty.
    other->head = other->tail = other->current = other->hold = nullptr;
    other->num_entries = 0;
}

void DBLLIST::move_entry(DBLLIST* other) {
    if (other == nullptr || other == this || other->current == nullptr) {
        return;
    }
    DBLENTRY* entry = other->current;
    // Both ends of the other list are corrected while the entry's links are intact; the links are
    // overwritten further down, when it joins this list.
    if (entry == other->head) {
        other->head = entry->next;
    }
    if (entry == other->tail) {
        other->tail = entry->prev;
    }
    if (entry->prev != nullptr) {
        entry->prev->next = entry->next;
    }
    if (entry->next != nullptr) {
        entry->next->prev = entry->prev;
    }
    if (other->hold == entry) {
        other->hold = nullptr;
    }
    other->current = nullptr;
    --other->num_entries;

    entry->next = nullptr;
    entry->prev = tail;
    if (tail == nullptr) {
        head = entry;
    } else {
        tail->next = entry;
    }
    tail = entry;
    ++num_entries;
}

short DBLLIST::delete_entry() {
    if (current == nullptr) {
        return 0;
    }
    DBLENTRY* entry = current;
    if (entry == tail) {
        tail = entry->prev;
        if (tail != nullptr) {
            tail->next = nullptr;
        }
    }
    if (entry == head) {
        head = entry->next;
        if (head != nullptr) {
            head->prev = nullptr;
        }
    }
    if (hold == entry) {
        hold = nullptr;
    }
    // The entry's destructor joins its two neighbours, which is what closes the gap when a middle
    // entry goes.
    delete entry;
    --num_entries;
    current = nullptr;
    return 1;
}

void DBLLIST::delete_list() {
    DBLENTRY* entry = head;
    while (entry != nullptr) {
        // The successor is read before the entry is freed, and the links are cut so that the
        // destructor has no neighbours to relink.
        DBLENTRY* following = entry->next;
        entry->next = nullptr;
        entry->prev = nullptr;
        delete entry;
        entry = following;
    }
    head = tail = current = hold = nullptr;
    num_entries = 0;
}

void DBLLIST::destroy() {
    delete_list();
}

void* DBLLIST::goto_head() {
    if (head == nullptr) {
        return nullptr;
    }
    current = head;
    return current->body;
}

void* DBLLIST::goto_tail() {
    if (tail == nullptr) {
        return nullptr;
    }
    current = tail;
    return current->body;
}

// Stepping past the tail leaves current null, and prev cannot step back from there. A null result
// may also mean an entry of size 0, so test current to tell the two apart.
void* DBLLIST::next() {
    if (current == nullptr) {
        return nullptr;
    }
    current = current->next;
    return current != nullptr ? current->body : nullptr;
}

void* DBLLIST::prev() {
    if (current == nullptr) {
        return nullptr;
    }
    current = current->prev;
    return current != nullptr ? current->body : nullptr;
}

void* DBLLIST::get_current() {
    return current != nullptr ? current->body : nullptr;
}

short DBLLIST::count() {
    return num_entries;
}

void start_dbllist() {
    static bool started = false;
    if (started) {
        return;
    }
    started = true;
    registry.add_program("DBLLIST", "1.0", "Vornick", "20 May 1998");
}
