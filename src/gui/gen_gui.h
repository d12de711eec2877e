// GEN_GUI: the control base, colour schemes, event and type codes.
//
// File scheme of src/gui/: the generic half of each control family lives in
// gen_gui_<family>.{h,cpp} (window, button, label, frame, check, text, scroll,
// and list, draglist, menu, message ...), its _VGA class in
// guivga_<family>.{h,cpp}. This header and gen_gui.cpp hold what every control
// shares; guivga.{h,cpp} hold start_guivga() and the VGA-side globals.
#pragma once

#include "display/gen_disp.h"
#include "foundation/generr.h"

class BASE_GUI;

// Application handler: receives the control that fired; never owned.
using GUI_HANDLER = void (*)(BASE_GUI* control);
// Focus hook: its result replaces the control's answer (non-zero accepts).
using GUI_FOCUS_HOOK = short (*)(BASE_GUI* control);
// Geometry hook: may rewrite the two requested values; 0 refuses.
using GUI_GEOMETRY_HOOK = short (*)(BASE_GUI* control, short* a, short* b);
// Draw hook: its result is draw()'s result.
using GUI_DRAW_HOOK = short (*)(BASE_GUI* control);

// Type codes written by each generic constructor into BASE_GUI::type.
constexpr short GUI_TYPE_BASE = 0;
constexpr short GUI_TYPE_BUTTON = 1;
constexpr short GUI_TYPE_VSCROLL = 2;
constexpr short GUI_TYPE_TEXT_FIELD = 3;
constexpr short GUI_TYPE_WINDOW = 4;
constexpr short GUI_TYPE_LIST = 5;
constexpr short GUI_TYPE_LABEL = 6;
constexpr short GUI_TYPE_DRAGLIST = 7;
constexpr short GUI_TYPE_CHECK = 8;
constexpr short GUI_TYPE_TEXTBOX = 9;
constexpr short GUI_TYPE_DRIVELIST = 10;
constexpr short GUI_TYPE_PATHLIST = 11;
constexpr short GUI_TYPE_FILELIST = 12;
constexpr short GUI_TYPE_FRAME = 13;
constexpr short GUI_TYPE_FILEDIAG = 14;
constexpr short GUI_TYPE_MENU = 15;

// Style bits of BASE_GUI::style.
constexpr short GUI_STYLE_CLOSEABLE = 0x01;
constexpr short GUI_STYLE_SHADOW = 0x02;
constexpr short GUI_STYLE_OUTLINE_MOVE = 0x04;
constexpr short GUI_STYLE_STRECHABLE = 0x08;
constexpr short GUI_STYLE_SWAPPABLE = 0x10;
constexpr short GUI_STYLE_CONTAINER = 0x20;

// Event codes reported by check() and process_keys().
constexpr short GUI_NONE = 0;
constexpr short GUI_FOCUS = 1;
constexpr short GUI_EVENT = 2;
constexpr short GUI_MOUSE_UP = 3;
constexpr short GUI_MOUSE_DOWN = 4;
constexpr short GUI_RELEASE_FOCUS = 5;
constexpr short GUI_CHANGE = 6;
constexpr short GUI_DBLCLICK = 7;
constexpr short GUI_CLICK = 8;
constexpr short GUI_MOUSE_ENTER = 9;
constexpr short GUI_MOUSE_LEAVE = 10;
constexpr short GUI_MOUSE_MOVE = 11;

// A colour scheme: sixteen palette numbers, always passed by value.
struct COLOR_TYPE {
    short text_color;
    short focus_text_color;
    short spare1_color;
    short spare2_color;
    short back_color;
    short light_color;
    short shadow_color;
    short border_color;
    short hilite_color;
    short frame_color;
    short field_text_color;
    short spare3_color;
    short spare4_color;
    short field_back_color;
    short bar_text_color;
    short bar_color;
};

extern const COLOR_TYPE def_colors;
extern const COLOR_TYPE altdef_colors;
extern const COLOR_TYPE err_colors;
extern const COLOR_TYPE msg_colors;
extern const COLOR_TYPE gray_colors;
extern const COLOR_TYPE mono_colors;

// Result of one pass of a window's event loop.
struct GUI_RETURN {
    short id = -1;
    short focus = -1;
    short type = -1;
    short event = -1;
};

// Base of every control. Coordinates are absolute screen pixels. The control
// owns none of its handlers, its parent or its chain neighbours.
class BASE_GUI : public virtual BASE_DISPLAY_TYPE {
public:
    short x = 0;
    short y = 0;
    short width = 0;
    short height = 0;
    short id = -1;
    short type = GUI_TYPE_BASE;
    short style = 0;
    boolean enabled = 1;
    boolean visible = 1;
    boolean has_focus = 0;
    BASE_GUI* next = nullptr;   // older neighbour in the window's chain; not owned
    BASE_GUI* prev = nullptr;   // newer neighbour in the window's chain; not owned
    BASE_GUI* parent = nullptr; // owning window or dialog; not owned
    GUI_HANDLER user_click = nullptr;
    GUI_HANDLER user_change = nullptr;
    GUI_HANDLER user_dblclick = nullptr;
    GUI_FOCUS_HOOK user_got_focus = nullptr;
    GUI_FOCUS_HOOK user_lost_focus = nullptr;
    GUI_HANDLER user_mouse_enter = nullptr;
    GUI_HANDLER user_mouse_move = nullptr;
    GUI_HANDLER user_mouse_leave = nullptr;
    GUI_HANDLER user_mouse_down = nullptr;
    GUI_HANDLER user_mouse_up = nullptr;
    GUI_GEOMETRY_HOOK user_move = nullptr;
    GUI_DRAW_HOOK user_draw = nullptr;
    GUI_GEOMETRY_HOOK user_resize = nullptr;
    GUI_HANDLER user_event = nullptr;

    BASE_GUI() = default;
    virtual ~BASE_GUI() = default;
    BASE_GUI(const BASE_GUI&) = delete;
    BASE_GUI& operator=(const BASE_GUI&) = delete;

    // Plain mouse test: maps the mouse's classified result over the control.
    virtual short check();
    // Calls user_draw when set and returns its result, else 0.
    virtual short draw();
    // Negative coordinates keep the old value; user_move may veto (0).
    virtual short move(short new_x, short new_y);
    virtual short process_keys();
    // Only -1 keeps the old value; user_resize may veto (0).
    virtual short resize(short new_width, short new_height);
    virtual short got_focus();
    virtual short lost_focus();
    virtual short is_container();
    virtual short is_closeable();
    virtual short is_shadow();
    virtual short is_outline_move();
    virtual short is_strechable();
    virtual short is_swappable();
};

// Tells the user why a control refused or cut input (a full field, a paste
// longer than the field). Set by the application; null shows nothing.
using GUI_NOTE_HOOK = void (*)(const char* note);
extern GUI_NOTE_HOOK gui_note;
// Formats a note and hands it to gui_note, when set.
void gui_show_note(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Mouse and cursor helpers shared by the controls; all are safe to call
// before the display has created the mouse or the cursor.
void gui_hide_mouse();
void gui_show_mouse();
// True when the global mouse exists and a button is held.
bool gui_button_held();

// Registers the module.
void start_gen_gui();
