// MORVANE: the file commands, the About box and the Debug window.
#include <algorithm>
#include <cstdio>
#include <cstring>

#include "app/morvane.h"
#include "devices/keyboard.h"
#include "devices/mouse.h"
#include "foundation/genmem.h"
#include "foundation/genutil.h"
#include "gui/guivga_filediag.h"
#include "gui/guivga_message.h"
#include "spells/spells.h"

constinit module_object<FILE_VGA> filediag_object;
constinit FILE_VGA& filediag = filediag_object.object();

namespace {

const char* const spell_filters = "STD (*.std)|*.std|All Files (*.*)|*.*";

// Copies text into a path buffer; false (buffer unchanged) when it would not fit.
bool copy_path(char* buffer, const char* text) {
    if (text == nullptr)
        return false;
    const std::size_t length = std::strlen(text);
    if (length + 1 > platform::PATH_CAPACITY)
        return false;
    std::memcpy(buffer, text, length + 1);
    return true;
}

// Runs the dialog; true with filename and path taken from it when confirmed.
bool choose_file(const char* title, const char* button) {
    if (!filediag.open(100, 50, 0, title, button, filename, spell_filters, path))
        return false;
    copy_path(filename, filediag.result_name);
    copy_path(path, filediag.get_path());
    return true;
}

void save_to_filename() {
    if (spells_std.save(filename))
        file_label.change_text("%s", filename);
    else
        errorbox.open(-1, -1, "Save Error", "Could not save file '%s'!", filename);
}

} // namespace

void load_click(BASE_GUI*) {
    if (!choose_file("Load Spells", "Load"))
        return;
    if (spells_std.load(filename)) {
        file_label.change_text("%s", filename);
    } else {
        errorbox.open(-1, -1, "Load Error", "Could not load file '%s'!", filename);
        file_label.change_text("%s", "<none>");
    }
    post_spell();
}

void save_click(BASE_GUI*) {
    get_spell();
    if (!choose_file("Save Spells", "Save"))
        return;
    save_to_filename();
}

void save_menu(BASE_GUI* sender) {
    if (filename[0] == '\0') {
        save_click(sender);
        return;
    }
    get_spell();
    if (!spells_std.save(filename))
        errorbox.open(-1, -1, "Save Error", "Could not save file '%s'!", filename);
}

void about_menu(BASE_GUI*) {
    msgbox.open(-1, -1, "About Morvane",
                "Version %s\n\nBy %s\n%s\n%s\n\nThis is currently a developers version and\n"
                "has little help currently available.\nIf you have problems just e-mail me.",
                "0.1a", "Vornick", "vornick@example.org", "August 1998");
}

// The Debug window's width as built, and the space kept right of its memory line.
constexpr short debug_width = 400;
constexpr short debug_margin = 20;

void build_debug_window() {
    debug_window.init(150, 120, debug_width, 300, "Morvane Debug", def_colors);
    debug_button.init(40, 16, "Ok", nullptr, def_colors);
    debug_list.init(350, 202, def_colors);
    dbut_index = debug_window.open(180, 270, &debug_button);
    debug_window.open(20, 30, &debug_label);
    debug_window.open(30, 60, &debug_list);
    for (unsigned short i = 0; i < registry.count_programs(); ++i) {
        const REG_PROGRAM* program = registry.get_program(i);
        if (program == nullptr)
            continue;
        char line[128];
        std::snprintf(line, sizeof line, "%2d) %-13s v%-6s (%-16s)", i,
                      program->name != nullptr ? program->name : "NULL",
                      program->version != nullptr ? program->version : "NULL",
                      program->date != nullptr ? program->date : "NULL");
        debug_list.add_tail(line);
    }
}

void debug_menu(BASE_GUI*) {
    debug_label.change_text("Heap is %s         Free Mem=%ld bytes\nUsed Mem=%ld bytes    Total "
                            "Mem=%ld bytes",
                            get_heapstring(), static_cast<long>(get_memleft()),
                            static_cast<long>(get_memused()), static_cast<long>(get_memtotal()));
    // Today's memory figures make the line wider than the window was built: the
    // window grows to hold it, as far as the screen allows.
    const int needed = debug_label.x - debug_window.x + debug_label.width + debug_margin;
    const int room = debug_window.get_maxx() + 1 - debug_window.x;
    debug_window.resize(static_cast<short>(std::clamp(needed, int{debug_width}, room)), -1);
    debug_window.get_back();
    debug_window.draw();
    for (;;) {
        mouse->check();
        keyboard.check();
        const GUI_RETURN result = debug_window.event_loop();
        if ((result.event == GUI_CLICK && result.id == dbut_index) || keyboard.get_enter_state() ||
            keyboard.get_esc_state())
            break;
    }
    // A window too wide to save the screen under it leaves the form to be drawn
    // again, as at start: the window, then its data controls by the main loop.
    if (debug_window.back != nullptr) {
        debug_window.put_back();
    } else {
        main_window.draw();
        redraw = 1;
    }
    // The click or key that closed the window is not seen again by the form.
    mouse->check();
    keyboard.check();
}

void start_morvane_files() {
    filediag_object.construct(def_colors);
}
