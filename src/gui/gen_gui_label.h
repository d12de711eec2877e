// GEN_GUI: the static text label.
#pragma once

#include "gui/gen_gui.h"

// A text that sizes itself to its contents and never reacts. Owns its text.
class LABEL_TYPE : public BASE_GUI {
public:
    char* text = nullptr; // owned
    short text_color = 0;
    short back_color = 0;
    boolean bg_print = 0;

    LABEL_TYPE();

    short check() override;
    short draw() override;

    ~LABEL_TYPE() override;
    // Formats the text (at most 1001 characters; null gives the empty text)
    // and sizes the label to it. No redraw.
    virtual void change_text(const char* format, ...) __attribute__((format(printf, 2, 3)));
    // Text taken literally.
    virtual void init(const char* new_text, COLOR_TYPE colors);
    // Frees the text; width and height become 0.
    void destroy();
};
