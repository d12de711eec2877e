// MORVANE: start-up, the main loop and shut-down.
#include "app/morvane.h"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <span>
#include <vector>

#include "app/about_debug.h"
#include "app/cmdline.h"
#include "app/finddialog.h"
#include "app/history.h"
#include "app/startup.h"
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

constinit EDITOR_STATE editor_state;

namespace {

struct NAMED_HANDLER {
    GUI_HANDLER function;
    const char* name;
};

// Handlers the layout file can attach to controls by name. A renamed entry no longer answers to
// layouts that use the old name, so the names are as fixed as those of the controls.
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
    // Outside a command nothing is fed and the request is left standing, for the main loop to find
    // with close_requested().
    if (commands_running == 0)
        return;
    // Keys typed ahead are moot now: the Esc is the one key waiting, so it is
    // read before any release of a held button could click what is under it.
    platform::key_queue_clear();
    // Character 27 with scan code 1 is the Esc key.
    platform::key_feed({27, 1});
    // Taken once before the loop, as each release fed below may change the driver's state. Bit n
    // stands for button n: a value of 5 releases buttons 0 and 2.
    const int held = platform::mouse_driver_state().button_bits;
    for (int button = 0; button < 3; ++button)
        if ((held & (1 << button)) != 0)
            platform::mouse_feed_button(button, false);
    // Ask again at the next poll.
    platform::clear_close_request();
    // Renewing the request makes the next poll come here again, so boxes opened one inside another
    // end one after the other until the command returns. The request then still stands for the
    // main loop.
    platform::request_close();
}

} // namespace

void open_host_file(const std::string& host_name) {
    if (settle_changes())
        open_start_file(host_name);
}

namespace {

void fill_lists() {
    for (const SPELL_LIST_TYPE* row = spells; row->name != nullptr; ++row)
        spell_list[0].add_dual_tail(row->name, effect_value(row->type, row->subtype));
    for (int e = 1; e < num_effects; ++e)
        spell_list[e].copy_list(&spell_list[0]);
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

// Control characters count from Ctrl+A = 1, so ctrl('O') is 79 - 65 + 1 = 15. Only capital letters
// give the right code.
constexpr short ctrl(char letter) {
    return static_cast<short>(letter - 'A' + 1);
}

// Each entry fills one of the two key fields and leaves the other 0. form_keys takes the first
// entry that fits, so a key listed twice would run only its first command.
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

int morvane_main(const std::string& layout_dir, const std::string& start_file) {
    GUI_RETURN result;
    editor_state.done = 0;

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

    if (platform::getcwd(editor_state.path, sizeof editor_state.path) == nullptr)
        editor_state.path[0] = '\0';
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
    editor_state.in_main_loop = 1;

    // A box the start-up file opens is a command's: a close ends it.
    tracker.mark_saved(spells_std);
    run_command([&start_file] {
        if (start_file.empty())
            find_spell_file();
        else
            open_start_file(start_file);
        // No file found: the changes of an unnamed table may wait to be taken back.
        if (start_file.empty() && editor_state.filename[0] == '\0')
            offer_recovery();
    });
    post_spell();
    show_modified_state();

    while (editor_state.done == 0) {
        if (editor_state.redraw != 0) {
            editor_state.redraw = 0;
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
        for (std::function<void()> command = platform::take_host_command();
             command && editor_state.done == 0; command = platform::take_host_command())
            run_command(command);
        show_modified_state();
        if (editor_state.done == 0)
            keep_recovery();
        if (editor_state.done == 0 && form_copy_due != 0) {
            form_copy_due = 0;
            keep_form_recovery();
        }
    }
    // Left without changes, or with them not wanted: no recovery is kept.
    end_recovery();

    editor_state.in_main_loop = 0;
    platform::set_close_handler(nullptr);
    platform::clear_close_request();
    platform::closegraph();
    return 0;
}

boolean editor_running() {
    return editor_state.in_main_loop;
}

void start_morvane() {
    if (!start_form_controls())
        return;
    start_morvane_files();
    start_statusline(main_window);
    start_finddialog({get_spell, [] { return editor_state.current_spell; }, show_spell});
    start_about_debug();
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
