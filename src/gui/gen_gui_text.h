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

private:
    // Moves scroll_pos so that the edit position is in view; true when it moved.
    bool scroll_to_cursor();
    // Width of the characters from .. to - 1 of the text.
    short span_width(std::size_t from, std::size_t to);
};
