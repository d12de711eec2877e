// GEN_GUI: the drop-down list.
#pragma once

#include "gui/gen_gui.h"
#include "gui/gen_gui_button.h"
#include "gui/gen_gui_list.h"
#include "gui/gen_gui_text.h"

// A text field showing the chosen entry, an arrow button at its right and a
// list box that opens below the field. The children are driven by the
// drop-down itself and never pushed into a window. Owns the three children
// (the _VGA class creates them) and the saved screen under the open list.
class DRAGLIST_TYPE : public BASE_GUI {
public:
    LIST_TYPE* list = nullptr;           // owned
    TEXT_FIELD* text_field = nullptr;    // owned
    BUTTON_TYPE* button = nullptr;       // owned
    unsigned char* back_image = nullptr; // owned; screen under the open list
    boolean dropped = 0;                 // the list is open
    // The list's selection and top row when it opened: closing without a
    // choice puts them back.
    short open_selected = -1;
    short open_top = 0;
    // The last press of the open list was on one of its rows: its release on a
    // row chooses that entry.
    boolean row_pressed = 0;

    DRAGLIST_TYPE();

    short check() override;
    short draw() override;
    short move(short new_x, short new_y) override;
    short process_keys() override;
    short got_focus() override;
    short lost_focus() override;

    ~DRAGLIST_TYPE() override;
    // Forwarded to the list box; nothing without a list.
    virtual void add_tail(const char* text);
    virtual void add_head(const char* text);
    virtual void add_sort(const char* text);
    virtual void add_dual_tail(const char* text, const long value);
    virtual void add_long_tail(const char* data, const short size);
    virtual void add_dual_sort(const char* text, const long value);
    // Width in characters of the field; the list follows at the next move.
    virtual void change_width(const short w);
    // Pixel height of the list.
    virtual void change_height(const short h);
    virtual void change_title(const char* new_title);
    // Shown text, taken literally; the list is not touched.
    virtual void change_text(const char* new_text);
    // Sets the list's selection and bar value directly: no check, no redraw.
    virtual void change_selected(const short index);
    // Sets the list's top row directly.
    virtual void change_start(const short index);
    virtual void clear_list();
    // The three forms share the other party's entries without copying them;
    // other is not owned and may be null.
    virtual void copy_list(DBLLIST* other);
    virtual void copy_list(LIST_TYPE* other);
    virtual void copy_list(DRAGLIST_TYPE* other);
    // Number of entries, -1 without a list.
    virtual short count();
    virtual void enable_text(const boolean on);
    // Text of the list's selected entry, or null.
    virtual char* get_name();
    // Value of the list's selected entry, 0 when none.
    virtual long get_value();
    // The field's current text.
    virtual char* get_text();
    virtual char* get_head();
    virtual char* get_tail();
    virtual char* next();
    virtual char* prev();
    // w is the width in characters, h the list's pixel height.
    virtual void init(const short w, const short h, const char* new_title,
                      const boolean text_enabled, const COLOR_TYPE colors);
    virtual short move_abs(const short index);
    virtual short move_rel(const short d);
    // Saves the screen under the open list.
    virtual void capture_back();
    // Puts the saved screen back; the image stays allocated.
    virtual void replace_back();

    // Frees the saved image and deletes the field, the list and the button.
    void destroy();

private:
    void open_list();
    void close_list();
    // Closes the list without a choice: its selection goes back to the one it
    // had when it opened.
    void cancel_list();
    // Closes the list, shows its selected entry in the field; GUI_EVENT.
    short choose_entry();
    void focus_field();
    void unfocus_field();
};
