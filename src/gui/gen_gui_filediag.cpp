// GEN_GUI: the modal file dialog.
#include "gui/gen_gui_filediag.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "devices/keyboard.h"
#include "devices/mouse.h"
#include "foundation/fileutil.h"
#include "foundation/genmem.h"
#include "platform/hostfs.h"

namespace {

// Longest description, in characters, that change_filters keeps for a filter; anything beyond it
// is cut off.
constexpr std::size_t DESCRIPTION_LENGTH = 22;
// Longest pattern, in characters, that change_filters keeps; a longer one is cut, not refused.
constexpr std::size_t PATTERN_LENGTH = 12;
// What get_filter hands out when no filter is selected. It is a plain array because get_filter
// returns char*.
char any_file[] = "*.*";

// The dialog a child's handler belongs to, or null.
FILEDIAG_TYPE* dialog_of(BASE_GUI* control) {
    // The cast gives null when the parent is some other kind of control, so each handler tests the
    // result before using it. The parent is set by set_functions.
    return control != nullptr ? dynamic_cast<FILEDIAG_TYPE*>(control->parent) : nullptr;
}

// A writable copy of text ("" for null) for the lists' char* operations.
std::vector<char> writable(const char* text) {
    const std::string copy = text != nullptr ? text : "";
    // The extra 1 takes the terminating zero along, so data() can be passed as a C string, even
    // for an empty text.
    return {copy.c_str(), copy.c_str() + copy.size() + 1};
}

// The path as label shows it: whole when it fits, else its end after "...".
// The first `lead` and last `tail` characters of the text are not the path's
// and stay whole.
std::string shown_path(TEXT_FIELD& label, const std::string& text, std::size_t lead = 0,
                       std::size_t tail = 0) {
    const short room = label.text_room();
    if (label.text_width(text.c_str()) <= room) {
        return text;
    }
    // Splits off the parts that must stay whole. For "Cannot read C:\GAMES:" with lead 12 and tail
    // 1, before is "Cannot read ", path is "C:\GAMES" and after is ":". Lead and tail together
    // must not exceed the length of the text, or the subtraction for path wraps around.
    const std::string before = text.substr(0, lead);
    const std::string after = text.substr(text.size() - tail);
    const std::string path = text.substr(lead, text.size() - lead - tail);
    // Drops one more character from the front of the path each round, so the first text that fits
    // keeps the longest possible end. "C:\GAMES" is tried as "...:\GAMES", then "...\GAMES", and
    // so on.
    for (std::size_t cut = 1; cut < path.size(); ++cut) {
        const std::string shown = before + "..." + path.substr(cut) + after;
        if (label.text_width(shown.c_str()) <= room) {
            return shown;
        }
    }
    // Not even one character of the path fits. This text is returned unmeasured and may still be
    // wider than the room.
    return before + "..." + after;
}

// No name to accept: the path line asks for one while the name is empty.
void ask_for_name(FILEDIAG_TYPE& dialog) {
    // Keeps the request alive: draw_directory shows it again at each refresh while the name stays
    // empty.
    dialog.name_wanted = 1;
    if (dialog.path_field != nullptr) {
        dialog.path_field->change_text("%s", "Type a file name");
        dialog.path_field->draw();
    }
}

// The full DOS path of a name typed in a dialog showing the folder shown:
// with a drive it is taken as given (without a backslash after the colon,
// from that drive's folder), after a leading backslash from the root of the
// shown drive, else from the shown folder; "." and ".." are taken out.
std::string typed_path(const std::string& shown, std::string typed) {
    // From here on only the backslash has to be looked for as a separator.
    std::replace(typed.begin(), typed.end(), '/', '\\');
    std::string full;
    if (typed.size() >= 2 && typed[1] == ':' &&
        std::isalpha(static_cast<unsigned char>(typed[0]))) {
        const char letter = static_cast<char>(std::toupper(static_cast<unsigned char>(typed[0])));
        full = std::string(1, letter) + ":\\";
        // A drive without a backslash: "c:a.txt" gives letter C and asks getcurdir for drive 3. If
        // that answers "GAMES", the path becomes "C:\GAMES\a.txt"; if it fails or answers an empty
        // text, the name is taken from the drive's root.
        if (typed.size() < 3 || typed[2] != '\\') {
            char dir[platform::PATH_CAPACITY] = "";
            if (platform::getcurdir(letter - 'A' + 1, dir) == 0 && dir[0] != '\0') {
                full += std::string(dir) + "\\";
            }
        }
        // For "C:\X" this yields "C:\\X" with a doubled backslash; the empty name between the two
        // is dropped by the loop below.
        full += typed.substr(2);
    } else if (!typed.empty() && typed[0] == '\\') {
        // The first two characters of the shown folder are its drive letter and colon; the typed
        // text brings its own backslash.
        full = shown.substr(0, 2) + typed;
    } else {
        // Relies on the shown folder ending in a backslash, since none is added here.
        full = shown + typed;
    }
    // The drive and its backslash, then each name.
    std::string normal = full.substr(0, 3);
    // Works as a stack: a name is pushed and ".." takes the last one off. "C:\A\..\B.TXT" pushes
    // A, removes it, pushes B.TXT and ends as "C:\B.TXT". A ".." at the root has nothing to remove
    // and is ignored.
    std::vector<std::string> names;
    for (std::size_t at = 3; at <= full.size();) {
        // The last name has no backslash after it; find then returns npos, and min turns that into
        // the end of the text.
        const std::size_t end = std::min(full.find('\\', at), full.size());
        const std::string name = full.substr(at, end - at);
        if (name == "..") {
            if (!names.empty()) {
                names.pop_back();
            }
        } else if (!name.empty() && name != ".") {
            names.push_back(name);
        }
        at = end + 1;
    }
    // Backslashes go only between names, so the result has no final one unless it is a bare root
    // such as "C:\". show_folder adds it where it is needed.
    for (std::size_t i = 0; i < names.size(); ++i) {
        normal += (i > 0 ? "\\" : "") + names[i];
    }
    return normal;
}

// The error code overload makes a failed lookup count as "not a folder" instead of throwing. A
// path that host_path cannot translate gives false as well.
bool is_folder(const std::string& dos) {
    std::string host;
    std::error_code error;
    return platform::host_path(dos.c_str(), host) &&
           std::filesystem::is_directory(platform::fs_path(host), error);
}

// Both lists show the folder dos (with its drive and a final backslash).
void show_folder(FILEDIAG_TYPE& dialog, std::string dos) {
    // back() needs a text that is not empty; the callers pass paths that begin with a drive and a
    // backslash.
    if (dos.back() != '\\') {
        dos += '\\';
    }
    // The lists take char*, so they get a writable copy with its terminator.
    std::vector<char> text(dos.c_str(), dos.c_str() + dos.size() + 1);
    if (dialog.path_list != nullptr) {
        dialog.path_list->change_path(text.data());
    }
    dialog.drive_list->change_drive(text.data());
    dialog.file_list->change_path(text.data());
    // Nothing is drawn here; the loop in open redraws the directory on its next turn.
    dialog.refresh = 1;
}

// Only raises the flags. The loop in open ends after the running handler has returned, and the
// result is put together there.
void accept(FILEDIAG_TYPE& dialog) {
    dialog.accepted = 1;
    dialog.finished = 1;
}

// Ends the dialog refusing a name or path longer than the system takes.
void refuse_too_long(FILEDIAG_TYPE& dialog, const std::string& name) {
    write_log_entry("File name too long: %s", name.c_str());
    // Lets the caller tell this from a cancel, since open returns 0 for both. It stays set until
    // the next open.
    dialog.name_too_long = 1;
    dialog.accepted = 0;
    dialog.finished = 1;
}

} // namespace

FILEDIAG_TYPE::FILEDIAG_TYPE() {
    type = GUI_TYPE_FILEDIAG;
}

FILEDIAG_TYPE::~FILEDIAG_TYPE() {
    destroy();
}

// Empties the lists but leaves the controls themselves in place, so the dialog can be opened
// again. The filter entries are not touched here; change_filters clears them when the next set
// comes. It runs at the end of open and again from the destructor.
void FILEDIAG_TYPE::destroy() {
    if (path_list != nullptr) {
        path_list->clear_list();
    }
    if (file_list != nullptr) {
        file_list->clear_list();
    }
    if (drive_list != nullptr) {
        drive_list->clear_list();
    }
}

short FILEDIAG_TYPE::move(short new_x, short new_y) {
    if (window == nullptr) {
        return 0;
    }
    const short moved = window->move(new_x, new_y);
    // Read back from the window, not taken from the arguments, so the dialog's position is the one
    // the window holds after its move.
    x = window->x;
    y = window->y;
    return moved;
}

// Takes descriptions and patterns in turn, parted by bars, such as "Texts|*.TXT|All|*.*". Null
// leaves the list empty, and get_filter then falls back to any_file.
void FILEDIAG_TYPE::change_filters(const char* filters) {
    if (filter_list == nullptr) {
        return;
    }
    filter_list->clear_list();
    if (filters == nullptr) {
        return;
    }
    std::vector<std::string> tokens;
    const std::string all(filters);
    for (std::size_t at = 0; at < all.size();) {
        const std::size_t bar = all.find('|', at);
        const std::size_t end = bar == std::string::npos ? all.size() : bar;
        // Empty pieces are skipped, so "Texts||*.TXT" still pairs Texts with *.TXT.
        if (end > at) {
            tokens.push_back(all.substr(at, end - at));
        }
        at = end + 1;
    }
    // Steps through whole pairs; a last description without a pattern is left out.
    for (std::size_t i = 0; i + 1 < tokens.size(); i += 2) {
        const std::string description = tokens[i].substr(0, DESCRIPTION_LENGTH);
        const std::string pattern = tokens[i + 1].substr(0, PATTERN_LENGTH);
        // Both texts share one entry, parted by a zero: "Texts" and "*.TXT" give a block of 5 + 1
        // + 5 = 11 characters. The list reads the entry as the description alone, and get_filter
        // finds the pattern behind the zero.
        std::string block = description;
        block += '\0';
        block += pattern;
        // add_long_tail copies size + 1 bytes: the pattern's terminator.
        filter_list->add_long_tail(block.c_str(), static_cast<short>(block.size()));
    }
    // Sets the selection without any redraw, so the text field has to be brought in line by
    // update_filter_text afterwards.
    filter_list->change_selected(0);
    filter_list->change_start(0);
    update_filter_text();
}

void FILEDIAG_TYPE::change_filename(const char*) {}

void FILEDIAG_TYPE::change_path(const char*) {}

char* FILEDIAG_TYPE::get_filter() {
    char* description = filter_list != nullptr ? filter_list->get_name() : nullptr;
    if (description == nullptr) {
        return any_file;
    }
    // Steps over the description and its terminator to the pattern change_filters stored behind
    // it. The pointer leads into the list's entry and must not be used after the list is cleared.
    return description + std::strlen(description) + 1;
}

char* FILEDIAG_TYPE::get_filename() {
    // The field's own buffer, not a copy: it changes with the field, so copy it before changing
    // the text.
    return filename_field != nullptr ? filename_field->text : nullptr;
}

char* FILEDIAG_TYPE::get_path() {
    return file_list != nullptr ? file_list->path : nullptr;
}

void FILEDIAG_TYPE::update_filter_text() {
    if (filter_list != nullptr) {
        filter_list->change_text(filter_list->get_name());
    }
}

void FILEDIAG_TYPE::update_drive_text() {
    if (drive_list != nullptr) {
        drive_list->change_text(drive_list->get_name());
    }
}

// The handlers receive only the control, so the parent set here is their one way back to the
// dialog. This has to run before open, or the buttons and lists do nothing to it. The name field
// gets no handler: the loop in open watches for its event by id.
void FILEDIAG_TYPE::set_functions() {
    if (path_list != nullptr) {
        path_list->parent = this;
        path_list->user_dblclick = FD_dirlist_dblclick;
    }
    if (cancel_button != nullptr) {
        cancel_button->parent = this;
        cancel_button->user_click = FD_cancel_click;
    }
    if (ok_button != nullptr) {
        ok_button->parent = this;
        ok_button->user_click = FD_ok_click;
    }
    if (file_list != nullptr) {
        file_list->parent = this;
        file_list->user_dblclick = FD_filelist_dblclick;
        file_list->user_change = FD_filelist_change;
    }
    if (filter_list != nullptr) {
        filter_list->parent = this;
        filter_list->user_change = FD_filterlist_change;
        filter_list->user_dblclick = FD_filterlist_dblclick;
    }
    if (drive_list != nullptr) {
        drive_list->parent = this;
        drive_list->user_event = FD_drivelist_event;
    }
}

void FILEDIAG_TYPE::draw_directory() {
    if (path_field != nullptr) {
        // Comes first because it restores or widens the line, and the path below is shortened to
        // the line's current width.
        show_read_error();
    }
    const char* name = get_filename();
    // The request for a name takes precedence over both the path and a read error.
    if (name_wanted != 0 && (name == nullptr || name[0] == '\0') && path_field != nullptr) {
        path_field->change_text("%s", "Type a file name");
    } else if (path_field != nullptr && file_list->read_error == 0 && path_list != nullptr) {
        name_wanted = 0;
        path_field->change_text("%s", shown_path(*path_field, path_list->path).c_str());
    }
    // The line first: a reason below it ends where the lists begin.
    if (path_field != nullptr) {
        path_field->draw();
    }
    if (path_list != nullptr) {
        path_list->draw();
    }
    file_list->draw();
}

void FILEDIAG_TYPE::show_read_error() {
    // A negative width means the line's normal size has not been noted yet. It must be noted
    // before the code below changes it, as each later call starts from these values.
    if (path_width < 0) {
        path_width = path_field->width;
        path_height = path_field->height;
    }
    // The line clears what a message below it covered.
    if (path_field->height != path_height) {
        path_field->draw_bar(path_field->x, path_field->y, path_field->x + path_field->width - 1,
                             path_field->y + path_field->height - 1,
                             static_cast<unsigned short>(path_field->field_back_color), 0);
    }
    path_field->width = path_width;
    path_field->height = path_height;
    if (file_list->read_error == 0) {
        return;
    }
    // A folder that cannot be listed says so in place of its path, as far as
    // the buttons; a message too long for one line gives the reason below.
    if (ok_button != nullptr && ok_button->x > path_field->x + path_width) {
        path_field->width = static_cast<short>(ok_button->x - 4 - path_field->x);
    }
    const std::string lead = "Cannot read ";
    const std::string reason = file_error_text(file_list->read_error);
    const std::string line = lead + file_list->path + ": " + reason;
    if (path_field->text_width(line.c_str()) <= path_field->text_room()) {
        path_field->change_text("%s", line.c_str());
        return;
    }
    // The lead and the tail of 1 keep "Cannot read " and the colon whole, so only the path is
    // shortened.
    const std::string first = shown_path(*path_field, lead + file_list->path + ":", lead.size(), 1);
    // Makes room for the second line with the reason; the next call sees the changed height and
    // clears the area.
    path_field->height = static_cast<short>(path_height + path_field->text_height("M"));
    path_field->change_text("%s\n%s", first.c_str(), reason.c_str());
}

short FILEDIAG_TYPE::open(short new_x, short new_y, short, const char* title,
                          const char* button_text, const char* filename, const char* filters,
                          const char* path) {
    name_too_long = 0;
    name_wanted = 0;
    // The path list and the name field are optional and tested where they are used; without one of
    // these parts nothing is shown and the result is 0, as for a cancel.
    if (window == nullptr || file_list == nullptr || drive_list == nullptr ||
        filter_list == nullptr || ok_button == nullptr || cancel_button == nullptr) {
        return 0;
    }
    CALLER_CURSOR caller;
    caller.take();
    // Drops the screen image of an earlier opening. A new one is taken by get_back once the window
    // has its place.
    delete_ptr(window->back);
    window->back = nullptr;
    window->visible = 0;
    // A negative coordinate asks for centring: with get_maxx() at 639 and a width of 400, the
    // window goes to 119.
    if (new_x < 0) {
        new_x = static_cast<short>((get_maxx() - window->width) / 2);
    }
    if (new_y < 0) {
        new_y = static_cast<short>((get_maxy() - window->height) / 2);
    }
    move(new_x, new_y);
    window->visible = 1;

    // Has to precede the copy of get_filter() below, which reads the entry selected here.
    change_filters(filters);
    std::vector<char> start = writable(path);
    drive_list->update_drives();
    drive_list->change_drive(path != nullptr ? start.data() : nullptr);
    if (path_list != nullptr && path != nullptr) {
        path_list->change_path(start.data());
    }
    std::strncpy(file_list->filter, get_filter(), FILTER_SIZE - 1);
    // strncpy writes no terminator when the pattern fills the whole space it is given.
    file_list->filter[FILTER_SIZE - 1] = '\0';
    if (path != nullptr) {
        file_list->change_path(start.data());
    } else {
        file_list->update_filelist();
    }
    if (filename_field != nullptr) {
        const char* name = filename != nullptr ? filename : "";
        // Only the part after the last backslash goes into the field; the folder comes from the
        // path argument alone.
        if (const char* slash = std::strrchr(name, '\\'); slash != nullptr) {
            name = slash + 1;
        }
        filename_field->change_text("%s", name);
    }

    // After the move and before the first drawing, so the image holds what lies under the window
    // and not the dialog itself.
    window->get_back();
    ok_button->change_text("%s", button_text != nullptr ? button_text : "");
    window->change_title(title);
    window->draw();
    // Typing goes to the name, replacing it; End or an arrow keeps it.
    window->change_focus(filename_field != nullptr ? filename_id : short{-1});
    if (filename_field != nullptr && filename_field->has_focus != 0) {
        filename_field->select_all();
        filename_field->draw_text();
    }

    finished = 0;
    // Assumes acceptance from the start; a cancel, Escape or a refused name sets it back to 0.
    accepted = 1;
    refresh = 1;
    while (finished == 0) {
        if (refresh != 0) {
            // Cleared before drawing, so several requests raised in one turn cost a single redraw.
            refresh = 0;
            draw_directory();
        }
        keyboard.check();
        if (mouse != nullptr) {
            mouse->check();
        }
        const GUI_RETURN r = window->event_loop();
        // An event from the name field counts as a click on the OK button, whose parent leads the
        // handler to this dialog. The test for a negative id keeps a missing field from matching.
        if (r.event == GUI_EVENT && r.id == filename_id && filename_id >= 0) {
            FD_ok_click(ok_button.get());
        }
        // Checked after the event, so Escape wins over an acceptance made in the same turn.
        if (keyboard.get_esc_state() != 0) {
            finished = 1;
            accepted = 0;
        }
    }
    // The name field's cursor goes with the dialog, before the screen comes back.
    window->change_focus(-1);
    window->put_back();
    caller.give_back();

    // Has to be copied before destroy clears the file list. The path and the name are simply
    // joined, so the path must bring its final backslash.
    const std::string chosen = std::string(get_path()) + (get_filename() ? get_filename() : "");
    std::string host;
    if (chosen.size() + 1 <= sizeof result_name) {
        // Filled after a cancel too, so callers must go by the return value. A text that does not
        // fit leaves the earlier content in place.
        std::memcpy(result_name, chosen.c_str(), chosen.size() + 1);
    }
    // Never a cut name: a name or path longer than the system takes could
    // not be opened anyway.
    if (accepted != 0 && (chosen.size() + 1 > sizeof result_name ||
                          (!platform::host_path(chosen.c_str(), host) && errno == ENAMETOOLONG))) {
        // Other failures of host_path do not lead here; the choice then stays accepted.
        refuse_too_long(*this, chosen);
    }
    destroy();
    if (mouse != nullptr) {
        mouse->check();
    }
    keyboard.check();
    return accepted;
}

// ------------------------------------------------------------------- handlers

void FD_dirlist_dblclick(BASE_GUI* control) {
    FILEDIAG_TYPE* dialog = dialog_of(control);
    if (dialog == nullptr || dialog->file_list == nullptr || dialog->path_list == nullptr) {
        return;
    }
    // The path list has already settled on its folder; the file list follows it.
    dialog->file_list->change_path(dialog->path_list->path);
    dialog->refresh = 1;
}

void FD_cancel_click(BASE_GUI* control) {
    FILEDIAG_TYPE* dialog = dialog_of(control);
    if (dialog == nullptr) {
        return;
    }
    dialog->accepted = 0;
    dialog->finished = 1;
}

// The order of the tests matters: the selected row, a pattern, a blank name, an overlong path, a
// folder, and last a file name. Only the row and the file name accept; a pattern, a blank name or
// a folder keeps the dialog open.
void FD_ok_click(BASE_GUI* control) {
    FILEDIAG_TYPE* dialog = dialog_of(control);
    if (dialog == nullptr || dialog->file_list == nullptr) {
        return;
    }
    FILELIST_TYPE& files = *dialog->file_list;
    const char* typed = dialog->get_filename();
    const std::string t = typed != nullptr ? typed : "";
    // The chosen row's name, also one that shows '?' for a character the
    // screen lacks, names the row's own file.
    if (const char* row = files.get_name();
        row != nullptr && t == row && files.selected_host() != nullptr) {
        files.choose_selected();
        accept(*dialog);
        return;
    }
    // Must stay behind the test for the selected row, whose shown name may itself contain '?' and
    // would be taken for a pattern here.
    if (t.find_first_of("?*") != std::string::npos) {
        files.change_filter(t.c_str());
        dialog->refresh = 1;
        return;
    }
    // True for an empty text as well as for one made of spaces only.
    if (t.find_first_not_of(' ') == std::string::npos) {
        ask_for_name(*dialog);
        return;
    }
    const std::string full = typed_path(files.path, t);
    // The 1 is for the terminator. The check comes before the path is looked up on the system.
    if (full.size() + 1 > platform::PATH_CAPACITY) {
        refuse_too_long(*dialog, full);
        return;
    }
    // A folder is shown, and the name typed next is taken from it.
    if (is_folder(full)) {
        show_folder(*dialog, full);
        if (dialog->filename_field != nullptr) {
            dialog->filename_field->change_text("%s", "");
            dialog->filename_field->draw();
        }
        return;
    }
    // A file: its folder becomes the dialog's and its name the field's.
    const std::size_t cut = full.find_last_of('\\');
    // For "C:\DATA\A.TXT" the last backslash is at 7, so the folder is "C:\DATA\" and the name
    // "A.TXT".
    const std::string folder = full.substr(0, cut + 1);
    // The folder has to be switched before accept, because open builds the result from the file
    // list's path and the field's text. When it is already shown, the lists are not read again.
    if (folder != files.path) {
        show_folder(*dialog, folder);
    }
    if (dialog->filename_field != nullptr) {
        dialog->filename_field->change_text("%s", full.c_str() + cut + 1);
    }
    accept(*dialog);
}

void FD_filelist_dblclick(BASE_GUI* control) {
    FILEDIAG_TYPE* dialog = dialog_of(control);
    if (dialog == nullptr) {
        return;
    }
    // Accepts what stands in the name field, not the row itself; FD_filelist_change is what copies
    // a selected row's name there.
    if (const char* typed = dialog->get_filename(); typed == nullptr || typed[0] == '\0') {
        ask_for_name(*dialog);
        return;
    }
    accept(*dialog);
}

void FD_filelist_change(BASE_GUI* control) {
    FILEDIAG_TYPE* dialog = dialog_of(control);
    if (dialog == nullptr || dialog->file_list == nullptr || dialog->filename_field == nullptr) {
        return;
    }
    // Without a selected entry the typed name is kept.
    if (const char* name = dialog->file_list->get_name(); name != nullptr) {
        dialog->filename_field->change_text("%s", name);
    }
    dialog->filename_field->draw();
}

void FD_filterlist_change(BASE_GUI* control) {
    FILEDIAG_TYPE* dialog = dialog_of(control);
    if (dialog == nullptr || dialog->file_list == nullptr) {
        return;
    }
    // The combo's selected entry decides the pattern; with none selected it is any_file.
    dialog->file_list->change_filter(dialog->get_filter());
    dialog->refresh = 1;
}

void FD_filterlist_dblclick(BASE_GUI* control) {
    FD_filterlist_change(control);
}

void FD_drivelist_event(BASE_GUI* control) {
    FILEDIAG_TYPE* dialog = dialog_of(control);
    if (dialog == nullptr || dialog->path_list == nullptr || dialog->file_list == nullptr ||
        dialog->drive_list == nullptr) {
        return;
    }
    // The path list goes first, as it decides which folder of the new drive is shown; the file
    // list then takes that folder over.
    dialog->path_list->change_drive(dialog->drive_list->drive);
    dialog->file_list->change_path(dialog->path_list->path);
    dialog->refresh = 1;
}
