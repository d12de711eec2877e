// GEN_GUI: the modal file dialog.
#pragma once

#include <memory>

#include "gui/gen_gui.h"
#include "gui/gen_gui_button.h"
#include "gui/gen_gui_draglist.h"
#include "gui/gen_gui_filelist.h"
#include "gui/gen_gui_text.h"
#include "gui/gen_gui_window.h"

// Bytes of FILEDIAG_TYPE::result_name.
constexpr std::size_t FILEDIAG_RESULT_SIZE = platform::PATH_CAPACITY;

// A window with a file-name field, the directory as text, directory and
// file lists, a filter and a drive drop-down, OK and Cancel. Owns every
// child and the window; the concrete class creates them.
class FILEDIAG_TYPE : public BASE_GUI {
public:
    std::unique_ptr<BUTTON_TYPE> ok_button; // caption set by open
    std::unique_ptr<BUTTON_TYPE> cancel_button;
    std::unique_ptr<TEXT_FIELD> filename_field;
    std::unique_ptr<TEXT_FIELD> path_field; // a read-only display
    std::unique_ptr<PATHLIST_TYPE> path_list;
    std::unique_ptr<FILELIST_TYPE> file_list;
    std::unique_ptr<DRIVELIST_TYPE> drive_list;
    std::unique_ptr<DRAGLIST_TYPE> filter_list; // raw entries: description, 0, pattern, 0
    // Holds every child above; declared last, so that it goes first, as it links them.
    std::unique_ptr<WINDOW_TYPE> window;
    short ok_id = -1;
    short cancel_id = -1;
    short file_list_id = -1;
    short drive_list_id = -1;
    short path_list_id = -1;
    short filename_id = -1;
    short filter_id = -1;
    boolean finished = 0;
    boolean accepted = 0;
    boolean refresh = 0;
    char result_name[FILEDIAG_RESULT_SIZE] = {}; // after open: directory and file name
    boolean name_too_long = 0; // after open: the name accepted did not fit result_name

    FILEDIAG_TYPE();

    // Moves the window and takes its resulting position.
    short move(short new_x, short new_y) override;

    ~FILEDIAG_TYPE() override;
    // Empties the path, file and drive lists.
    virtual void destroy();
    // Parses "description|pattern|..." (not owned, may be null) into filter_list.
    virtual void change_filters(const char* filters);
    virtual void change_filename(const char* new_filename);
    virtual void change_path(const char* new_path);
    // Pattern of the selected filter, "*.*" without one; owned by the list.
    virtual char* get_filter();
    // The file-name field's text; owned by the field.
    virtual char* get_filename();
    // The file list's path; owned by the dialog, valid until the next open.
    virtual char* get_path();
    // Shows the dialog at (x, y) (negative centres) and runs it until OK or
    // Cancel; 1 when a file was accepted (see result_name and get_path()).
    // The texts are read, never written or kept; any may be null.
    virtual short open(short new_x, short new_y, short, const char* title, const char* button_text,
                       const char* filename, const char* filters, const char* path);
    // Binds the dialog's handlers to its children.
    virtual void set_functions();
    virtual void update_filter_text();
    virtual void update_drive_text();

private:
    void draw_directory();
    // The path line as it shows the file list's folder: its usual size, or
    // "Cannot read FOLDER: REASON" as wide as the line may grow.
    void show_read_error();
    short path_width = -1; // the path line's size as built, once known
    short path_height = -1;

public:
    // OK came without a name: the path line asks for one while the name is empty.
    boolean name_wanted = 0;
};

// The dialog's handlers; each receives the child that fired, whose parent is
// the dialog. A null control or parent does nothing.
void FD_dirlist_dblclick(BASE_GUI* control);
void FD_cancel_click(BASE_GUI* control);
void FD_ok_click(BASE_GUI* control);
void FD_filelist_dblclick(BASE_GUI* control);
void FD_filelist_change(BASE_GUI* control);
void FD_filterlist_change(BASE_GUI* control);
void FD_filterlist_dblclick(BASE_GUI* control);
void FD_drivelist_event(BASE_GUI* control);
