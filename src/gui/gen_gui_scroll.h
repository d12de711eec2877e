// GEN_GUI: the vertical scroll bar.
#pragma once

#include "gui/gen_gui.h"
#include "gui/gen_gui_button.h"

// An up arrow, a down arrow and a thumb representing a value between min and
// max. Owns its three buttons (the _VGA class creates them).
class VSCROLL_TYPE : public BASE_GUI {
public:
    BUTTON_TYPE* up_arrow = nullptr;   // owned
    BUTTON_TYPE* down_arrow = nullptr; // owned
    BUTTON_TYPE* button = nullptr;     // owned thumb
    short mark_color = 0;
    short fill_color = 0;
    short outline_color = 0;
    short min = 0;
    short value = 0;
    short max = 0;
    short step = 10;

    VSCROLL_TYPE();

    short check() override;
    short draw() override;
    short move(short new_x, short new_y) override;
    short process_keys() override;

    ~VSCROLL_TYPE() override;
    virtual void change_absmax(const short v);
    virtual void change_relmax(const short d);
    virtual void change_absmin(const short v);
    virtual void change_relmin(const short d);
    // Silent: never reports an event.
    virtual void change_absvalue(short v);
    virtual void change_relvalue(const short d);
    virtual void clear_button();
    // Screen y of the thumb's top for value v.
    virtual short find_y(const short v);
    // Value for a thumb top at screen y ty.
    virtual short find_value(const short ty);
    virtual void init(const short new_width, const short new_height, const short new_max,
                      const COLOR_TYPE colors);
    virtual void reset();
    virtual void update_button();

private:
    short thumb_height() const;
    short up_height() const;
    short down_height() const;
};
