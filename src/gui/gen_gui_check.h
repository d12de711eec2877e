// GEN_GUI: the check box.
#pragma once

#include "gui/gen_gui.h"

// A small sunken box with a check mark, its title to the left of the box.
// Owns its title copy.
class CHECK_TYPE : public BASE_GUI {
public:
    char* title = nullptr; // owned
    boolean value = 0;
    short box_width = 1;
    short box_height = 1;
    short text_color = 0;
    short mark_color = 0;
    short shadow_color = 0;
    short light_color = 0;
    short field_back_color = 0;

    CHECK_TYPE();

    short check() override;
    short draw() override;
    short got_focus() override;
    short lost_focus() override;

    ~CHECK_TYPE() override;
    virtual void change_title(const char* new_title);
    virtual void draw_title();
    virtual void draw_value();
    virtual void init(boolean new_value, const char* new_title, COLOR_TYPE colors);
    // Frees the title; value becomes false.
    void destroy();
};
