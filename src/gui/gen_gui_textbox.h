// GEN_GUI: the multi-line text box (text model and editing keys only).
#pragma once

#include <cstddef>

#include "foundation/dbllist.h"
#include "gui/gen_gui.h"

// Bytes of one line buffer: 80 characters and the terminator.
constexpr unsigned TEXTBOX_LINE_SIZE = 81;

// A text held as a list of line buffers with a cursor at (cur_line, cur_col).
// It draws nothing; a display is left to a derived class. Owns every line.
class TEXTBOX_TYPE : public BASE_GUI {
public:
    DBLLIST lines;           // one TEXTBOX_LINE_SIZE buffer per line, never empty
    short top_line = 0;      // first visible line
    short cur_line = 0;      // the cursor's line
    short cur_col = 0;       // the cursor's column
    short rows = 5;          // visible lines
    short columns = 20;      // width in character cells
    char* current = nullptr; // buffer of the cursor's line inside lines; not owned

    TEXTBOX_TYPE();

    short check() override;
    short draw() override;
    short process_keys() override;

    ~TEXTBOX_TYPE() override;
    // Inserts ch at the cursor; 0 when the line was full and had to wrap.
    virtual short add_char(char ch);
    // Splits the cursor's line at cur_col; returns 1.
    virtual short add_line();
    // Deletes at the cursor (forward) or before it, joining lines at the ends.
    virtual short del_char(boolean forward);
    // Deletes the cursor's line; the only line is emptied instead.
    virtual short del_line();
    virtual void display_cursor();
    virtual void draw_current_line();
    virtual void draw_border();
    // Every line followed by a line break, in a new block the caller frees
    // with delete[]; null when get_size() exceeds 64000.
    virtual char* get_text();
    // Moves the cursor by the rules of the editing keys; returns 1.
    virtual short move_cursor(short line, short col);
    // Maps the mouse to the cursor; does nothing here and returns 0.
    virtual short move_mouse();
    // Replaces the content by text (not owned, may be null: returns 0).
    virtual short parse_text(char* text);
    // Walk over the lines with the list's cursor; null past either end.
    virtual char* get_head();
    virtual char* get_tail();
    virtual char* next();
    virtual char* prev();

    // Sum over the lines of length + 1.
    long get_size();
    // One empty line, cursor and scroll at 0.
    void destroy();

private:
    // Buffer of line index, null when it does not exist; sets lines.current.
    char* line_at(short index);
    short line_count();
    // Longest line the keys may make: min(columns - 2, 79).
    short typed_limit() const;
    // Inserts a line buffer holding text after the cursor's line.
    char* insert_after_current(const char* text, std::size_t length);
    // Moves the start of the following line up to the end of the cursor's
    // line as far as it fits; whole lines are joined and deleted.
    void pull_up_next();
};

// Registers nothing: the text box is part of GEN_GUI.
