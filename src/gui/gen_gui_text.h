// GEN_GUI: the single-line text field.
#pragma once

#include <cstddef>

#include "gui/gen_gui.h"

// An editable text of limited length in a sunken box, its title to the left.
// Owns the text buffer (max_length + 1 bytes) and the title copy.
class TEXT_FIELD : public BASE_GUI {
public:
    unsigned short cursor_pos = 0;
    short title_text_color = 0;
    short field_text_color = 0;
    short field_back_color = 0;
    short shadow_color = 0;
    short light_color = 0;
    char* text = nullptr;  // owned buffer; null only after destroy
    char* title = nullptr; // owned
    unsigned short max_length = 8;
    // Index of the first character shown: a text wider than the field scrolls
    // so that the edit position and its neighbours stay inside it.
    unsigned short scroll_pos = 0;
    // The other end of the selection: the selected characters lie between it
    // and cursor_pos; none when the two are equal, or when cursor_pos was
    // moved from outside since the selection was made.
    unsigned short sel_start = 0;
    short sel_text_color = 15; // selected text (COLOR_TYPE word 8)
    short sel_back_color = 1;  // behind the selected text (word 15)

    TEXT_FIELD();

    short check() override;
    short draw() override;
    short process_keys() override;
    short got_focus() override;
    short lost_focus() override;

    ~TEXT_FIELD() override;
    // Frees the title and the text.
    virtual void destroy();
    virtual void change_title(const char* new_title);
    // Formats into the field, cut to max_length - 1 characters. No redraw.
    virtual void change_text(const char* format, ...) __attribute__((format(printf, 2, 3)));
    // New length limit; the text is cut to it and the width follows.
    virtual void change_width(unsigned short new_max_length);
    virtual void draw_title();
    virtual void draw_text();
    virtual void init(short new_max_length, const char* new_title, COLOR_TYPE colors);
    // Places the global cursor after the character at cursor_pos.
    virtual void move_cursor();
    // Puts the edit position at the character under (mx, my).
    virtual short mouse_to_cursor(short mx, short my);

    // Pixels of text the field shows with the cursor bar after it.
    short text_room() const;
    // Selects the whole text, the edit position at its end. No redraw.
    void select_all();
    // True when characters are selected.
    bool has_selection() const;

private:
    // Moves scroll_pos so that the edit position is in view; true when it moved.
    bool scroll_to_cursor();
    // Width of the characters from .. to - 1 of the text.
    short span_width(std::size_t from, std::size_t to);
    // No selection: both ends at the edit position.
    void collapse();
    // The selection's first index and the index after its last.
    std::size_t sel_first() const;
    std::size_t sel_end() const;
    // Deletes the selected characters; the edit position goes to their place.
    void delete_selection();
    // Selects the word (or the run of spaces or signs) under the edit position.
    void select_word();
    // Draws the selected characters in the selection's colours.
    void draw_selection();
    // Ctrl+A, Ctrl+C, Ctrl+X and Ctrl+V; true when the key was one of them.
    bool clipboard_keys();
    // The field as the notes to the user name it.
    const char* note_name() const;
    unsigned short sel_cursor = 0; // cursor_pos when the selection was made
};
