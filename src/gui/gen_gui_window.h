// GEN_GUI: the window, its chain of controls, focus and the event loop.
#pragma once

#include "gui/gen_gui.h"

class MENU_TYPE;

// A framed, optionally titled container. It never owns the controls pushed
// into it; it owns its title copy and the saved background.
class WINDOW_TYPE : public BASE_GUI {
public:
    BASE_GUI* head = nullptr; // newest control of the chain; not owned
    BASE_GUI* tail = nullptr; // oldest control of the chain; not owned
    short next_id = 0;
    short count = 0;
    short focus_id = -1;
    char* title = nullptr; // owned copy, null for none
    short back_color = 0;
    short shadow_color = 0;
    short light_color = 0;
    short border_color = 0;
    short bar_text_color = 0;
    short bar_color = 0;
    short bevel = 2;
    boolean border = 1;
    boolean title_bar = 1;
    boolean save_back = 1;
    boolean movable = 1;
    unsigned char* back = nullptr; // owned saved screen image, null for none

    WINDOW_TYPE();

    short check() override;
    short draw() override;
    short move(short new_x, short new_y) override;

    ~WINDOW_TYPE() override;
    // Frees the background and unlinks every control; controls survive.
    virtual void destroy();
    virtual void draw_window();
    // One dispatch pass over the mouse and key state of the current poll.
    virtual GUI_RETURN event_loop();
    // Clamps (fx, fy) so the area stays on screen; 0 when nothing would change.
    virtual short fits(short& fx, short& fy, short fwidth, short fheight);
    virtual void get_back();
    virtual void init(short new_x, short new_y, short new_width, short new_height,
                      const char* new_title, COLOR_TYPE colors);
    virtual short is_onborder(short px, short py);
    virtual short moverel(short dx, short dy);
    // Title-bar drag: follows the mouse until the pressing button is released.
    virtual short moveloop();
    // Moves control to (x + ox, y + oy) and pushes it; control is not owned.
    virtual short open(short ox, short oy, BASE_GUI* control);
    // Links control in at the head; returns its new id; control is not owned.
    virtual short push(BASE_GUI* control);
    virtual void put_back();
    virtual void swap_back();
    virtual short update_focus();

    void change_focus(short new_id);
    // Stores a copy of new_title (null for none).
    void change_title(const char* new_title);

private:
    // Whether get_back can save the area the window covers.
    bool can_save_back();
    // Saves and paints the picture under the window's place; the text cursor
    // is left as it is.
    void save_picture();
    void paint_back();
    BASE_GUI* find_id(short wanted) const;
    short tab_walk(bool forward) const;
    // Alt+letter opens the menu whose title starts with the letter; Left and
    // Right move from an open menu to its neighbour. The menu opened, or null
    // when the key is left to the focused control.
    MENU_TYPE* menu_keys();
    void fire(BASE_GUI* control, short code) const;
};

// The text cursor as a modal box finds it on opening: hidden while the box
// runs, shown again where it was once the box has restored the screen, so the
// caller's focused field blinks on as before.
class CALLER_CURSOR {
public:
    void take();
    void give_back() const;

private:
    short x = 0;
    short y = 0;
    boolean shown = 0;
};
