// GEN_GUI: the group frame with its title label.
#pragma once

#include "gui/gen_gui.h"
#include "gui/gen_gui_label.h"

// A rectangle outline whose title label sits on the top line. Owns the label.
class FRAME_TYPE : public BASE_GUI {
public:
    LABEL_TYPE* label = nullptr; // owned title, null for none
    short color = 0;

    FRAME_TYPE();
    ~FRAME_TYPE() override;

    short check() override;
    short draw() override;
    // Stores the position (no hook, no keep values) and places the title.
    short move(short new_x, short new_y) override;

    // Deletes the label.
    virtual void destroy();
    // Title taken literally; nothing without a label.
    virtual void change_title(const char* new_title);
    virtual void init(short new_width, short new_height, const char* new_title, COLOR_TYPE colors);
};
