// GEN_GUI: the list box.
#pragma once

#include <string>

#include "foundation/dbllist.h"
#include "gui/gen_gui.h"
#include "gui/gen_gui_scroll.h"

// A framed column of rows, one per entry of a DBLLIST, with one selected row
// and a scroll bar whose value follows the selection. An entry begins with a
// zero-terminated text; a dual entry adds a 32-bit value, low byte first.
class LIST_TYPE : public BASE_GUI {
public:
    DBLLIST* list;               // owned unless shared_list; null after destroy
    boolean shared_list = 0;     // list was lent by copy_list and is not owned
    VSCROLL_TYPE* bar = nullptr; // owned; created by the _VGA class
    short visible_rows = 3;
    short row_height = 0;
    short selected = -1; // -1 for none
    short top_row = 0;   // -1 after destroy
    short item_color = 0;
    short item_back_color = 0;
    short sel_color = 0;
    short sel_back_color = 0;
    short sel_color_unfocused = 0;
    short sel_back_color_unfocused = 0;
    short box_color = 0;
    short top_right_color = 0;
    short bottom_left_color = 0;

    LIST_TYPE();

    short check() override;
    short draw() override;
    short move(short new_x, short new_y) override;
    short process_keys() override;
    short got_focus() override;
    short lost_focus() override;

    ~LIST_TYPE() override;
    // The add operations copy the text (or data) and do not redraw; a null
    // text, list or bar adds nothing.
    virtual void add_tail(const char* text);
    virtual void add_head(const char* text);
    // Before the first entry that compares equal or greater (strcmp).
    virtual void add_sort(const char* text);
    virtual void add_dual_tail(const char* text, const long value);
    virtual void add_dual_sort(const char* text, const long value);
    // A raw block of size + 1 bytes copied from data.
    virtual void add_long_tail(const char* data, const short size);
    // Sets the height, the visible rows and the bar's paging step.
    virtual void change_height(const short new_height);
    // Empties the list (also a shared one); selected and top_row are kept.
    virtual void clear_list();
    // Shows the entries of other without copying them; other stays its owner's.
    virtual void copy_list(DBLLIST* other);
    virtual void copy_list(LIST_TYPE* other);
    // Number of entries, -1 without a list.
    virtual short count();
    // Does nothing; returns 0.
    virtual short delete_select();
    virtual void draw_list();
    // Draws one row when it is shown; text is printed literally.
    virtual void draw_item(const short index, const char* text);
    // Cursor walk over the entries; each returns the entry's text or null.
    virtual char* get_head();
    virtual char* get_tail();
    virtual char* get_current();
    virtual char* next();
    virtual char* prev();
    virtual void init(const short new_width, const short new_height, const COLOR_TYPE colors);
    // Selects entry index (clamped); 1 when the selection changed.
    virtual short move_abs(const short index);
    virtual short move_rel(const short d);

    // Text of the selected entry, null when there is none.
    char* get_name();
    // Value after the selected entry's text, 0 when there is none.
    long get_dual_value();
    // Deletes an owned list or forgets a shared one.
    void destroy_list();
    // destroy_list, then selected and top_row become -1.
    void destroy();
    // Scrolls the view by rows (clamped at the ends) without touching the
    // selection; the bar's thumb shows the view. 1 when it scrolled.
    short scroll_rows(const short rows);
    // With the pointer over the box (its bar included), scrolls by the mouse's
    // wheel motion, WHEEL_ROWS a notch, and uses it up (mouse->wheel = 0).
    // 1 when there was wheel motion over the box, scrolled or not.
    short take_wheel();
    // Type-to-select: adds ch to the letters typed within the last second and
    // selects the next entry that starts with them (case aside); the same
    // letter typed again steps to the next entry with that letter. 1 when the
    // selection changed.
    short select_typed(const unsigned char ch);
    // Index of the entry shown in the row under (px, py), or -1 when the point
    // lies outside the rows (the bar included) or below the last entry.
    short entry_at(short px, short py);

    // Rows a wheel notch scrolls.
    static constexpr short WHEEL_ROWS = 3;
    // Clock ticks within which typed letters make one prefix.
    static constexpr long TYPED_TICKS = 18;

private:
    // Text of entry index, null past the end or without a list.
    char* entry_text(short index);
    // Shown row (from 0) of screen line py; rows start below the outline.
    short row_at(short py) const;
    // Width of the bar while it is shown, else 0.
    short bar_width() const;
    void add_sorted(const void* data, unsigned size);
    void after_add();
    std::string typed;   // letters typed for type-to-select, small letters
    long typed_time = 0; // clock ticks at the last of them
};
