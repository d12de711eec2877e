// GEN_GUI: the drive, directory and file lists over the DOS drive services.
#include "gui/gen_gui_filelist.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "foundation/fileutil.h"
#include "foundation/genstrin.h"

// Fills drop-down and list boxes with the drives, subdirectories and files that the DOS-style
// calls report. A path given by a caller is first normalised and stored in path, and only then
// does an update method read it again, since the search pattern is built from path. For
// directories and files, search hands over each hit, a row collector filters them, and add_rows
// sorts them and fills the visible rows and host_names together. Both must keep the same order,
// because selected indexes either one. When a row is chosen, its host name is passed on so that
// the shown DOS name leads to that very file or folder.
int (*dir_findfirst)(const char* pattern, platform::ffblk* block, int attrib) = platform::findfirst;

namespace {

// Drive number of a drive letter in either case, 0 for A:.
short drive_of(char letter) {
    // The cast to unsigned char is needed because toupper is undefined for negative char values.
    // For 'c' the result is 'C' - 'A' = 2.
    return static_cast<short>(std::toupper(static_cast<unsigned char>(letter)) - 'A');
}

char current_letter() {
    return static_cast<char>('A' + platform::getdisk());
}

// Where a list starts: the working directory, or the current drive's root.
std::string start_dir() {
    char cwd[platform::PATH_CAPACITY];
    if (platform::getcwd(cwd, sizeof cwd) != nullptr) {
        return cwd;
    }
    return std::string(1, current_letter()) + ":\\";
}

// The normalised form of a path given to a list: drive, colon, a backslash at
// the end; a path without a drive or a leading backslash is taken from the
// root of the current drive. false when new_path is null or too long.
bool normal_path(const char* new_path, std::string& out) {
    // out is written only on success, so a refused path leaves the caller's string as it was.
    if (new_path == nullptr) {
        return false;
    }
    std::string text(new_path);
    // For a text of spaces alone find_first_not_of gives npos, which erases everything; the last
    // branch below then yields the root of the current drive.
    text.erase(0, text.find_first_not_of(' '));
    std::string built;
    if (text.size() >= 2 && text[1] == ':') {
        built = text;
    } else if (!text.empty() && text[0] == '\\') {
        built = std::string(1, current_letter()) + ":" + text;
    } else {
        // With C: as the current drive, "DATA" becomes "C:\DATA" here and "C:\DATA\" further down.
        built = std::string(1, current_letter()) + ":\\" + text;
    }
    const std::size_t end = built.find_last_not_of(' ');
    built.erase(end == std::string::npos ? 0 : end + 1);
    if (built.empty() || built.back() != '\\') {
        built += '\\';
    }
    // The added 1 leaves room for the terminator in the fixed path arrays.
    if (built.size() + 1 > platform::PATH_CAPACITY) {
        return false;
    }
    out = std::move(built);
    return true;
}

// "X:\" and the current directory of drive d, ending in a backslash.
bool drive_path(int d, std::string& out) {
    char directory[platform::PATH_CAPACITY];
    // getcurdir counts drives from 1 for A:, while d counts from 0.
    if (platform::getcurdir(d + 1, directory) != 0) {
        return false;
    }
    std::string built = std::string(1, static_cast<char>('A' + d)) + ":\\" + directory;
    // In the root the directory part is empty and the text already ends in a backslash, so a
    // second one must not be added.
    if (built.back() != '\\') {
        built += '\\';
    }
    if (built.size() + 1 > platform::PATH_CAPACITY) {
        return false;
    }
    out = std::move(built);
    return true;
}

// setdisk returns the number of drives; selecting the drive that is already current gets this
// number without changing anything.
short drive_count() {
    return static_cast<short>(platform::setdisk(platform::getdisk()));
}

// A found name that a DOS path can name: a backslash in it would split it.
bool listable(const platform::ffblk& found) {
    return found.ff_host.find('\\') == std::string::npos;
}

// Rows of a list: the DOS name shown and the host name behind it.
using ROWS = std::vector<std::pair<std::string, std::string>>;

// Adds rows in the order add_sort gives them, and keeps their host names
// in the same order.
void add_rows(LIST_TYPE& list, ROWS& rows, std::vector<std::string>& host_names) {
    // The sort is stable, so rows with equal DOS names keep the order in which the search found
    // them, and each stays paired with its own host name.
    std::stable_sort(rows.begin(), rows.end(), [](const auto& a, const auto& b) {
        return std::strcmp(a.first.c_str(), b.first.c_str()) < 0;
    });
    for (const auto& [dos, host] : rows) {
        list.add_tail(dos.c_str());
        host_names.push_back(host);
    }
}

// The host name behind row index, or null.
const char* row_host(const std::vector<std::string>& host_names, short index) {
    // The sign is tested before the cast, as -1 (no selection) would otherwise turn into a huge
    // index.
    if (index < 0 || static_cast<std::size_t>(index) >= host_names.size()) {
        return nullptr;
    }
    return host_names[static_cast<std::size_t>(index)].c_str();
}

// The row's DOS name stands for its host name in folder dos_dir from now on.
void prefer_row(const char* dos_dir, const char* host_name) {
    std::string host_dir;
    if (host_name != nullptr && platform::host_path(dos_dir, host_dir)) {
        platform::prefer_host_name(host_dir, host_name);
    }
}

// Every entry of the search of pattern with attrib, handed to take. Returns
// the errno of a search that could not read the directory, 0 otherwise (also
// when nothing matched).
template <class TAKE>
int search(const std::string& pattern, int attrib, TAKE take) {
    if (pattern.size() + 1 > platform::PATH_CAPACITY) {
        return ENAMETOOLONG;
    }
    platform::ffblk block;
    // errno is cleared first so that a value left by an earlier call is not taken for the reason
    // of this failure.
    errno = 0;
    int found = dir_findfirst(pattern.c_str(), &block, attrib);
    if (found != 0) {
        return errno == ENOENT ? 0 : errno;
    }
    // The same block is refilled for each hit, so take must copy whatever it wants to keep.
    for (; found == 0; found = platform::findnext(&block)) {
        take(block);
    }
    return 0;
}

} // namespace

// ------------------------------------------------------------------ drive list

DRIVELIST_TYPE::DRIVELIST_TYPE() : drive(static_cast<short>(platform::getdisk())) {
    type = GUI_TYPE_DRIVELIST;
}

DRIVELIST_TYPE::~DRIVELIST_TYPE() = default;

// Tries each drive number by making it current, so the process's current drive changes during the
// loop and has to be put back before returning.
void DRIVELIST_TYPE::update_drives() {
    if (list == nullptr) {
        return;
    }
    clear_list();
    const int c = platform::getdisk();
    const int n = platform::setdisk(c);
    short chosen = -1;
    for (int i = 0; i < n; ++i) {
        platform::setdisk(i);
        // A drive that is not there cannot be selected: getdisk then still reports another one,
        // and the number gets no row.
        if (platform::getdisk() != i) {
            continue;
        }
        std::string text = std::string(1, static_cast<char>('A' + i)) + ": ";
        if (i < 2) {
            text += "<Floppy>";
        } else {
            platform::ffblk block;
            const std::string pattern = std::string(1, static_cast<char>('A' + i)) + ":*.*";
            if (dir_findfirst(pattern.c_str(), &block, platform::FA_LABEL) == 0) {
                std::string label = block.ff_name;
                // A volume label is returned in the 8.3 form of a file name, so "MYDISKLA.BEL" is
                // joined to "MYDISKLABEL".
                if (const std::size_t dot = label.find('.'); dot != std::string::npos) {
                    label.erase(dot, 1);
                }
                text += label;
            }
        }
        add_tail(text.c_str());
        if (i == c) {
            // Row numbers and drive numbers differ when drives are missing: with A:, C: and D:
            // present, C: is drive 2 but row 1.
            chosen = static_cast<short>(count() - 1);
        }
    }
    platform::setdisk(c);
    change_start(0);
    change_selected(chosen >= 0 ? chosen : 0);
    drive = static_cast<short>(chosen >= 0 ? c : 0);
    change_text(get_name());
}

// Needs at least three characters, as in "C:\"; a bare "C:" counts as no drive and gives the
// current one. When no entry has the wanted letter, drive is changed but the selection and the
// text stay.
void DRIVELIST_TYPE::change_drive(char* path) {
    if (path != nullptr && std::strlen(path) >= 3 && path[1] == ':') {
        drive = drive_of(path[0]);
    } else {
        drive = static_cast<short>(platform::getdisk());
    }
    short index = 0;
    for (char* text = get_head(); text != nullptr; text = next(), ++index) {
        if (drive_of(text[0]) == drive) {
            change_selected(index);
            change_text(text);
            return;
        }
    }
}

short DRIVELIST_TYPE::check() {
    const short r = DRAGLIST_TYPE::check();
    // Each entry starts with its drive letter, so the chosen drive is read back from the text and
    // not from the row number.
    if ((r == GUI_EVENT || r == GUI_DBLCLICK) && get_text() != nullptr) {
        drive = drive_of(get_text()[0]);
    }
    return r;
}

short DRIVELIST_TYPE::process_keys() {
    const short r = DRAGLIST_TYPE::process_keys();
    if ((r == GUI_EVENT || r == GUI_DBLCLICK) && get_text() != nullptr) {
        drive = drive_of(get_text()[0]);
    }
    return r;
}

// -------------------------------------------------------------- directory list

PATHLIST_TYPE::PATHLIST_TYPE() {
    type = GUI_TYPE_PATHLIST;
    std::string start = start_dir();
    // The path is stored at once, but add_tail ignores rows while the box has no bar, so a box
    // that gets its bar later needs another update to show them.
    change_path(start.data());
}

PATHLIST_TYPE::~PATHLIST_TYPE() = default;

void PATHLIST_TYPE::change_path(char* new_path) {
    std::string built;
    if (!normal_path(new_path, built)) {
        return;
    }
    copy_path(path, built.c_str());
    drive = drive_of(path[0]);
    update_pathlist();
}

void PATHLIST_TYPE::change_drive(const int new_drive) {
    std::string built;
    // The range is tested before the drive is asked for its directory; on any failure drive, path
    // and rows stay as they were.
    if (new_drive < 0 || new_drive >= drive_count() || !drive_path(new_drive, built)) {
        return;
    }
    drive = static_cast<short>(new_drive);
    copy_path(path, built.c_str());
    update_pathlist();
}

// Rebuilds the rows and host_names from path. The result of search is dropped, so a directory that
// cannot be read shows no subdirectories.
void PATHLIST_TYPE::update_pathlist() {
    clear_list();
    host_names.clear();
    ROWS rows;
    search(std::string(path) + "*.*", platform::FA_DIREC, [&rows](const platform::ffblk& found) {
        const char* name = found.ff_name;
        const bool dots = name[0] == '.' && (name[1] == '.' || name[1] == '\0');
        // A search with FA_DIREC also returns ordinary files, so the attribute is tested again.
        // The test is for equality: a directory with a further attribute bit set is left out.
        if (found.ff_attrib == platform::FA_DIREC && !dots && listable(found)) {
            rows.emplace_back(name, found.ff_host);
        }
    });
    // A root such as "C:\" has exactly three characters; anything longer gets a way up. The row is
    // added before the sorted ones to stay first, with a host_names entry to keep the indexes
    // aligned.
    if (std::strlen(path) > 3) {
        add_tail("..");
        host_names.emplace_back("..");
    }
    add_rows(*this, rows, host_names);
    top_row = 0;
    selected = 0;
    if (bar != nullptr) {
        bar->value = 0;
    }
}

// Turns a double click or Enter into a change of directory and passes other results through. The
// double click is still returned afterwards, so the caller can react to the new path.
short PATHLIST_TYPE::navigate(short r) {
    if (r != GUI_DBLCLICK) {
        return r;
    }
    const char* name = get_name();
    if (name == nullptr) {
        return r;
    }
    std::string next_path(path);
    if (std::strcmp(name, "..") != 0) {
        // This must come before path changes, as the host name belongs to a row of the folder
        // still held in path.
        prefer_row(path, row_host(host_names, selected));
    }
    if (std::strcmp(name, "..") == 0) {
        // Without its last backslash "C:\A\B\" is "C:\A\B"; cutting after the last one left gives
        // "C:\A\".
        next_path.pop_back();
        const std::size_t cut = next_path.find_last_of('\\');
        if (cut == std::string::npos) {
            next_path = std::string(1, static_cast<char>('A' + drive)) + ":\\";
        } else {
            next_path.erase(cut + 1);
        }
    } else {
        // name points into the list, so it has to be used before update_pathlist clears the
        // entries.
        next_path += name;
        next_path += '\\';
    }
    copy_path(path, next_path.c_str());
    update_pathlist();
    draw_list();
    return GUI_DBLCLICK;
}

short PATHLIST_TYPE::check() {
    return navigate(LIST_TYPE::check());
}

short PATHLIST_TYPE::process_keys() {
    return navigate(LIST_TYPE::process_keys());
}

// ------------------------------------------------------------------- file list

FILELIST_TYPE::FILELIST_TYPE() : drive(static_cast<short>(platform::getdisk())) {
    type = GUI_TYPE_FILELIST;
    std::string start = start_dir();
    change_path(start.data());
}

FILELIST_TYPE::~FILELIST_TYPE() = default;

void FILELIST_TYPE::change_path(char* new_path) {
    std::string built;
    if (!normal_path(new_path, built)) {
        return;
    }
    copy_path(path, built.c_str());
    drive = drive_of(path[0]);
    update_filelist();
}

void FILELIST_TYPE::change_drive(const int new_drive) {
    std::string built;
    if (new_drive < 0 || new_drive >= drive_count() || !drive_path(new_drive, built)) {
        return;
    }
    drive = static_cast<short>(new_drive);
    copy_path(path, built.c_str());
    update_filelist();
}

void FILELIST_TYPE::change_filter(const char* new_filter) {
    if (new_filter == nullptr) {
        return;
    }
    std::strncpy(filter, new_filter, FILTER_SIZE - 1);
    // strncpy writes no terminator when the source fills all the bytes it may copy.
    filter[FILTER_SIZE - 1] = '\0';
    update_filelist();
}

void FILELIST_TYPE::update_filelist() {
    clear_list();
    host_names.clear();
    ROWS rows;
    // A read_error of 0 with no rows means that nothing matched; any other value means the
    // directory could not be read.
    read_error = search(std::string(path) + filter, platform::FA_NORMAL,
                        [&rows](const platform::ffblk& found) {
                            if (listable(found)) {
                                rows.emplace_back(found.ff_name, found.ff_host);
                            }
                        });
    add_rows(*this, rows, host_names);
    top_row = 0;
    // No file is selected after a listing, so update_filename below sets filename to path alone.
    selected = -1;
    if (bar != nullptr) {
        bar->value = 0;
    }
    update_filename();
}

void FILELIST_TYPE::update_filename() {
    const char* name = get_name();
    // A joined name that does not fit is treated like a missing selection: filename falls back to
    // path and no host name is preferred.
    if (name == nullptr || !copy_path(filename, (std::string(path) + name).c_str())) {
        copy_path(filename, path);
        return;
    }
    choose_selected();
}

const char* FILELIST_TYPE::selected_host() {
    return row_host(host_names, selected);
}

void FILELIST_TYPE::choose_selected() {
    prefer_row(path, selected_host());
}

short FILELIST_TYPE::check() {
    const short r = LIST_TYPE::check();
    // Moving the selection alone leaves filename unchanged; it follows only a double click or
    // Enter.
    if (r == GUI_DBLCLICK) {
        update_filename();
    }
    return r;
}

short FILELIST_TYPE::process_keys() {
    const short r = LIST_TYPE::process_keys();
    if (r == GUI_DBLCLICK) {
        update_filename();
    }
    return r;
}
