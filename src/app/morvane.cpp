// MORVANE: start-up, the main loop and shut-down.
#include "app/morvane.h"

#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <span>
#include <vector>

#include "app/cmdline.h"
#include "app/finddialog.h"
#include "app/history.h"
#include "app/statusline.h"
#include "app/tracker.h"
#include "devices/gentime.h"
#include "devices/keyboard.h"
#include "devices/mouse.h"
#include "display/vga_disp.h"
#include "foundation/fileutil.h"
#include "foundation/genutil.h"
#include "platform/backend.h"
#include "platform/conkbd.h"
#include "platform/graphics.h"
#include "platform/hostfs.h"
#include "platform/hostreq.h"
#include "platform/mousedrv.h"
#include "rc/gui_rc.h"
#include "spells/gameerr.h"
#include "spells/spells.h"

short done = 0;
short redraw = 0;
short current_spell = 0;
char filename[platform::PATH_CAPACITY] = {};
char path[platform::PATH_CAPACITY] = {};

#define MORVANE_OBJECT(TYPE, NAME)                                                                 \
    constinit module_object<TYPE> NAME##_object;                                                   \
    constinit TYPE& NAME = NAME##_object.object();

MORVANE_OBJECT(WINDOW_VGA, main_window)
MORVANE_OBJECT(MENU_VGA, file_menu)
MORVANE_OBJECT(MENU_VGA, edit_menu)
MORVANE_OBJECT(MENU_VGA, help_menu)
MORVANE_OBJECT(BUTTON_VGA, add_button)
MORVANE_OBJECT(BUTTON_VGA, del_button)
MORVANE_OBJECT(BUTTON_VGA, next_button)
MORVANE_OBJECT(BUTTON_VGA, prev_button)
MORVANE_OBJECT(BUTTON_VGA, load_button)
MORVANE_OBJECT(BUTTON_VGA, save_button)
MORVANE_OBJECT(BUTTON_VGA, exit_button)
MORVANE_OBJECT(LABEL_VGA, count_label)
MORVANE_OBJECT(LABEL_VGA, file_label)
MORVANE_OBJECT(TEXT_FIELD_VGA, spell_name)
MORVANE_OBJECT(TEXT_FIELD_VGA, spell_type1)
MORVANE_OBJECT(TEXT_FIELD_VGA, spell_type2)
MORVANE_OBJECT(TEXT_FIELD_VGA, spell_type3)
MORVANE_OBJECT(TEXT_FIELD_VGA, spell_subtype1)
MORVANE_OBJECT(TEXT_FIELD_VGA, spell_subtype2)
MORVANE_OBJECT(TEXT_FIELD_VGA, spell_subtype3)
MORVANE_OBJECT(DRAGLIST_VGA, spell_list1)
MORVANE_OBJECT(DRAGLIST_VGA, spell_list2)
MORVANE_OBJECT(DRAGLIST_VGA, spell_list3)
MORVANE_OBJECT(TEXT_FIELD_VGA, spell_dur11)
MORVANE_OBJECT(TEXT_FIELD_VGA, spell_dur12)
MORVANE_OBJECT(TEXT_FIELD_VGA, spell_dur13)
MORVANE_OBJECT(TEXT_FIELD_VGA, spell_dur21)
MORVANE_OBJECT(TEXT_FIELD_VGA, spell_dur22)
MORVANE_OBJECT(TEXT_FIELD_VGA, spell_dur23)
MORVANE_OBJECT(TEXT_FIELD_VGA, spell_dur31)
MORVANE_OBJECT(TEXT_FIELD_VGA, spell_dur32)
MORVANE_OBJECT(TEXT_FIELD_VGA, spell_dur33)
MORVANE_OBJECT(LABEL_VGA, dur_label1)
MORVANE_OBJECT(LABEL_VGA, dur_label2)
MORVANE_OBJECT(LABEL_VGA, dur_label3)
MORVANE_OBJECT(TEXT_FIELD_VGA, spell_chance11)
MORVANE_OBJECT(TEXT_FIELD_VGA, spell_chance12)
MORVANE_OBJECT(TEXT_FIELD_VGA, spell_chance13)
MORVANE_OBJECT(TEXT_FIELD_VGA, spell_chance21)
MORVANE_OBJECT(TEXT_FIELD_VGA, spell_chance22)
MORVANE_OBJECT(TEXT_FIELD_VGA, spell_chance23)
MORVANE_OBJECT(TEXT_FIELD_VGA, spell_chance31)
MORVANE_OBJECT(TEXT_FIELD_VGA, spell_chance32)
MORVANE_OBJECT(TEXT_FIELD_VGA, spell_chance33)
MORVANE_OBJECT(LABEL_VGA, chance_label1)
MORVANE_OBJECT(LABEL_VGA, chance_label2)
MORVANE_OBJECT(LABEL_VGA, chance_label3)
MORVANE_OBJECT(TEXT_FIELD_VGA, spell_mag11)
MORVANE_OBJECT(TEXT_FIELD_VGA, spell_mag12)
MORVANE_OBJECT(TEXT_FIELD_VGA, spell_mag13)
MORVANE_OBJECT(TEXT_FIELD_VGA, spell_mag21)
MORVANE_OBJECT(TEXT_FIELD_VGA, spell_mag22)
MORVANE_OBJECT(TEXT_FIELD_VGA, spell_mag23)
MORVANE_OBJECT(TEXT_FIELD_VGA, spell_mag31)
MORVANE_OBJECT(TEXT_FIELD_VGA, spell_mag32)
MORVANE_OBJECT(TEXT_FIELD_VGA, spell_mag33)
MORVANE_OBJECT(TEXT_FIELD_VGA, spell_mag41)
MORVANE_OBJECT(TEXT_FIELD_VGA, spell_mag42)
MORVANE_OBJECT(TEXT_FIELD_VGA, spell_mag43)
MORVANE_OBJECT(TEXT_FIELD_VGA, spell_mag51)
MORVANE_OBJECT(TEXT_FIELD_VGA, spell_mag52)
MORVANE_OBJECT(TEXT_FIELD_VGA, spell_mag53)
MORVANE_OBJECT(LABEL_VGA, mag_label1)
MORVANE_OBJECT(LABEL_VGA, mag_label2)
MORVANE_OBJECT(LABEL_VGA, mag_label3)
MORVANE_OBJECT(FRAME_VGA, frame1)
MORVANE_OBJECT(FRAME_VGA, frame2)
MORVANE_OBJECT(FRAME_VGA, frame3)
MORVANE_OBJECT(DRAGLIST_VGA, element_list)
MORVANE_OBJECT(DRAGLIST_VGA, target_list)
MORVANE_OBJECT(TEXT_FIELD_VGA, cost)
MORVANE_OBJECT(TEXT_FIELD_VGA, icon)
namespace morvane {
MORVANE_OBJECT(TEXT_FIELD_VGA, index)
} // namespace morvane
MORVANE_OBJECT(WINDOW_VGA, debug_window)
MORVANE_OBJECT(LABEL_VGA, debug_label)
MORVANE_OBJECT(BUTTON_VGA, debug_button)
MORVANE_OBJECT(LIST_VGA, debug_list)

#undef MORVANE_OBJECT

short dbut_index = -1;

const char* const form_control_names[num_form_controls] = {
    "next_button",    "prev_button",    "add_button",     "del_button",     "load_button",
    "save_button",    "exit_button",    "main_window",    "count_label",    "spell_name",
    "spell_type1",    "spell_type2",    "spell_type3",    "spell_subtype1", "spell_subtype2",
    "spell_subtype3", "spell_list1",    "spell_list2",    "spell_list3",    "spell_dur11",
    "spell_dur12",    "spell_dur13",    "spell_dur21",    "spell_dur22",    "spell_dur23",
    "spell_dur31",    "spell_dur32",    "spell_dur33",    "dur_label1",     "dur_label2",
    "dur_label3",     "spell_chance11", "spell_chance12", "spell_chance13", "spell_chance21",
    "spell_chance22", "spell_chance23", "spell_chance31", "spell_chance32", "spell_chance33",
    "chance_label1",  "chance_label2",  "chance_label3",  "spell_mag11",    "spell_mag12",
    "spell_mag13",    "spell_mag21",    "spell_mag22",    "spell_mag23",    "spell_mag31",
    "spell_mag32",    "spell_mag33",    "spell_mag41",    "spell_mag42",    "spell_mag43",
    "spell_mag51",    "spell_mag52",    "spell_mag53",    "mag_label1",     "mag_label2",
    "mag_label3",     "frame1",         "frame2",         "frame3",         "element_list",
    "target_list",    "cost",           "icon",           "index",          "file_menu",
    "edit_menu",      "help_menu",      "file_label",
};

BASE_GUI* form_control(int i) {
    BASE_GUI* const controls[num_form_controls] = {
        &next_button,    &prev_button,    &add_button,     &del_button,     &load_button,
        &save_button,    &exit_button,    &main_window,    &count_label,    &spell_name,
        &spell_type1,    &spell_type2,    &spell_type3,    &spell_subtype1, &spell_subtype2,
        &spell_subtype3, &spell_list1,    &spell_list2,    &spell_list3,    &spell_dur11,
        &spell_dur12,    &spell_dur13,    &spell_dur21,    &spell_dur22,    &spell_dur23,
        &spell_dur31,    &spell_dur32,    &spell_dur33,    &dur_label1,     &dur_label2,
        &dur_label3,     &spell_chance11, &spell_chance12, &spell_chance13, &spell_chance21,
        &spell_chance22, &spell_chance23, &spell_chance31, &spell_chance32, &spell_chance33,
        &chance_label1,  &chance_label2,  &chance_label3,  &spell_mag11,    &spell_mag12,
        &spell_mag13,    &spell_mag21,    &spell_mag22,    &spell_mag23,    &spell_mag31,
        &spell_mag32,    &spell_mag33,    &spell_mag41,    &spell_mag42,    &spell_mag43,
        &spell_mag51,    &spell_mag52,    &spell_mag53,    &mag_label1,     &mag_label2,
        &mag_label3,     &frame1,         &frame2,         &frame3,         &element_list,
        &target_list,    &cost,           &icon,           &morvane::index, &file_menu,
        &edit_menu,      &help_menu,      &file_label,
    };
    return i >= 0 && i < num_form_controls ? controls[i] : nullptr;
}

void redraw_form() {
    spell_name.draw_text();
    count_label.draw();
    for (TEXT_FIELD_VGA* field : {&spell_type1, &spell_type2, &spell_type3, &spell_subtype1,
                                  &spell_subtype2, &spell_subtype3})
        field->draw_text();
    spell_list1.draw();
    spell_list2.draw();
    spell_list3.draw();
    for (TEXT_FIELD_VGA* field :
         {&spell_dur11,    &spell_dur12,    &spell_dur13,    &spell_dur21,    &spell_dur22,
          &spell_dur23,    &spell_dur31,    &spell_dur32,    &spell_dur33,    &spell_chance11,
          &spell_chance12, &spell_chance13, &spell_chance21, &spell_chance22, &spell_chance23,
          &spell_chance31, &spell_chance32, &spell_chance33, &spell_mag11,    &spell_mag12,
          &spell_mag13,    &spell_mag21,    &spell_mag22,    &spell_mag23,    &spell_mag31,
          &spell_mag32,    &spell_mag33,    &spell_mag41,    &spell_mag42,    &spell_mag43,
          &spell_mag51,    &spell_mag52,    &spell_mag53})
        field->draw_text();
    element_list.draw();
    target_list.draw();
    cost.draw_text();
    icon.draw_text();
    morvane::index.draw_text();
    file_label.draw();
}

// The controls the layout places beyond the form's first 73.
std::span<const NAMED_CONTROL> added_controls() {
    static const NAMED_CONTROL controls[] = {
        {&status_label, "status_label"}, {&find_window, "find_window"}, {&find_field, "find_field"},
        {&find_label, "find_label"},     {&find_list, "find_list"},
    };
    return controls;
}

namespace {

boolean in_main_loop = 0;

struct NAMED_HANDLER {
    GUI_HANDLER function;
    const char* name;
};

const NAMED_HANDLER handlers[] = {
    {exit_click, "exit_click"},       {next_click, "next_click"},
    {save_click, "save_click"},       {prev_click, "prev_click"},
    {load_click, "load_click"},       {add_click, "add_click"},
    {del_click, "del_click"},         {spell1_event, "spell1_event"},
    {spell2_event, "spell2_event"},   {spell3_event, "spell3_event"},
    {save_menu, "save_menu"},         {about_menu, "about_menu"},
    {debug_menu, "debug_menu"},       {undo_menu, "undo_menu"},
    {redo_menu, "redo_menu"},         {duplicate_menu, "duplicate_menu"},
    {element_event, "element_event"}, {target_event, "target_event"},
    {find_menu, "find_menu"},         {find_next_menu, "find_next_menu"},
};

// Passes of the main loop that run a command (a handler, a shortcut, the exit
// question): a modal loop may be running inside them.
int commands_running = 0;

// Runs a command of the main loop, counted as one; `input` tells that a key or
// a button (not one on the status line) reached it.
template <typename COMMAND>
void run_command(COMMAND command, bool input = false) {
    if (commands_running == 0)
        begin_status_command(input);
    ++commands_running;
    command();
    --commands_running;
    if (commands_running == 0)
        end_status_command();
}

// Whether this pass holds a key or a button, other than one on the status line.
bool pass_input() {
    if (keyboard.key_char != 0 || keyboard.key_code != 0 || mouse->wheel != 0)
        return true;
    const short r = mouse->result;
    if (r == MOUSE_NONE || r == MOUSE_MOVE)
        return false;
    return !on_status_line(mouse->button_x, mouse->button_y);
}

// Closing the window is the exit command. Until the main loop sees it, every
// poll inside a command feeds an Esc and lets go of held buttons, so that an
// open box, dialog, menu, list or title-bar drag ends as its Esc or Cancel
// would; between commands the main loop sees the request after its pass.
void close_pending() {
    if (commands_running == 0)
        return;
    // Keys typed ahead are moot now: the Esc is the one key waiting, so it is
    // read before any release of a held button could click what is under it.
    platform::key_queue_clear();
    platform::key_feed({27, 1});
    const int held = platform::mouse_driver_state().button_bits;
    for (int button = 0; button < 3; ++button)
        if ((held & (1 << button)) != 0)
            platform::mouse_feed_button(button, false);
    // Ask again at the next poll.
    platform::clear_close_request();
    platform::request_close();
}

// "dir\name" without doubling a trailing backslash; false when it would not fit.
bool join_dos(char* out, const char* dir, const char* name) {
    const std::size_t dir_len = std::strlen(dir);
    const bool has_sep = dir_len > 0 && dir[dir_len - 1] == '\\';
    const std::size_t len = dir_len + (has_sep ? 0 : 1) + std::strlen(name);
    if (len + 1 > platform::PATH_CAPACITY)
        return false;
    std::string joined(dir);
    if (!has_sep)
        joined += '\\';
    joined += name;
    std::memcpy(out, joined.c_str(), joined.size() + 1);
    return true;
}

void find_spell_file() {
    if (spells_std.load("spells.std")) {
        if (!join_dos(filename, path, "spells.std"))
            filename[0] = '\0';
    } else if (spells_std.load("arena2\\spells.std")) {
        char game_dir[platform::PATH_CAPACITY];
        if (join_dos(filename, path, "arena2\\spells.std") && join_dos(game_dir, path, "arena2\\"))
            std::memcpy(path, game_dir, std::strlen(game_dir) + 1);
        else
            filename[0] = '\0';
    } else {
        return;
    }
    if (filename[0] != '\0')
        file_label.change_text("%s", filename);
    post_spell();
    show_status_path("Loaded " + std::to_string(spells_std.num_spells) + " spells from ", filename);
    file_loaded();
}

// The folders beside the executable that may hold the layout: its own, then
// the installed data folder.
std::vector<std::string> installed_layout_dirs(const std::string& exe_dir) {
    if (exe_dir.empty())
        return {};
    const std::filesystem::path data = platform::fs_path(exe_dir) / ".." / "share" / "morvane";
    return {exe_dir, platform::path_name(data.lexically_normal())};
}

// The file named on the command line (a host path), opened as Load opens one.
// The file dialog starts in its folder also when it cannot be loaded.
void open_start_file(const std::string& host_name) {
    std::string name;
    std::string dir;
    if (!dos_file_name(host_name, name, dir)) {
        const char* reason = errno == EINVAL ? "The name holds a backslash." : std::strerror(errno);
        write_log_entry("Could not load file '%s': %s", host_name.c_str(), reason);
        load_error(host_name, reason);
        return;
    }
    if (load_spell_file(name.c_str(), dir.c_str()) != 0)
        return;
    std::string host_dir;
    std::error_code error;
    if (platform::host_path(dir.c_str(), host_dir) &&
        std::filesystem::is_directory(platform::fs_path(host_dir), error))
        std::memcpy(path, dir.c_str(), dir.size() + 1);
}

} // namespace

void open_host_file(const std::string& host_name) {
    if (settle_changes())
        open_start_file(host_name);
}

namespace {

void fill_lists() {
    for (const SPELL_LIST_TYPE* row = spells; row->name != nullptr; ++row)
        spell_list1.add_dual_tail(row->name, effect_value(row->type, row->subtype));
    spell_list2.copy_list(&spell_list1);
    spell_list3.copy_list(&spell_list1);
    for (short code = 0; code < 5; ++code) {
        element_list.add_dual_tail(element_names[code], code);
        target_list.add_dual_tail(target_names[code], code);
    }
}

// The recovery file takes the shown spell's edits a second after the last key:
// a timer task armed by each key runs once that many ticks later.
constexpr unsigned short idle_ticks = 19; // 18.2 ticks a second
boolean form_copy_due = 0;

void form_idle_task(...) {
    form_copy_due = 1;
    for (unsigned i = 0; i < num_tasks; ++i)
        if (task_list[i].task_proc == form_idle_task)
            task_list[i].active = 0;
}

// A key was taken: the wait starts again.
void arm_form_copy() {
    for (unsigned i = 0; i < num_tasks; ++i)
        if (task_list[i].task_proc == form_idle_task) {
            task_list[i].counter = 0;
            task_list[i].active = 1;
            return;
        }
    add_task(form_idle_task, idle_ticks);
}

// A key of the form's shortcuts: its character (a Ctrl letter) or, for a key
// without one, its key code.
struct SHORTCUT {
    short key_char;
    short key_code;
    GUI_HANDLER command;
};

constexpr short ctrl(char letter) {
    return static_cast<short>(letter - 'A' + 1);
}

const SHORTCUT shortcuts[] = {
    {ctrl('O'), 0, load_click}, {ctrl('S'), 0, save_menu},      {ctrl('Z'), 0, undo_menu},
    {ctrl('Y'), 0, redo_menu},  {ctrl('D'), 0, duplicate_menu}, {ctrl('F'), 0, find_menu},
    {0, 61, find_next_menu}, // F3
};

// A key that no control used: PgUp and PgDn step through the spells, and the
// shortcuts run their commands.
void form_keys() {
    // A click on the status line lists its warnings.
    if (mouse->result == MOUSE_CLICK && on_status_line(mouse->button_x, mouse->button_y)) {
        show_warnings_list();
        return;
    }
    // The wheel over the form steps through the spells, a notch a spell.
    if (mouse->wheel != 0) {
        const int notches = mouse->wheel;
        mouse->wheel = 0;
        for (int i = 0; i < std::abs(notches); ++i)
            (notches > 0 ? next_click : prev_click)(nullptr);
    }
    if (keyboard.refused_char != 0)
        show_warning("U+%04X cannot be typed: the game's code page 437 has no such character",
                     static_cast<unsigned>(keyboard.refused_char));
    if (keyboard.get_pgup_state()) {
        next_click(nullptr);
        return;
    }
    if (keyboard.get_pgdn_state()) {
        prev_click(nullptr);
        return;
    }
    if (keyboard.key_char == 0 && keyboard.key_code == 0)
        return;
    for (const SHORTCUT& shortcut : shortcuts)
        if (keyboard.key_char == shortcut.key_char && keyboard.key_code == shortcut.key_code) {
            shortcut.command(nullptr);
            return;
        }
}

} // namespace

std::string find_layout_file(const std::string& fallback_dir) {
    if (fileexists("morvane.rc"))
        return "morvane.rc";
    for (const std::string& dir : installed_layout_dirs(fallback_dir)) {
        const std::filesystem::path file = platform::fs_path(dir) / "morvane.rc";
        std::error_code error;
        std::string dos;
        if (std::filesystem::is_regular_file(file, error) &&
            platform::dos_path(platform::path_name(std::filesystem::absolute(file, error)), dos))
            return dos;
    }
    return {};
}

int morvane_main(const std::string& layout_dir, const std::string& start_file) {
    GUI_RETURN result;
    done = 0;

    open_log_file(log_file_name().c_str());
    write_log_entry("sizeof(SPELL_TYPE) = %d", static_cast<int>(sizeof(SPELL_TYPE)));
    write_log_entry("sizeof(SPELLS_STD_RECORD) = %d", static_cast<int>(sizeof(SPELLS_STD_RECORD)));
    write_log_entry("sizeof(SPELLS_STD_TYPE) = %d", static_cast<int>(sizeof(SPELLS_STD_TYPE)));
    post_game_errors();

    // Without its layout the window would hold nothing usable.
    const std::string layout = find_layout_file(layout_dir);
    if (layout.empty()) {
        std::error_code error;
        std::string places = "'" + platform::path_name(std::filesystem::current_path(error)) + "'";
        const std::vector<std::string> dirs = installed_layout_dirs(layout_dir);
        for (std::size_t i = 0; i < dirs.size(); ++i)
            places += (i + 1 < dirs.size() ? ", in '" : " and in '") + dirs[i] + "'";
        bug("Could not find the layout file 'morvane.rc'!", "Looked in %s", places.c_str());
    }

    if (!init_vga_mode())
        bug(error_handler.get_error(err_code),
            "Could not initialize the VGA gui! (ext_err_code=%d)", ext_err_code);
    platform::set_close_handler(close_pending);
    // The toolkit's notes (a full field, a paste cut to the field) go to the status line.
    gui_note = [](const char* note) { show_warning("%s", note); };

    if (platform::getcwd(path, sizeof path) == nullptr)
        path[0] = '\0';
    build_debug_window();
    build_find_dialog();
    build_warnings_window();

    for (int i = 0; i < num_form_controls; ++i)
        rc_parser.add(form_control(i), form_control_names[i]);
    for (const NAMED_CONTROL& added : added_controls())
        rc_parser.add(added.control, added.name);
    for (const NAMED_HANDLER& handler : handlers)
        rc_parser.add_func(handler.function, handler.name);
    write_log_entry("Reading layout '%s'", layout.c_str());
    rc_parser.parse_file(layout.c_str());
    place_find_dialog();
    if (status_label.parent == nullptr)
        main_window.open(16, 300, &status_label);

    fill_lists();
    main_window.change_title("Morvane");
    main_window.draw();
    // From here on a box may open over the form, and a script may answer it.
    in_main_loop = 1;

    // A box the start-up file opens is a command's: a close ends it.
    tracker.mark_saved(spells_std);
    run_command([&start_file] {
        if (start_file.empty())
            find_spell_file();
        else
            open_start_file(start_file);
        // No file found: the changes of an unnamed table may wait to be taken back.
        if (start_file.empty() && filename[0] == '\0')
            offer_recovery();
    });
    post_spell();
    show_modified_state();

    while (done == 0) {
        if (redraw != 0) {
            redraw = 0;
            redraw_form();
        }
        mouse->check();
        keyboard.check();
        const bool input = pass_input();
        const bool keyed = keyboard.key_char != 0 || keyboard.key_code != 0;
        if (keyed)
            arm_form_copy();
        run_command([&result] { result = main_window.event_loop(); }, input);
        if (result.event == 0)
            run_command(form_keys, input);
        if (keyed)
            follow_effect_fields();
        if (platform::close_requested()) {
            // The question the exit may ask waits for an answer: the Esc fed
            // for a box that was open is not it.
            platform::clear_close_request();
            platform::key_queue_clear();
            run_command([] { exit_click(nullptr); });
            // A close while the question was open was its Cancel.
            platform::clear_close_request();
        }
        // Requests of the host (a file a web page was given), each a command of its own.
        for (std::function<void()> command = platform::take_host_command(); command && done == 0;
             command = platform::take_host_command())
            run_command(command);
        show_modified_state();
        if (done == 0)
            keep_recovery();
        if (done == 0 && form_copy_due != 0) {
            form_copy_due = 0;
            keep_form_recovery();
        }
    }
    // Left without changes, or with them not wanted: no recovery is kept.
    end_recovery();

    in_main_loop = 0;
    platform::set_close_handler(nullptr);
    platform::clear_close_request();
    platform::closegraph();
    return 0;
}

boolean editor_running() {
    return in_main_loop;
}

void start_morvane() {
    if (main_window_object.constructed())
        return;
    const COLOR_TYPE colors = def_colors;
    main_window_object.construct(1, 1, 100, 50, nullptr, colors);
    for (auto* menu : {&file_menu_object, &edit_menu_object, &help_menu_object})
        menu->construct();
    for (auto* button :
         {&add_button_object, &del_button_object, &next_button_object, &prev_button_object,
          &load_button_object, &save_button_object, &exit_button_object})
        button->construct(24, 16, nullptr, nullptr, colors);
    count_label_object.construct(nullptr, colors);
    file_label_object.construct(nullptr, colors);
    spell_name_object.construct(40, nullptr, colors);
    for (auto* field : {&spell_type1_object, &spell_type2_object, &spell_type3_object,
                        &spell_subtype1_object, &spell_subtype2_object, &spell_subtype3_object})
        field->construct(40, nullptr, colors);
    for (auto* list : {&spell_list1_object, &spell_list2_object, &spell_list3_object})
        list->construct(12, 64, nullptr, 1, colors);
    for (auto* field : {&spell_dur11_object, &spell_dur12_object, &spell_dur13_object,
                        &spell_dur21_object, &spell_dur22_object, &spell_dur23_object,
                        &spell_dur31_object, &spell_dur32_object, &spell_dur33_object})
        field->construct(40, nullptr, colors);
    for (auto* label : {&dur_label1_object, &dur_label2_object, &dur_label3_object})
        label->construct(nullptr, colors);
    for (auto* field : {&spell_chance11_object, &spell_chance12_object, &spell_chance13_object,
                        &spell_chance21_object, &spell_chance22_object, &spell_chance23_object,
                        &spell_chance31_object, &spell_chance32_object, &spell_chance33_object})
        field->construct(40, nullptr, colors);
    for (auto* label : {&chance_label1_object, &chance_label2_object, &chance_label3_object})
        label->construct(nullptr, colors);
    for (auto* field :
         {&spell_mag11_object, &spell_mag12_object, &spell_mag13_object, &spell_mag21_object,
          &spell_mag22_object, &spell_mag23_object, &spell_mag31_object, &spell_mag32_object,
          &spell_mag33_object, &spell_mag41_object, &spell_mag42_object, &spell_mag43_object,
          &spell_mag51_object, &spell_mag52_object, &spell_mag53_object})
        field->construct(40, nullptr, colors);
    for (auto* label : {&mag_label1_object, &mag_label2_object, &mag_label3_object})
        label->construct(nullptr, colors);
    for (auto* frame : {&frame1_object, &frame2_object, &frame3_object})
        frame->construct();
    element_list_object.construct(12, 64, nullptr, 1, colors);
    target_list_object.construct(12, 64, nullptr, 1, colors);
    for (auto* field : {&cost_object, &icon_object, &morvane::index_object})
        field->construct(40, nullptr, colors);

    start_morvane_files();
    start_statusline();
    start_finddialog();
    debug_window_object.construct(1, 1, 100, 50, nullptr, colors);
    debug_label_object.construct(nullptr, colors);
    debug_button_object.construct(24, 16, nullptr, nullptr, colors);
    debug_list_object.construct(12, 8, colors);
    // Queued last, so it runs first at exit: the windows let go of their
    // controls before those are destroyed.
    module_exit::queue(
        [](void*) {
            main_window.destroy();
            debug_window.destroy();
            find_window.destroy();
            warnings_window.destroy();
        },
        nullptr);
}
