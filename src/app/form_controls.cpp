/*
 * Expands the control list of the header into storage, names, pointers, start-up and redrawing, so
 * one entry there feeds them all in the same order. Storage and references exist from constant
 * initialisation, but the controls are constructed only by start_form_controls, which has to run
 * before form_control or redraw_form. Overloads of build pick the constructor arguments by control
 * type, and the DRAW word of an entry picks its redraw function.
 */
#include "app/form_controls.h"

#include "app/finddialog.h"
#include "app/statusline.h"

// One entry yields a cell and a reference to the object inside it: next_button_object holds the
// storage and next_button is the name other code uses.
#define MORVANE_DEFINE_ONE(TYPE, NAME, DRAW)                                                       \
    constinit module_object<TYPE> NAME##_object;                                                   \
    constinit TYPE& NAME = NAME##_object.object();
#define MORVANE_DEFINE_SCOPED(TYPE, SCOPE, NAME, DRAW)                                             \
    namespace SCOPE {                                                                              \
    MORVANE_DEFINE_ONE(TYPE, NAME, DRAW)                                                           \
    }
// ROW and GRID entries define nothing here, since their controls are elements of the arrays that
// MORVANE_FORM_ARRAYS defines below.
#define MORVANE_DEFINE_NONE(...)
MORVANE_FORM_CONTROLS(MORVANE_DEFINE_ONE, MORVANE_DEFINE_SCOPED, MORVANE_DEFINE_NONE,
                      MORVANE_DEFINE_NONE)
#undef MORVANE_DEFINE_ONE
#undef MORVANE_DEFINE_SCOPED
#undef MORVANE_DEFINE_NONE
#define MORVANE_DEFINE_ARRAY(TYPE, NAME, SLOTS, EFFECTS)                                           \
    constinit FORM_ROW<TYPE, SLOTS> NAME EFFECTS;
MORVANE_FORM_ARRAYS(MORVANE_DEFINE_ARRAY)
#undef MORVANE_DEFINE_ARRAY

#define MORVANE_NAME_ONE(TYPE, NAME, DRAW) #NAME,
#define MORVANE_NAME_SCOPED(TYPE, SCOPE, NAME, DRAW) #NAME,
#define MORVANE_NAME_ROW(ARRAY, E, NAME, DRAW) #NAME,
#define MORVANE_NAME_GRID(ARRAY, E, S, NAME, DRAW) #NAME,
const char* const form_control_names[num_form_controls] = {MORVANE_FORM_CONTROLS(
    MORVANE_NAME_ONE, MORVANE_NAME_SCOPED, MORVANE_NAME_ROW, MORVANE_NAME_GRID)};
#undef MORVANE_NAME_ONE
#undef MORVANE_NAME_SCOPED
#undef MORVANE_NAME_ROW
#undef MORVANE_NAME_GRID

namespace {

// What redraw_form draws of a control: nothing, a field's text, the whole control.
template <class CONTROL>
void redraw_none(CONTROL&) {}
// Takes a text field only, so an entry marked text for another type of control does not compile.
void redraw_text(TEXT_FIELD_VGA& field) {
    field.draw_text();
}
template <class CONTROL>
void redraw_whole(CONTROL& control) {
    control.draw();
}

// Each kind of control built with the defaults of its constructor.
void build(module_object<WINDOW_VGA>& cell, const COLOR_TYPE& colors) {
    // Placeholder values that make a valid object. The overloads share one signature, so the
    // macros in start_form_controls can write the same call for every entry and let the cell's
    // type choose.
    cell.construct(1, 1, 100, 50, nullptr, colors);
}
// The colours are accepted but unused, because this constructor takes none; the parameter keeps
// the call uniform.
void build(module_object<MENU_VGA>& cell, const COLOR_TYPE&) {
    cell.construct();
}
void build(module_object<BUTTON_VGA>& cell, const COLOR_TYPE& colors) {
    cell.construct(24, 16, nullptr, nullptr, colors);
}
void build(module_object<LABEL_VGA>& cell, const COLOR_TYPE& colors) {
    cell.construct(nullptr, colors);
}
void build(module_object<TEXT_FIELD_VGA>& cell, const COLOR_TYPE& colors) {
    cell.construct(40, nullptr, colors);
}
void build(module_object<DRAGLIST_VGA>& cell, const COLOR_TYPE& colors) {
    cell.construct(12, 64, nullptr, 1, colors);
}
void build(module_object<FRAME_VGA>& cell, const COLOR_TYPE&) {
    cell.construct();
}

} // namespace

// Index i follows the order of the list, so it matches form_control_names[i].
BASE_GUI* form_control(int i) {
    // Built at each call: a control with a virtual base is reached through it
    // only once it is built.
#define MORVANE_POINT_ONE(TYPE, NAME, DRAW) &NAME,
#define MORVANE_POINT_SCOPED(TYPE, SCOPE, NAME, DRAW) &SCOPE::NAME,
#define MORVANE_POINT_ROW(ARRAY, E, NAME, DRAW) &ARRAY[E],
#define MORVANE_POINT_GRID(ARRAY, E, S, NAME, DRAW) &ARRAY[E][S],
    // The whole table is filled before i is checked, so every control must be built even for a
    // call that returns null.
    BASE_GUI* const controls[num_form_controls] = {MORVANE_FORM_CONTROLS(
        MORVANE_POINT_ONE, MORVANE_POINT_SCOPED, MORVANE_POINT_ROW, MORVANE_POINT_GRID)};
#undef MORVANE_POINT_ONE
#undef MORVANE_POINT_SCOPED
#undef MORVANE_POINT_ROW
#undef MORVANE_POINT_GRID
    // An index outside the list gives null instead of reading past the table.
    return i >= 0 && i < num_form_controls ? controls[i] : nullptr;
}

std::span<const NAMED_CONTROL> added_controls() {
    // Filled once, at the first call, and static so that the returned span stays valid. As in
    // form_control, the pointers are converted to BASE_GUI here, so the status line and the Find
    // dialog must be constructed before that first call.
    static const NAMED_CONTROL controls[] = {
        {&status_label, "status_label"}, {&find_window, "find_window"}, {&find_field, "find_field"},
        {&find_label, "find_label"},     {&find_list, "find_list"},
    };
    return controls;
}

void redraw_form() {
// The DRAW word is pasted into a function name: the entry for cost with text becomes
// redraw_text(cost), and one with none becomes a call that does nothing.
#define MORVANE_REDRAW_ONE(TYPE, NAME, DRAW) redraw_##DRAW(NAME);
#define MORVANE_REDRAW_SCOPED(TYPE, SCOPE, NAME, DRAW) redraw_##DRAW(SCOPE::NAME);
#define MORVANE_REDRAW_ROW(ARRAY, E, NAME, DRAW) redraw_##DRAW(ARRAY[E]);
#define MORVANE_REDRAW_GRID(ARRAY, E, S, NAME, DRAW) redraw_##DRAW(ARRAY[E][S]);
    MORVANE_FORM_CONTROLS(MORVANE_REDRAW_ONE, MORVANE_REDRAW_SCOPED, MORVANE_REDRAW_ROW,
                          MORVANE_REDRAW_GRID)
#undef MORVANE_REDRAW_ONE
#undef MORVANE_REDRAW_SCOPED
#undef MORVANE_REDRAW_ROW
#undef MORVANE_REDRAW_GRID
}

bool start_form_controls() {
    // main_window stands for the whole form: the controls are all built in the one pass below, so
    // if it is constructed the others are too. Constructing them twice would discard live objects.
    if (main_window_object.constructed())
        return false;
    const COLOR_TYPE colors = def_colors;
#define MORVANE_BUILD_ONE(TYPE, NAME, DRAW) build(NAME##_object, colors);
#define MORVANE_BUILD_SCOPED(TYPE, SCOPE, NAME, DRAW) build(SCOPE::NAME##_object, colors);
// Goes through cell() rather than operator[], because the storage is needed here and the object in
// it does not exist yet.
#define MORVANE_BUILD_ROW(ARRAY, E, NAME, DRAW) build(ARRAY.cell(E), colors);
// E selects the effect's row and S the slot in it: spell_dur12 has E 1 and S 0, so it is built in
// spell_dur[1].cell(0).
#define MORVANE_BUILD_GRID(ARRAY, E, S, NAME, DRAW) build(ARRAY[E].cell(S), colors);
    MORVANE_FORM_CONTROLS(MORVANE_BUILD_ONE, MORVANE_BUILD_SCOPED, MORVANE_BUILD_ROW,
                          MORVANE_BUILD_GRID)
#undef MORVANE_BUILD_ONE
#undef MORVANE_BUILD_SCOPED
#undef MORVANE_BUILD_ROW
#undef MORVANE_BUILD_GRID
    return true;
}
