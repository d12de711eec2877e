// GEN_GUI: one pull-down menu of a menu bar.
#pragma once

#include <string_view>

#include "gui/gen_gui.h"

// One entry of a menu; a text beginning with "-" is a separator line. A text
// may carry the item's shortcut after a tab, "Load\tCtrl+O": the label is
// shown at the left of its row and the shortcut at the right.
// Owns its text; the handler is not owned.
class MENU_ITEM {
public:
    char* text = nullptr;
    short text_color = 0;
    short focus_text_color = 15;
    GUI_HANDLER handler = nullptr;

    MENU_ITEM() = default;
    virtual ~MENU_ITEM();
    MENU_ITEM(const MENU_ITEM&) = delete;
    MENU_ITEM& operator=(const MENU_ITEM&) = delete;

    // Copies new_text; h may be null.
    virtual void init(const char* new_text, GUI_HANDLER h, COLOR_TYPE colors);
    void destroy();
    // The text before the tab (all of it without one); empty without a text.
    std::string_view label() const;
    // The text after the tab; null without one.
    const char* shortcut() const;
};

constexpr short MENU_MAX_ITEMS = 24;

// A title bar and a panel of up to 24 items that opens below it while the
// menu holds the focus. Owns the title, the item texts and the saved panel.
class MENU_TYPE : public BASE_GUI {
public:
    MENU_ITEM items[MENU_MAX_ITEMS];
    short count = 0;
    short selected = -1; // highlighted item, -1 for none; kept while closed
    short item_height = 1;
    char* title = nullptr; // owned
    short panel_width = 0;
    short panel_height = 2;
    short panel_x = 0;
    short panel_y = 0;
    short title_color = 0;
    short title_back_color = 0;
    short border_color = 0;
    short shadow_color = 0;
    short light_color = 0;
    short bar_text_color = 1;
    short bar_color = 0;
    short back_color = 15;
    short hilite_back_color = 7;
    boolean open = 0;              // the panel is shown
    unsigned char* back = nullptr; // owned saved screen under the panel

    MENU_TYPE();

    short check() override;
    short draw() override;
    short move(short new_x, short new_y) override;
    short process_keys() override;
    short resize(short new_width, short new_height) override;
    short got_focus() override;
    short lost_focus() override;

    ~MENU_TYPE() override;
    // Adds an item; 0 when 24 exist. h may be null and is not owned.
    virtual short add_menu(const char* new_text, GUI_HANDLER h, COLOR_TYPE colors);
    // Copies the title and sizes the title area to it.
    virtual void change_title(const char* new_title);
    // One item row; the caller hides the mouse.
    virtual void draw_item(short ix, short iy, short iw, short ih, boolean hilite, short i);
    // Nearest non-separator from start in direction dir, wrapping once; -1 for none.
    virtual short find_select(short start, short dir);
    virtual void get_back();
    virtual void init(const char* new_title, short w, short h, COLOR_TYPE colors);
    // Moves the highlight; 0 when i >= count or i is already highlighted.
    virtual short move_select(short i);
    virtual void put_back();

    // Frees the title and the saved panel; no items remain.
    void destroy();

private:
    unsigned long back_size = 0; // bytes in back
    short return_focus = -1;     // id that held the window's focus before the menu opened
    short row_y(short i) const;
    // Item row at screen row py, -1 for none.
    short row_at(short py) const;
    // Closes the panel, calls the handler of the highlighted item and gives the focus back.
    void choose();
    // The id the focus goes back to when the menu closes on its own.
    short focus_before() const;
    // Returns the window's focus to return_focus while the menu still holds it.
    void give_focus_back();
};
