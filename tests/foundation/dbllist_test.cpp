/*
 * Exercises DBLLIST, a doubly linked list that stores sized copies of its bodies and keeps one
 * cursor, from which it inserts, deletes and hands entries to other lists. The tests mostly fill
 * lists with zero-terminated texts through add, act at the cursor, then pass the list to contents,
 * which checks the links in both directions and returns the texts for comparison. Results depend
 * on where the cursor stands, so a test places it with goto_head, goto_tail or next, or relies on
 * the first add having set it.
 */
#include "foundation/dbllist.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace {

// Takes the insertion method as a member pointer, so one helper serves add_head, add_tail and
// add_current. The size includes the terminating zero ("b" is stored as 2 bytes), which text_of
// and contents need to read the body back as a string.
void add(DBLLIST& list, void* (DBLLIST::*op)(const void*, unsigned), const std::string& text) {
    (list.*op)(text.c_str(), static_cast<unsigned>(text.size() + 1));
}

// Turns a null body into "<null>", so a cursor that is unexpectedly off the list shows up as a
// failed comparison; building a std::string from a null pointer would be undefined.
std::string text_of(const void* body) {
    return body == nullptr ? std::string("<null>") : std::string(static_cast<const char*>(body));
}

// Checks every link of the list and returns its texts head to tail.
std::vector<std::string> contents(const DBLLIST& list) {
    // The bodies are read as C strings, so only lists whose entries end in a zero may be passed
    // in.
    std::vector<std::string> forward;
    const DBLENTRY* last = nullptr;
    for (const DBLENTRY* e = list.head; e != nullptr; e = e->next) {
        EXPECT_EQ(e->prev, last);
        forward.emplace_back(reinterpret_cast<const char*>(e->body));
        last = e;
    }
    // For an empty list last is still null, so this also requires a null tail.
    EXPECT_EQ(list.tail, last);
    EXPECT_EQ(list.num_entries, static_cast<short>(forward.size()));
    EXPECT_EQ(list.head == nullptr, list.tail == nullptr);
    std::vector<std::string> backward;
    for (const DBLENTRY* e = list.tail; e != nullptr; e = e->prev) {
        backward.emplace_back(reinterpret_cast<const char*>(e->body));
    }
    // Walking the prev links must give the same texts in reverse, which catches an entry that was
    // relinked in one direction only.
    EXPECT_EQ(std::vector<std::string>(backward.rbegin(), backward.rend()), forward);
    // A null cursor is legal. Any other value must point at a linked entry, so a cursor left on a
    // deleted or moved entry fails here.
    if (list.current != nullptr) {
        bool found = false;
        for (const DBLENTRY* e = list.head; e != nullptr; e = e->next) {
            found = found || e == list.current;
        }
        EXPECT_TRUE(found) << "current is not an entry of the list";
    }
    return forward;
}

using Texts = std::vector<std::string>;

TEST(DbllistTest, AddsKeepOrderAndCursorRules) {
    DBLLIST list;
    add(list, &DBLLIST::add_tail, "b");
    EXPECT_EQ(text_of(list.get_current()), "b"); // first entry becomes current
    add(list, &DBLLIST::add_head, "a");
    add(list, &DBLLIST::add_tail, "c");
    EXPECT_EQ(text_of(list.get_current()), "b"); // later adds leave it
    EXPECT_EQ(contents(list), (Texts{"a", "b", "c"}));
    EXPECT_EQ(list.count(), 3);
}

TEST(DbllistTest, AddHeadOnEmptyListIsHeadTailAndCurrent) {
    DBLLIST list;
    add(list, &DBLLIST::add_head, "x");
    EXPECT_EQ(list.head, list.tail);
    EXPECT_EQ(list.current, list.head);
    EXPECT_EQ(contents(list), (Texts{"x"}));
}

// add_current returns the body of the entry that is current afterwards. That is the new entry only
// when the list was empty; otherwise the cursor stays on the old entry and the new one goes in
// front of it.
TEST(DbllistTest, AddCurrentInsertsBeforeCursor) {
    DBLLIST list;
    void* body = list.add_current("m", 2);
    EXPECT_EQ(text_of(body), "m"); // empty list: the new entry
    EXPECT_EQ(list.current, list.head);

    body = list.add_current("a", 2); // before the head: new head
    EXPECT_EQ(text_of(body), "m");   // returns the current entry's body
    EXPECT_EQ(text_of(list.goto_head()), "a");
    EXPECT_EQ(contents(list), (Texts{"a", "m"}));

    // goto_head above left the cursor on "a"; without this step "k" would become the head instead
    // of landing between "a" and "m".
    list.next(); // "m"
    list.add_current("k", 2);
    EXPECT_EQ(text_of(list.get_current()), "m");
    EXPECT_EQ(contents(list), (Texts{"a", "k", "m"}));
}

// Stepping past the tail clears the cursor. add_current then has nothing to insert before, so it
// appends and puts the cursor on the former tail, "b", not on the new "c".
TEST(DbllistTest, AddCurrentWithoutCursorAppendsAndMakesOldTailCurrent) {
    DBLLIST list;
    add(list, &DBLLIST::add_tail, "a");
    add(list, &DBLLIST::add_tail, "b");
    list.goto_tail();
    EXPECT_EQ(list.next(), nullptr);
    void* body = list.add_current("c", 2);
    EXPECT_EQ(text_of(body), "b");
    EXPECT_EQ(text_of(list.get_current()), "b");
    EXPECT_EQ(contents(list), (Texts{"a", "b", "c"}));
}

TEST(DbllistTest, SortedInsertWalk) {
    DBLLIST list;
    for (const char* word : {"delta", "alpha", "echo", "charlie", "bravo"}) {
        std::string w(word);
        // Stops at the first entry not less than the word, which add_current then inserts before.
        // "charlie" stops at "delta"; "echo" runs off the end, leaves no cursor and is therefore
        // appended.
        for (void* at = list.goto_head(); at != nullptr && text_of(at) < w; at = list.next()) {
        }
        add(list, &DBLLIST::add_current, w);
    }
    EXPECT_EQ(contents(list), (Texts{"alpha", "bravo", "charlie", "delta", "echo"}));
}

TEST(DbllistTest, BodyIsPrivateCopy) {
    DBLLIST list;
    char data[] = "abc";
    auto* body = static_cast<char*>(list.add_tail(data, sizeof data));
    data[0] = 'z';
    EXPECT_STREQ(body, "abc");
    EXPECT_NE(static_cast<void*>(body), static_cast<void*>(data));
    // The stored size is 4: three letters and the terminator.
    EXPECT_EQ(list.head->size, sizeof data);
}

TEST(DbllistTest, EntriesOfDifferentSizesKeepTheirBytes) {
    DBLLIST list;
    // The zero after "ok" would end a string comparison early, so the bytes behind it are compared
    // as vectors of the full length.
    const unsigned char dual[] = {'o', 'k', 0, 0x78, 0x56, 0x34, 0x12};
    list.add_tail(dual, sizeof dual);
    list.add_tail("longer text here", 17);
    const auto* body = static_cast<const unsigned char*>(list.goto_head());
    EXPECT_EQ(std::vector<unsigned char>(body, body + sizeof dual),
              std::vector<unsigned char>(dual, dual + sizeof dual));
    EXPECT_EQ(list.head->size, 7);
    EXPECT_EQ(list.tail->size, 17);
}

struct DeleteCase {
    const char* name;
    int position; // index of the current entry before delete_entry
    Texts after;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// DeleteCase.
void PrintTo(const DeleteCase& c, std::ostream* os) {
    *os << c.name;
}

class DbllistDeleteTest : public ::testing::TestWithParam<DeleteCase> {};

// Deleting leaves no current entry; the cursor does not slide to a neighbour, so a caller has to
// reposition it before deleting again.
TEST_P(DbllistDeleteTest, DeleteEntryRelinksAndClearsCursor) {
    const DeleteCase& c = GetParam();
    DBLLIST list;
    for (const char* t : {"a", "b", "c"}) {
        add(list, &DBLLIST::add_tail, t);
    }
    list.goto_head();
    for (int i = 0; i < c.position; ++i) {
        list.next();
    }
    EXPECT_EQ(list.delete_entry(), 1);
    EXPECT_EQ(list.get_current(), nullptr);
    EXPECT_EQ(contents(list), c.after);
    EXPECT_EQ(list.head->prev, nullptr);
    EXPECT_EQ(list.tail->next, nullptr);
}

// The case name becomes the end of the test name, so names must be unique and free of spaces and
// punctuation.
INSTANTIATE_TEST_SUITE_P(Positions, DbllistDeleteTest,
                         ::testing::Values(DeleteCase{"head", 0, {"b", "c"}},
                                           DeleteCase{"middle", 1, {"a", "c"}},
                                           DeleteCase{"tail", 2, {"a", "b"}}),
                         [](const auto& param_info) { return std::string(param_info.param.name); });

TEST(DbllistTest, DeleteOnlyEntryEmptiesList) {
    DBLLIST list;
    add(list, &DBLLIST::add_tail, "only");
    // No goto_head is needed, because the first add already made the entry current.
    EXPECT_EQ(list.delete_entry(), 1);
    EXPECT_EQ(list.head, nullptr);
    EXPECT_EQ(list.tail, nullptr);
    EXPECT_EQ(list.current, nullptr);
    EXPECT_EQ(list.count(), 0);
    EXPECT_EQ(list.goto_head(), nullptr);
    EXPECT_EQ(list.delete_entry(), 0);
}

TEST(DbllistTest, CursorStopsAtEndsUntilRepositioned) {
    DBLLIST list;
    EXPECT_EQ(list.goto_head(), nullptr);
    EXPECT_EQ(list.goto_tail(), nullptr);
    EXPECT_EQ(list.next(), nullptr);
    EXPECT_EQ(list.prev(), nullptr);
    add(list, &DBLLIST::add_tail, "a");
    add(list, &DBLLIST::add_tail, "b");
    list.goto_tail();
    EXPECT_EQ(list.next(), nullptr);
    EXPECT_EQ(list.next(), nullptr);
    // Once the cursor has run off the tail, prev does not step back onto "b"; only goto_head or
    // goto_tail bring it back here.
    EXPECT_EQ(list.prev(), nullptr);
    EXPECT_EQ(list.get_current(), nullptr);
    EXPECT_EQ(text_of(list.goto_tail()), "b");
    EXPECT_EQ(text_of(list.prev()), "a");
    EXPECT_EQ(list.prev(), nullptr);
    EXPECT_EQ(list.delete_entry(), 0); // no cursor: nothing deleted
    EXPECT_EQ(contents(list), (Texts{"a", "b"}));
}

TEST(DbllistTest, AddListJoinsAndEmptiesOther) {
    struct Case {
        Texts mine, theirs, joined;
    };
    for (const Case& c : {Case{{"a", "b"}, {"c", "d"}, {"a", "b", "c", "d"}},
                          Case{{}, {"c"}, {"c"}}, Case{{"a"}, {}, {"a"}}}) {
        DBLLIST list, other;
        for (const auto& t : c.mine) {
            add(list, &DBLLIST::add_tail, t);
        }
        for (const auto& t : c.theirs) {
            add(other, &DBLLIST::add_tail, t);
        }
        // For the empty target this is null and must stay null: unlike a first add, add_list does
        // not set a cursor.
        DBLENTRY* cursor = list.current;
        list.add_list(&other);
        EXPECT_EQ(contents(list), c.joined);
        EXPECT_EQ(list.current, cursor);
        // The entries now belong to list, so other must keep no pointer to them.
        EXPECT_EQ(other.head, nullptr);
        EXPECT_EQ(other.tail, nullptr);
        EXPECT_EQ(other.current, nullptr);
        EXPECT_EQ(other.hold, nullptr);
        EXPECT_EQ(other.count(), 0);
    }
}

// The entry under the other list's cursor is unlinked there and appended here. The source loses
// its cursor, while the target's cursor stays on "x".
TEST(DbllistTest, MoveEntryTakesCurrentOfOther) {
    struct Case {
        const char* name;
        int position;
        Texts mine_after, theirs_after;
    };
    for (const Case& c :
         {Case{"head", 0, {"x", "a"}, {"b", "c"}}, Case{"middle", 1, {"x", "b"}, {"a", "c"}},
          Case{"tail", 2, {"x", "c"}, {"a", "b"}}}) {
        SCOPED_TRACE(c.name);
        DBLLIST list, other;
        add(list, &DBLLIST::add_tail, "x");
        for (const char* t : {"a", "b", "c"}) {
            add(other, &DBLLIST::add_tail, t);
        }
        other.goto_head();
        for (int i = 0; i < c.position; ++i) {
            other.next();
        }
        // Taken before the move, since the address is what proves that the same body changed
        // lists.
        void* moved = other.get_current();
        list.move_entry(&other);
        EXPECT_EQ(list.tail->body, moved); // moved, not copied
        EXPECT_EQ(contents(list), c.mine_after);
        EXPECT_EQ(contents(other), c.theirs_after);
        EXPECT_EQ(other.current, nullptr);
        EXPECT_EQ(text_of(list.get_current()), "x");
    }
}

TEST(DbllistTest, MoveEntryIntoEmptyListAndNoops) {
    DBLLIST list, other;
    add(other, &DBLLIST::add_tail, "only");
    list.move_entry(&other);
    EXPECT_EQ(contents(list), (Texts{"only"}));
    EXPECT_EQ(contents(other), Texts{});
    // The first move cleared the cursor of other, so this call has nothing to take, and a null
    // list is ignored too.
    list.move_entry(&other); // no current entry in other
    list.move_entry(nullptr);
    EXPECT_EQ(contents(list), (Texts{"only"}));
}

TEST(DbllistTest, DeleteListEmptiesEverything) {
    DBLLIST list;
    for (const char* t : {"a", "b", "c"}) {
        add(list, &DBLLIST::add_tail, t);
    }
    list.delete_list();
    EXPECT_EQ(list.head, nullptr);
    EXPECT_EQ(list.tail, nullptr);
    EXPECT_EQ(list.current, nullptr);
    EXPECT_EQ(list.hold, nullptr);
    EXPECT_EQ(list.count(), 0);
    // An emptied list must still accept entries, which would fail if a stale head or tail were
    // left behind.
    add(list, &DBLLIST::add_tail, "again");
    EXPECT_EQ(contents(list), (Texts{"again"}));
}

} // namespace
