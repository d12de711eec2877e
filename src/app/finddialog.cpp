/*
 * Runs a modal search over the spell table and shows the spell picked from it. The window and its
 * parts live in static cells that start_finddialog constructs; build_find_dialog then sizes them
 * and place_find_dialog attaches the parts, so the commands need all three to have run. find_menu
 * polls input itself until a choice or Esc, refilling the list when the text changes, while
 * find_next_menu searches without the window. Both reach the form through the stored callbacks and
 * share the last search text.
 */
#include "app/finddialog.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "app/finder.h"
#include "app/statusline.h"
#include "devices/keyboard.h"
#include "devices/mouse.h"
#include "foundation/genutil.h"
#include "spells/spells.h"

namespace {
constinit module_object<WINDOW_VGA> find_window_object;
constinit module_object<TEXT_FIELD_VGA> find_field_object;
constinit module_object<LABEL_VGA> find_label_object;
constinit module_object<LIST_VGA> find_list_object;

// The text of the last search, for F3.
std::string last_search;

// The range check keeps a record with an element code outside 0 to 4 from reading past the table;
// it is listed with "?".
const char* element_name(short code) {
    return code >= 0 && code < 5 ? element_names[code] : "?";
}

// The spell of the selected row, -1 for none.
short chosen_spell() {
    // A null name means no row is selected, as when the text matches nothing. Otherwise the row's
    // value is the record index that fill_find_list stored with it.
    if (find_list.get_name() == nullptr)
        return -1;
    return static_cast<short>(find_list.get_dual_value());
}

// Its function pointers are null until start_finddialog copies the host in, so neither command may
// run before that.
FIND_EDITOR editor_side{};

} // namespace

// The references bind to the cells' storage at constant initialisation, before any object is
// constructed there; using one is valid only after start_finddialog.
constinit WINDOW_VGA& find_window = find_window_object.object();
constinit TEXT_FIELD_VGA& find_field = find_field_object.object();
constinit LABEL_VGA& find_label = find_label_object.object();
constinit LIST_VGA& find_list = find_list_object.object();

void build_find_dialog() {
    find_window.init(110, 90, 420, 270, "Find Spell", def_colors);
    find_field.init(25, "Find", def_colors);
    find_label.init("No. Name                     Element  Cost", def_colors);
    find_list.init(380, 178, def_colors);
}

void place_find_dialog() {
    // A layout of its own that does not know the dialog gets it as shipped.
    if (find_field.parent == nullptr)
        find_window.open(60, 36, &find_field);
    if (find_label.parent == nullptr)
        find_window.open(24, 58, &find_label);
    if (find_list.parent == nullptr)
        find_window.open(20, 70, &find_list);
}

void fill_find_list(const char* text) {
    find_list.clear_list();
    // A null text is searched as an empty one, which lists every spell.
    for (const short i : find_spells(spells_std, text != nullptr ? text : "")) {
        const SPELLS_STD_RECORD& record = spells_std.records[i];
        char row[64];
        // The precision from strnlen stops at the end of the name array, so a name that fills it
        // without a terminator is not overrun. The widths follow the heading's columns, and record
        // 0 is numbered 1.
        std::snprintf(row, sizeof row, "%3d %-24.*s %-7s %5ld", i + 1,
                      static_cast<int>(strnlen(record.name, sizeof record.name)), record.name,
                      element_name(record.element), static_cast<long>(record.cost));
        find_list.add_dual_tail(row, i);
    }
    // Scroll position and selection are reset before the move to row 0, because the old ones refer
    // to rows that are gone.
    find_list.top_row = 0;
    find_list.selected = -1;
    find_list.move_abs(0);
}

void find_menu(BASE_GUI*) {
    // The search sees the shown spell as the form shows it.
    editor_side.store_form();
    CALLER_CURSOR caller;
    caller.take();
    // The text goes through "%s" so that a percent sign typed in a search is not taken as a
    // format.
    find_field.change_text("%s", last_search.c_str());
    find_field.cursor_pos = static_cast<unsigned short>(std::strlen(find_field.text));
    // Read back from the field rather than from last_search, so the comparison in the loop starts
    // out equal whatever the field kept of the text.
    std::string listed = find_field.text;
    // The screen is kept before the list is filled: filling may draw its rows.
    find_window.get_back();
    fill_find_list(listed.c_str());
    find_window.draw();
    find_window.change_focus(find_field.id);
    short chosen = -1;
    for (;;) {
        mouse->check();
        keyboard.check();
        const bool in_field = find_field.has_focus != 0;
        // Up and Down in the text move through the list below it.
        if (in_field && (keyboard.get_up_state() != 0 || keyboard.get_down_state() != 0)) {
            // Up wins if both keys are down. The continue below skips event_loop, so the window
            // does not handle the same key as well.
            if (find_list.move_rel(keyboard.get_up_state() != 0 ? -1 : 1) != 0)
                find_list.draw_list();
            continue;
        }
        const GUI_RETURN result = find_window.event_loop();
        // Esc is tested before Enter and leaves chosen at -1, so the form keeps its record.
        if (keyboard.get_esc_state() != 0)
            break;
        if ((result.event == GUI_DBLCLICK && result.id == find_list.id) ||
            keyboard.get_enter_state() != 0) {
            // With no row selected this gives -1 and the dialog stays open, so Enter on an empty
            // list does nothing.
            chosen = chosen_spell();
            if (chosen >= 0)
                break;
        }
        // The list is searched again only when this pass changed the text; moving the focus or the
        // selection keeps the rows.
        if (listed != find_field.text) {
            listed = find_field.text;
            fill_find_list(listed.c_str());
            find_list.draw();
        }
    }
    // Kept after Esc too, so F3 goes on with the text typed last even if no spell was chosen.
    last_search = find_field.text;
    find_window.change_focus(-1);
    find_window.put_back();
    caller.give_back();
    // The closing key or click is not seen again by the form.
    mouse->check();
    keyboard.check();
    if (chosen >= 0) {
        // The record is shown only after put_back, which would otherwise restore the old screen
        // over it.
        editor_side.show_record(chosen);
        show_status("Found spell %d of %d", chosen + 1, spells_std.num_spells);
    }
}

void find_next_menu(BASE_GUI* sender) {
    if (last_search.empty()) {
        find_menu(sender);
        return;
    }
    editor_side.store_form();
    // The search starts after the shown record and wraps round to it, so a lone match finds itself
    // again; a negative result means that no record matches.
    const short next = find_next(spells_std, last_search, editor_side.shown_record());
    if (next < 0) {
        show_status("No spell matches \"%s\"", last_search.c_str());
        return;
    }
    editor_side.show_record(next);
    show_status("Spell %d matches \"%s\" - F3 finds the next", next + 1, last_search.c_str());
}

void start_finddialog(const FIND_EDITOR& host) {
    if (find_window_object.constructed())
        return;
    // Set after the check above, so a second call does not replace the first host.
    editor_side = host;
    find_window_object.construct(1, 1, 100, 50, nullptr, def_colors);
    find_field_object.construct(40, nullptr, def_colors);
    find_label_object.construct(nullptr, def_colors);
    find_list_object.construct(12, 8, def_colors);
}
