// MOUSEVGA: the mouse on the graphics screen.
#pragma once

#include "devices/mouse.h"

class MOUSE_VGA : public MOUSE_BASE {
public:
    MOUSE_VGA();
    ~MOUSE_VGA() override;
    void destroy() override;
    // Attaches the driver and confines the pointer to the screen; returns present.
    short init() override;
    void show() override;
    void hide() override;
    void update() override;
    short button_state(const short button) override;
    short button_status() override;
    short get_event(const short button) override;
    void get_pos() override;
    short get_wheel() override;
    virtual void window(short x1, short y1, short x2, short y2);
    virtual void set_pos(short x, short y);
    virtual short x();
    virtual short y();
    virtual short buttonx();
    virtual short buttony();
};

// Creates mouse once; returns its present flag (1 when it already exists).
short create_vga_mouse();
// Deletes mouse and nulls it.
void destroy_mouse();

// Registers the module.
void start_mousevga();
