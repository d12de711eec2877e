// MORVANE: the About box, the Debug window and the modal run of a window.
#include "app/about_debug.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "app/editor.h"
#include "app/form_controls.h"
#include "devices/keyboard.h"
#include "devices/mouse.h"
#include "foundation/genmem.h"
#include "foundation/genutil.h"
#include "gui/guivga_message.h"
#include "morvane_version.h"

namespace {
constinit module_object<WINDOW_VGA> debug_window_object;
constinit module_object<LABEL_VGA> debug_label_object;
constinit module_object<BUTTON_VGA> debug_button_object;
constinit module_object<LIST_VGA> debug_list_object;
} // namespace
constinit WINDOW_VGA& debug_window = debug_window_object.object();
constinit LABEL_VGA& debug_label = debug_label_object.object();
constinit BUTTON_VGA& debug_button = debug_button_object.object();
constinit LIST_VGA& debug_list = debug_list_object.object();

short dbut_index = -1;

void about_menu(BASE_GUI*) {
    // The version of this build first, then the original's own lines.
    msgbox.open(
        -1, -1, "About Morvane",
        "Morvane %s\n\nOriginal version %s\nBy %s\n%s\n%s\n\nThis is currently a developers "
        "version and\nhas little help currently available.\nIf you have problems just "
        "e-mail me.",
        MORVANE_VERSION, "0.1a", "Vornick", "vornick@example.org", "August 1998");
}

// The Debug window's width as built, and the space kept right of its parts.
constexpr short debug_width = 400;
constexpr short debug_margin = 20;
// Room a list line needs beside its text: the inset, the scroll bar, a gap.
constexpr short list_line_room = 20;

void build_debug_window() {
    std::vector<std::string> lines;
    short widest = 0;
    for (unsigned short i = 0; i < registry.count_programs(); ++i) {
        const REG_PROGRAM* program = registry.get_program(i);
        if (program == nullptr)
            continue;
        char line[128];
        std::snprintf(line, sizeof line, "%2d) %-13s v%-6s (%-16s)", i,
                      program->name != nullptr ? program->name : "NULL",
                      program->version != nullptr ? program->version : "NULL",
                      program->date != nullptr ? program->date : "NULL");
        lines.emplace_back(line);
        widest = std::max(widest, debug_list.text_width(line));
    }
    debug_window.init(150, 120, debug_width, 300, "Morvane Debug", def_colors);
    debug_button.init(40, 16, "Ok", nullptr, def_colors);
    // As wide as its lines need, so that no date loses its closing bracket.
    debug_list.init(std::max<short>(350, static_cast<short>(widest + list_line_room)), 202,
                    def_colors);
    dbut_index = debug_window.open(180, 270, &debug_button);
    debug_window.open(20, 30, &debug_label);
    debug_window.open(30, 60, &debug_list);
    for (const std::string& line : lines)
        debug_list.add_tail(line.c_str());
}

void fit_debug_window() {
    debug_label.change_text("Heap is %s         Free Mem=%ld bytes\nUsed Mem=%ld bytes    Total "
                            "Mem=%ld bytes",
                            get_heapstring(), static_cast<long>(get_memleft()),
                            static_cast<long>(get_memused()), static_cast<long>(get_memtotal()));
    // Today's memory figures and the module lines are wider than the window was
    // built: it grows to hold its parts, as far as the screen allows.
    int needed = debug_width;
    for (const BASE_GUI* part :
         {static_cast<const BASE_GUI*>(&debug_label), static_cast<const BASE_GUI*>(&debug_list)})
        needed = std::max(needed, part->x - debug_window.x + part->width + debug_margin);
    const int room = debug_window.get_maxx() + 1 - debug_window.x;
    debug_window.resize(static_cast<short>(std::min(needed, room)), -1);
}

void run_modal_window(WINDOW_VGA& window, short ok_id) {
    window.get_back();
    window.draw();
    for (;;) {
        mouse->check();
        keyboard.check();
        const GUI_RETURN result = window.event_loop();
        if ((result.event == GUI_CLICK && result.id == ok_id) || keyboard.get_enter_state() ||
            keyboard.get_esc_state())
            break;
    }
    // A window too wide to save the screen under it leaves the form to be drawn
    // again, as at start: the window, then its data controls by the main loop.
    if (window.back != nullptr) {
        window.put_back();
    } else {
        main_window.draw();
        editor_state.redraw = 1;
    }
    // The click or key that closed the window is not seen again by the form.
    mouse->check();
    keyboard.check();
}

void debug_menu(BASE_GUI*) {
    fit_debug_window();
    run_modal_window(debug_window, dbut_index);
}

void start_about_debug() {
    if (debug_window_object.constructed())
        return;
    debug_window_object.construct(1, 1, 100, 50, nullptr, def_colors);
    debug_label_object.construct(nullptr, def_colors);
    debug_button_object.construct(24, 16, nullptr, nullptr, def_colors);
    debug_list_object.construct(12, 8, def_colors);
}
