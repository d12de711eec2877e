// DBLLIST: doubly linked list of owned data blocks with a current entry.
#pragma once

// One entry of a DBLLIST. The list owns the entry; the entry owns `body`.
class DBLENTRY {
public:
    DBLENTRY* next;      // following entry, null for the tail; not owned
    DBLENTRY* prev;      // preceding entry, null for the head; not owned
    unsigned char* body; // private copy of the caller's data, owned; null only when fresh
    unsigned short size; // bytes in body

    DBLENTRY();
    // Frees the body and unlinks the entry from its neighbours.
    ~DBLENTRY();
    DBLENTRY(const DBLENTRY&) = delete;
    DBLENTRY& operator=(const DBLENTRY&) = delete;
};

// The list. Owns every entry and body; bodies handed out stay valid until the
// entry is deleted or the list emptied.
class DBLLIST {
public:
    DBLENTRY* head;    // first entry, null when empty
    DBLENTRY* tail;    // last entry, null when empty
    DBLENTRY* current; // cursor: an entry of this list or null
    DBLENTRY* hold;    // entry most recently made by create
    short num_entries;

    DBLLIST();
    ~DBLLIST();
    DBLLIST(const DBLLIST&) = delete;
    DBLLIST& operator=(const DBLLIST&) = delete;

    // The add operations copy `size` bytes from `data` (may be null: the body
    // is then zero-filled) and return a body pointer owned by the list.
    void* add_head(const void* data, const unsigned size);
    void* add_tail(const void* data, const unsigned size);
    void* add_current(const void* data, const unsigned size);
    // New unlinked entry in `hold`; counts it. Allocation failure is fatal.
    DBLENTRY* create(const void* data, const unsigned size);
    // These two are the library's interface for other programs; the editor calls neither.
    // Moves every entry of `other` (not owned, may be null) to the end.
    void add_list(DBLLIST* other);
    // Moves the current entry of `other` (not owned, may be null) to the end.
    void move_entry(DBLLIST* other);

    short delete_entry();
    void delete_list();
    void destroy();

    void* goto_head();
    void* goto_tail();
    void* next();
    void* prev();
    void* get_current();
    short count();
};

// Registers the module "DBLLIST"; does nothing the second time.
void start_dbllist();
