// The editor's form: every control morvane.rc lays out, listed once in
// MORVANE_FORM_CONTROLS, from which the objects, their names and start-up are made.
#pragma once

#include <cstddef>
#include <span>

#include "foundation/genutil.h"
#include "gui/gen_gui.h"
#include "gui/guivga_button.h"
#include "gui/guivga_draglist.h"
#include "gui/guivga_frame.h"
#include "gui/guivga_label.h"
#include "gui/guivga_menu.h"
#include "gui/guivga_text.h"
#include "gui/guivga_window.h"

// The form's controls in the order they are registered with rc_parser, each
// with its name in morvane.rc and what redraw_form draws of it (none, text: the
// field's text, whole: the control):
//   ONE(TYPE, NAME, DRAW)              a control of its own
//   SCOPED(TYPE, SCOPE, NAME, DRAW)    one declared in namespace SCOPE
//   ROW(ARRAY, E, NAME, DRAW)          ARRAY[E], the control of effect E
//   GRID(ARRAY, E, S, NAME, DRAW)      ARRAY[E][S], slot S of effect E
// A grid's names are NAME + slot + effect: spell_dur12 is duration 1 of effect 2.
#define MORVANE_FORM_CONTROLS(ONE, SCOPED, ROW, GRID)                                              \
    ONE(BUTTON_VGA, next_button, none)                                                             \
    ONE(BUTTON_VGA, prev_button, none)                                                             \
    ONE(BUTTON_VGA, add_button, none)                                                              \
    ONE(BUTTON_VGA, del_button, none)                                                              \
    ONE(BUTTON_VGA, load_button, none)                                                             \
    ONE(BUTTON_VGA, save_button, none)                                                             \
    ONE(BUTTON_VGA, exit_button, none)                                                             \
    ONE(WINDOW_VGA, main_window, none)                                                             \
    ONE(LABEL_VGA, count_label, whole)                                                             \
    ONE(TEXT_FIELD_VGA, spell_name, text)                                                          \
    ROW(spell_type, 0, spell_type1, text)                                                          \
    ROW(spell_type, 1, spell_type2, text)                                                          \
    ROW(spell_type, 2, spell_type3, text)                                                          \
    ROW(spell_subtype, 0, spell_subtype1, text)                                                    \
    ROW(spell_subtype, 1, spell_subtype2, text)                                                    \
    ROW(spell_subtype, 2, spell_subtype3, text)                                                    \
    ROW(spell_list, 0, spell_list1, whole)                                                         \
    ROW(spell_list, 1, spell_list2, whole)                                                         \
    ROW(spell_list, 2, spell_list3, whole)                                                         \
    GRID(spell_dur, 0, 0, spell_dur11, text)                                                       \
    GRID(spell_dur, 1, 0, spell_dur12, text)                                                       \
    GRID(spell_dur, 2, 0, spell_dur13, text)                                                       \
    GRID(spell_dur, 0, 1, spell_dur21, text)                                                       \
    GRID(spell_dur, 1, 1, spell_dur22, text)                                                       \
    GRID(spell_dur, 2, 1, spell_dur23, text)                                                       \
    GRID(spell_dur, 0, 2, spell_dur31, text)                                                       \
    GRID(spell_dur, 1, 2, spell_dur32, text)                                                       \
    GRID(spell_dur, 2, 2, spell_dur33, text)                                                       \
    ROW(dur_label, 0, dur_label1, none)                                                            \
    ROW(dur_label, 1, dur_label2, none)                                                            \
    ROW(dur_label, 2, dur_label3, none)                                                            \
    GRID(spell_chance, 0, 0, spell_chance11, text)                                                 \
    GRID(spell_chance, 1, 0, spell_chance12, text)                                                 \
    GRID(spell_chance, 2, 0, spell_chance13, text)                                                 \
    GRID(spell_chance, 0, 1, spell_chance21, text)                                                 \
    GRID(spell_chance, 1, 1, spell_chance22, text)                                                 \
    GRID(spell_chance, 2, 1, spell_chance23, text)                                                 \
    GRID(spell_chance, 0, 2, spell_chance31, text)                                                 \
    GRID(spell_chance, 1, 2, spell_chance32, text)                                                 \
    GRID(spell_chance, 2, 2, spell_chance33, text)                                                 \
    ROW(chance_label, 0, chance_label1, none)                                                      \
    ROW(chance_label, 1, chance_label2, none)                                                      \
    ROW(chance_label, 2, chance_label3, none)                                                      \
    GRID(spell_mag, 0, 0, spell_mag11, text)                                                       \
    GRID(spell_mag, 1, 0, spell_mag12, text)                                                       \
    GRID(spell_mag, 2, 0, spell_mag13, text)                                                       \
    GRID(spell_mag, 0, 1, spell_mag21, text)                                                       \
    GRID(spell_mag, 1, 1, spell_mag22, text)                                                       \
    GRID(spell_mag, 2, 1, spell_mag23, text)                                                       \
    GRID(spell_mag, 0, 2, spell_mag31, text)                                                       \
    GRID(spell_mag, 1, 2, spell_mag32, text)                                                       \
    GRID(spell_mag, 2, 2, spell_mag33, text)                                                       \
    GRID(spell_mag, 0, 3, spell_mag41, text)                                                       \
    GRID(spell_mag, 1, 3, spell_mag42, text)                                                       \
    GRID(spell_mag, 2, 3, spell_mag43, text)                                                       \
    GRID(spell_mag, 0, 4, spell_mag51, text)                                                       \
    GRID(spell_mag, 1, 4, spell_mag52, text)                                                       \
    GRID(spell_mag, 2, 4, spell_mag53, text)                                                       \
    ROW(mag_label, 0, mag_label1, none)                                                            \
    ROW(mag_label, 1, mag_label2, none)                                                            \
    ROW(mag_label, 2, mag_label3, none)                                                            \
    ROW(frame, 0, frame1, none)                                                                    \
    ROW(frame, 1, frame2, none)                                                                    \
    ROW(frame, 2, frame3, none)                                                                    \
    ONE(DRAGLIST_VGA, element_list, whole)                                                         \
    ONE(DRAGLIST_VGA, target_list, whole)                                                          \
    ONE(TEXT_FIELD_VGA, cost, text)                                                                \
    ONE(TEXT_FIELD_VGA, icon, text)                                                                \
    SCOPED(TEXT_FIELD_VGA, morvane, index, text)                                                   \
    ONE(MENU_VGA, file_menu, none)                                                                 \
    ONE(MENU_VGA, edit_menu, none)                                                                 \
    ONE(MENU_VGA, help_menu, none)                                                                 \
    ONE(LABEL_VGA, file_label, whole)

// The controls of the effects and of their parameters.
constexpr int num_effects = 3;
constexpr int num_durations = 3;
constexpr int num_chances = 3;
constexpr int num_magnitudes = 5;

// N controls of one type, held in place; control i is valid once start-up built it.
template <class T, std::size_t N>
class FORM_ROW {
public:
    constexpr T& operator[](std::size_t i) noexcept { return cells_[i].object(); }
    // The storage of control i, for start-up.
    constexpr module_object<T>& cell(std::size_t i) noexcept { return cells_[i]; }

private:
    module_object<T> cells_[N];
};

#define MORVANE_DECLARE_ONE(TYPE, NAME, DRAW) extern TYPE& NAME;
#define MORVANE_DECLARE_SCOPED(TYPE, SCOPE, NAME, DRAW)                                            \
    namespace SCOPE {                                                                              \
    extern TYPE& NAME;                                                                             \
    }
#define MORVANE_DECLARE_NONE(...)
// The form. Each is valid once start_form_controls() ran; none is owned by a
// window. morvane::index is out of the global scope, where the C library's
// index() takes its name.
MORVANE_FORM_CONTROLS(MORVANE_DECLARE_ONE, MORVANE_DECLARE_SCOPED, MORVANE_DECLARE_NONE,
                      MORVANE_DECLARE_NONE)
#undef MORVANE_DECLARE_ONE
#undef MORVANE_DECLARE_SCOPED
#undef MORVANE_DECLARE_NONE
// The arrays of ROW and GRID: ARRAY(TYPE, NAME, SLOTS, EFFECTS) is a row of
// SLOTS controls, by effect for a ROW (EFFECTS empty), or EFFECTS rows of slots
// for a GRID ([num_effects]): spell_dur[1][0] is "spell_dur12".
#define MORVANE_FORM_ARRAYS(ARRAY)                                                                 \
    ARRAY(TEXT_FIELD_VGA, spell_type, num_effects, )                                               \
    ARRAY(TEXT_FIELD_VGA, spell_subtype, num_effects, )                                            \
    ARRAY(DRAGLIST_VGA, spell_list, num_effects, )                                                 \
    ARRAY(TEXT_FIELD_VGA, spell_dur, num_durations, [num_effects])                                 \
    ARRAY(TEXT_FIELD_VGA, spell_chance, num_chances, [num_effects])                                \
    ARRAY(TEXT_FIELD_VGA, spell_mag, num_magnitudes, [num_effects])                                \
    ARRAY(LABEL_VGA, dur_label, num_effects, )                                                     \
    ARRAY(LABEL_VGA, chance_label, num_effects, )                                                  \
    ARRAY(LABEL_VGA, mag_label, num_effects, )                                                     \
    ARRAY(FRAME_VGA, frame, num_effects, )
#define MORVANE_DECLARE_ARRAY(TYPE, NAME, SLOTS, EFFECTS) extern FORM_ROW<TYPE, SLOTS> NAME EFFECTS;
MORVANE_FORM_ARRAYS(MORVANE_DECLARE_ARRAY)
#undef MORVANE_DECLARE_ARRAY

// Number of controls registered with rc_parser, and their names in order.
#define MORVANE_COUNT_CONTROL(...) +1
constexpr int num_form_controls = 0 MORVANE_FORM_CONTROLS(
    MORVANE_COUNT_CONTROL, MORVANE_COUNT_CONTROL, MORVANE_COUNT_CONTROL, MORVANE_COUNT_CONTROL);
#undef MORVANE_COUNT_CONTROL
extern const char* const form_control_names[num_form_controls];
// The registered control of names[i]; index i of form_control_names.
BASE_GUI* form_control(int i);

// Controls the layout places beyond the form's own (the status line and the
// Find dialog), registered after them under these names.
struct NAMED_CONTROL {
    BASE_GUI* control; // a module-level object, never owned
    const char* name;
};
std::span<const NAMED_CONTROL> added_controls();

// Draws the form's data controls again (the main loop does when editor_state.redraw is set).
void redraw_form();

// Builds the form's controls with their constructor defaults; false (and
// nothing done) when they are built already. The module does not register.
bool start_form_controls();
