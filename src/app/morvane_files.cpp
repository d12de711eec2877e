// MORVANE: the file commands.
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/history.h"
#include "app/morvane.h"
#include "app/statusline.h"
#include "app/tracker.h"
#include "devices/keyboard.h"
#include "devices/mouse.h"
#include "foundation/fileutil.h"
#include "foundation/genmem.h"
#include "foundation/genutil.h"
#include "foundation/safesave.h"
#include "gui/guivga_filediag.h"
#include "gui/guivga_message.h"
#include "gui/guivga_question.h"
#include "morvane_version.h"
#include "platform/backend.h"
#include "platform/dosdir.h"
#include "platform/hostfs.h"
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

// Why a load or save failed: the game's text for its own codes, else the
// system's reason (error, the errno of the failure), else the registry's text.
const char* failure_reason(int error) {
    if (err_code == 112 || error == 0)
        return error_handler.get_error(err_code);
    return file_error_text(error);
}

// A file name as a box shows it: whole when its line fits the screen (71
// characters with "Could not load file '...'!"), else its end.
std::string shown_name(const std::string& name) {
    return path_end(name, 48);
}

// The status line tells a failed load or save, the file named by its end.
void failure_status(const char* lead, const char* name, const char* reason) {
    const std::string tail = std::string(": ") + reason;
    const std::size_t room = line_room(status_label.x);
    const std::size_t used = std::strlen(lead) + tail.size();
    show_warning("%s%s%s", lead, path_end(name, room > used ? room - used : 12).c_str(),
                 tail.c_str());
}

void save_error(const std::string& name, const char* reason) {
    errorbox.open(-1, -1, "Save Error", "Could not save file '%s'!\n%s", shown_name(name).c_str(),
                  reason);
}

// The directory and name the dialog was left with.
std::string refused_name() {
    const char* dir = filediag.get_path();
    const char* name = filediag.get_filename();
    return std::string(dir != nullptr ? dir : "") + (name != nullptr ? name : "");
}

// What the window shows of the modified state, as last shown.
struct SHOWN_STATE {
    std::string name;
    bool modified = false;
    bool valid = false;
};
SHOWN_STATE shown_state;

// A DOS name without its directory.
std::string base_name_of(const std::string& name) {
    const std::size_t cut = name.find_last_of('\\');
    return cut == std::string::npos ? name : name.substr(cut + 1);
}

// The file's name without its directory, as the question gives it.
std::string file_base_name() {
    return base_name_of(editor_state.filename);
}

// The host window's title: "Morvane - NAME" for the file the next Save
// writes (plain "Morvane" while Save asks for one), " *" while the table
// differs from it. The title is the host's: the file's real name, in UTF-8.
std::string window_title(bool modified) {
    std::string title = "Morvane";
    if (editor_state.filename[0] != '\0')
        title += " - " + platform::host_base_name(editor_state.filename);
    if (modified)
        title += " *";
    return title;
}

// Gives the host window the title (UTF-8), logged when it changes.
void show_window_title(const std::string& title) {
    static std::string shown;
    if (title == shown)
        return;
    shown = title;
    write_log_entry("Window title: %s", title.c_str());
    platform::set_window_title_utf8(title);
}

// Shows the current file name in file_label, with "*" when modified, and the
// same in the window's title.
void show_file_state(bool modified) {
    // A long name shows its end, and the mark after it.
    const std::string mark = !modified ? "" : editor_state.filename[0] == '\0' ? "*" : " *";
    const std::size_t room = line_room(file_label.x);
    std::string label =
        path_end(editor_state.filename, room > mark.size() ? room - mark.size() : 0) + mark;
    show_label_text(file_label, label.c_str());
    show_window_title(window_title(modified));
    shown_state = {editor_state.filename, modified, true};
}

// Runs the dialog; true when a file was chosen: its name is in
// filediag.result_name, its directory in filediag.get_path(). A name too long
// for a path is refused with the box of `refused`.
bool choose_file(const char* title, const char* button,
                 void (*refused)(const std::string& name, const char* reason),
                 const char* proposed = editor_state.filename,
                 const char* start_dir = editor_state.path) {
    if (filediag.open(100, 50, 0, title, button, proposed, spell_filters, start_dir))
        return true;
    if (filediag.name_too_long != 0)
        refused(refused_name(), file_error_text(ENAMETOOLONG));
    return false;
}

// The file name (in dir) becomes the current one; the caller shows it.
void take_file(const char* name, const char* dir) {
    copy_path(editor_state.filename, name);
    copy_path(editor_state.path, dir);
}

// Set when the last save gave way to loading the file again from disk.
bool reloaded_instead = false;

// The file as it is on disk takes the table's place; the unsaved changes are
// kept first as the recovery copy's ".old", so nothing is lost.
void reload_file() {
    const std::string kept = keep_changes_aside();
    if (kept.empty()) {
        errorbox.open(-1, -1, "Load Error",
                      "The unsaved changes could not be kept aside;\n%s was not loaded again.",
                      file_base_name().c_str());
        return;
    }
    // Read aside first: a file that does not load leaves the table as it is.
    auto fresh = std::make_unique<SPELLS_STD_TYPE>();
    if (!fresh->load(editor_state.filename)) {
        const int error = errno;
        const char* reason = failure_reason(error);
        write_log_entry("Could not load file '%s': %s", editor_state.filename, reason);
        load_error(editor_state.filename, reason);
        return;
    }
    const short shown = editor_state.current_spell;
    spells_std = *fresh;
    editor_state.current_spell =
        std::clamp<short>(shown, 0, std::max<short>(0, spells_std.num_spells - 1));
    history.clear();
    tracker.mark_saved(spells_std);
    note_file_stamp();
    post_spell();
    show_modified_state();
    show_status("Loaded %s again; changes kept in %s", file_base_name().c_str(),
                platform::path_name(platform::fs_path(kept).filename()).c_str());
}

// Before a save over the file as loaded or last saved: when another program
// changed it since, asks whether to write over it. False when the save is
// not to go on (Reload or Cancel).
bool may_save_over(const char* name) {
    if (file_on_disk(name) != DISK_STATE::changed)
        return true;
    const short answer =
        questionbox.open(-1, -1, "Morvane", "Save", "Reload", "Cancel",
                         "%s was changed by another program since it was loaded.\nSave over it?",
                         base_name_of(name).c_str());
    if (answer == 0) {
        // The other program's bytes are what the new ".bak" keeps.
        safesave.new_run();
        return true;
    }
    if (answer == 1) {
        reload_file();
        reloaded_instead = true;
    }
    return false;
}

// Saves the table to name; on failure the Save Error box says why.
bool save_table(const char* name) {
    reloaded_instead = false;
    if (!may_save_over(name))
        return false;
    if (spells_std.save(name)) {
        tracker.mark_saved(spells_std);
        drop_recovery();
        show_status_path("Saved " + std::to_string(spells_std.num_spells) + " spells to ", name);
        return true;
    }
    const int error = errno;
    const char* reason = failure_reason(error);
    write_log_entry("Could not save file '%s': %s", name, reason);
    failure_status("Could not save ", name, reason);
    save_error(name, reason);
    return false;
}

// Whether the DOS name names an existing host file.
bool host_file_exists(const std::string& name) {
    std::string host;
    std::error_code error;
    return platform::host_path(name.c_str(), host) &&
           std::filesystem::exists(platform::fs_path(host), error);
}

// Whether the DOS name names an existing host file other than the one the
// table was loaded from or last saved to.
bool other_file_exists(const std::string& name) {
    std::string host;
    std::error_code error;
    if (!host_file_exists(name) || !platform::host_path(name.c_str(), host))
        return false;
    std::string current;
    if (editor_state.filename[0] == '\0' || !platform::host_path(editor_state.filename, current))
        return true;
    return !std::filesystem::equivalent(platform::fs_path(host), platform::fs_path(current), error);
}

// The file the dialog was left with; with the spell files' filter chosen, a
// name without a dot gets ".std".
std::string chosen_name() {
    std::string name = filediag.result_name;
    const char* filter = filediag.get_filter();
    const std::string base = base_name_of(name);
    if (filter != nullptr && std::strcmp(filter, "*.std") == 0 && !base.empty() &&
        base.find('.') == std::string::npos && name.size() + 5 <= platform::PATH_CAPACITY)
        name += ".std";
    return name;
}

// The file to load: the name as typed, else the one Save would write for it
// when only that is there.
std::string load_name() {
    const std::string typed = filediag.result_name;
    const std::string with_std = chosen_name();
    if (with_std != typed && !host_file_exists(typed) && host_file_exists(with_std))
        return with_std;
    return typed;
}

// The Save Spells dialog until a name is chosen that may be written: one that
// names no other existing file, or one the user lets it replace. No goes back
// to the dialog with the name typed. False when cancelled.
bool choose_save_name(std::string& name, std::string& dir) {
    std::string proposed = editor_state.filename;
    std::string start_dir = editor_state.path;
    for (;;) {
        if (!choose_file("Save Spells", "Save", save_error, proposed.c_str(), start_dir.c_str()))
            return false;
        name = chosen_name();
        dir = filediag.get_path() != nullptr ? filediag.get_path() : "";
        if (!other_file_exists(name))
            return true;
        const short answer =
            questionbox.open(-1, -1, "Save Spells", "Yes", "No", nullptr, "%s exists. Replace it?",
                             shown_name(base_name_of(name)).c_str());
        if (answer == 0)
            return true;
        proposed = name;
        start_dir = dir;
    }
}

} // namespace

bool table_modified() {
    return tracker.differs(spells_std) || form_edited();
}

void show_modified_state() {
    const bool modified = table_modified();
    if (!shown_state.valid || modified != shown_state.modified ||
        shown_state.name != editor_state.filename)
        show_file_state(modified);
}

bool settle_changes() {
    if (!table_modified())
        return true;
    const std::string name =
        editor_state.filename[0] != '\0' ? file_base_name() : "the spell table";
    const short answer = questionbox.open(-1, -1, "Morvane", "Save", "Don't Save", "Cancel",
                                          "Save changes to %s?", shown_name(name).c_str());
    if (answer == 1) {
        drop_recovery(); // what it holds is not wanted
        return true;
    }
    if (answer != 0)
        return false;
    save_menu(nullptr);
    // Saved when nothing is left unsaved; a failed or cancelled save, or a
    // file loaded again in its place, stays here.
    return !reloaded_instead && !table_modified();
}

void load_error(const std::string& name, const char* reason) {
    errorbox.open(-1, -1, "Load Error", "Could not load file '%s'!\n%s", shown_name(name).c_str(),
                  reason);
}

boolean load_spell_file(const char* name, const char* dir) {
    if (!spells_std.load(name)) {
        // Refused: the table, the file name, the directory and the label stay.
        const int error = errno;
        const char* reason = failure_reason(error);
        write_log_entry("Could not load file '%s': %s", name, reason);
        failure_status("Could not load ", name, reason);
        load_error(name, reason);
        return 0;
    }
    // The form shows the new file before the title and the label tell of it.
    editor_state.current_spell = 0;
    post_spell();
    take_file(name, dir);
    show_status_path("Loaded " + std::to_string(spells_std.num_spells) + " spells from ",
                     editor_state.filename);
    file_loaded();
    return 1;
}

void file_loaded() {
    history.clear();
    tracker.mark_saved(spells_std);
    note_file_stamp();
    offer_recovery();
    show_modified_state();
}

void load_click(BASE_GUI*) {
    if (!settle_changes())
        return;
    if (!choose_file("Load Spells", "Load", load_error))
        return;
    load_spell_file(load_name().c_str(), filediag.get_path());
}

void save_click(BASE_GUI*) {
    get_spell();
    std::string name;
    std::string dir;
    if (!choose_save_name(name, dir))
        return;
    // A failed save keeps the name and the directory the table belongs to.
    if (save_table(name.c_str())) {
        take_file(name.c_str(), dir.c_str());
        note_file_stamp();
        show_modified_state();
    }
}

void save_menu(BASE_GUI* sender) {
    if (editor_state.filename[0] == '\0') {
        save_click(sender);
        return;
    }
    get_spell();
    if (save_table(editor_state.filename)) {
        note_file_stamp();
        show_file_state(table_modified());
    }
}

void start_morvane_files() {
    filediag_object.construct(def_colors);
}
