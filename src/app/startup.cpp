#include "app/startup.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "app/cmdline.h"
#include "app/morvane.h"
#include "app/statusline.h"
#include "devices/gentime.h"
#include "devices/keyboard.h"
#include "devices/mouse.h"
#include "devices/mousevga.h"
#include "display/gen_disp.h"
#include "display/vga_disp.h"
#include "foundation/dbllist.h"
#include "foundation/fileutil.h"
#include "foundation/generr.h"
#include "foundation/genmem.h"
#include "foundation/genstrin.h"
#include "foundation/genutil.h"
#include "foundation/safesave.h"
#include "gui/gen_gui.h"
#include "gui/guivga.h"
#include "platform/hostfs.h"
#include "rc/gui_rc.h"
#include "spells/gameerr.h"
#include "spells/spells.h"

// The order of the module list that the log and the Debug window show
// (position: module, objects built). Modules that do not register still build
// their objects at their place.
//        start_gui_rc()     rc_parser
//    0   start_genutil()    GENUTIL, registry
//    1   start_vga_disp()   VGA_DISP
//    2   start_mousevga()   MOUSEVGA
//    3   start_guivga()     GUIVGA, msgbox, errorbox, promptbox, inputbox, filebox
//    4   start_mouse()      MOUSE
//    5   start_keyboard()   KEYBOARD, keyboard
//    6   start_gen_gui()    GEN_GUI
//    7   start_gen_disp()   GEN_DISP
//    8   start_gentime()    GENTIME, task table
//    9   start_genstrin()   GENSTRIN
//   10   start_genmem()     GENMEM
//   11   start_generr()     GENERR, error_handler
//   12   start_fileutil()   FILEUTIL
//        start_safesave()   the safe save's file steps
//   13   start_dbllist()    DBLLIST
//        start_gameerr()    game-file error messages
//        start_spells()     spell table
//        start_morvane()    the application's controls, file dialog, Debug window
void morvane_startup() {
    start_gui_rc();
    start_genutil();
    start_vga_disp();
    start_mousevga();
    start_guivga();
    start_mouse();
    start_keyboard();
    start_gen_gui();
    start_gen_disp();
    start_gentime();
    start_genstrin();
    start_genmem();
    start_generr();
    start_fileutil();
    start_safesave();
    start_dbllist();
    start_gameerr();
    start_spells();
    start_morvane();
}

namespace {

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

} // namespace

void find_spell_file() {
    if (spells_std.load("spells.std")) {
        if (!join_dos(editor_state.filename, editor_state.path, "spells.std"))
            editor_state.filename[0] = '\0';
    } else if (spells_std.load("arena2\\spells.std")) {
        char game_dir[platform::PATH_CAPACITY];
        if (join_dos(editor_state.filename, editor_state.path, "arena2\\spells.std") &&
            join_dos(game_dir, editor_state.path, "arena2\\"))
            std::memcpy(editor_state.path, game_dir, std::strlen(game_dir) + 1);
        else
            editor_state.filename[0] = '\0';
    } else {
        return;
    }
    if (editor_state.filename[0] != '\0')
        file_label.change_text("%s", editor_state.filename);
    post_spell();
    show_status_path("Loaded " + std::to_string(spells_std.num_spells) + " spells from ",
                     editor_state.filename);
    file_loaded();
}

std::vector<std::string> installed_layout_dirs(const std::string& exe_dir) {
    if (exe_dir.empty())
        return {};
    const std::filesystem::path data = platform::fs_path(exe_dir) / ".." / "share" / "morvane";
    return {exe_dir, platform::path_name(data.lexically_normal())};
}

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
        std::memcpy(editor_state.path, dir.c_str(), dir.size() + 1);
}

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
