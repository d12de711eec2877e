/*
 * Keeps one line of text on the form, plus the list of warnings behind it. Outcomes and warnings
 * reach the label through show_line, which cuts them to the window's width and marks the line as
 * changed. Between begin_status_command and end_status_command the flags record what the command
 * told, so that a warning outlasts the command's own outcome but not the next key or button.
 * start_statusline has to come first, since it constructs the objects and sets the window that
 * widths are measured against; build_warnings_window follows before the list is shown.
 */
#include "app/statusline.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "app/editor.h"
#include "foundation/fileutil.h"
#include "foundation/genutil.h"

namespace {
constinit module_object<LABEL_VGA> status_label_object;
constinit module_object<WINDOW_VGA> warnings_window_object;
constinit module_object<LIST_VGA> warnings_list_object;
constinit module_object<BUTTON_VGA> warnings_button_object;
// The window the line is in; not owned.
WINDOW_VGA* line_window = nullptr;
} // namespace
constinit LABEL_VGA& status_label = status_label_object.object();
constinit WINDOW_VGA& warnings_window = warnings_window_object.object();
constinit LIST_VGA& warnings_list = warnings_list_object.object();
constinit BUTTON_VGA& warnings_button = warnings_button_object.object();

void show_label_text(LABEL_VGA& label, const char* text) {
    // Measured before change_text, so that the bar covers the whole old text even when the new one
    // is shorter.
    const auto old_right = static_cast<short>(label.x + label.width);
    const auto old_bottom = static_cast<short>(label.y + std::max<short>(label.height, 8));
    label.change_text("%s", text);
    if (label.visible == 0 || !editor_running())
        return;
    gui_hide_mouse();
    label.draw_bar(static_cast<short>(label.x - 1), static_cast<short>(label.y - 1), old_right,
                   old_bottom, static_cast<unsigned short>(line_window->back_color), 0);
    gui_show_mouse();
    label.draw();
}

std::string path_end(std::string_view text, std::size_t room) {
    if (text.size() <= room)
        return std::string(text);
    if (room <= 3)
        return std::string(room, '.');
    // The result has exactly room characters: with room 10, a text of 25 gives the dots and its
    // last 7.
    return "..." + std::string(text.substr(text.size() - (room - 3)));
}

std::size_t line_room(short x) {
    // A character takes 8 pixels: in a window at 0 of width 640, x 16 leaves (632 - 16) / 8 = 77.
    // A start past the right edge gives 0, not a huge unsigned number.
    const int right = line_window->x + line_window->width - 8;
    return static_cast<std::size_t>(std::max(0, (right - x) / 8));
}

namespace {

bool warned = false;               // a warning was shown since the command began
bool shows_warning = false;        // the line shows a warning
bool changed = false;              // the line changed since the command began
bool input_command = false;        // the command began with a key or a button
std::vector<std::string> warnings; // of the command that gave the ones shown
short warnings_ok = -1;            // the list window's Ok button

void show_line(std::string text, std::size_t keep_end = 0) {
    // The line holds what fits the window; a longer text shows its start,
    // and its last keep_end characters.
    const std::size_t room = line_room(status_label.x);
    if (room > 0 && text.size() > room) {
        const std::string end = text.substr(text.size() - std::min(keep_end, text.size()));
        // With room 40 and keep_end 13, a text of 60 keeps its first 27 and last 13 characters.
        // When the end alone exceeds the room, nothing of the start is left and the resize below
        // cuts the end.
        text = text.substr(0, room > end.size() ? room - end.size() : 0) + end;
        text.resize(std::min(text.size(), room));
    }
    show_label_text(status_label, text.c_str());
    changed = true;
}

__attribute__((format(printf, 1, 0))) std::string formatted(const char* format, va_list args) {
    char text[256];
    std::vsnprintf(text, sizeof text, format, args);
    return text;
}

} // namespace

void show_status(const char* format, ...) {
    if (warned)
        return;
    va_list args;
    va_start(args, format);
    const std::string text = formatted(format, args);
    va_end(args);
    warnings.clear();
    shows_warning = false;
    show_line(text);
}

void show_status_path(const std::string& lead, const char* name) {
    const std::size_t room = line_room(status_label.x);
    // With room 40, a lead of 22 characters leaves 18 for the path, so a longer path shows as dots
    // and its last 15; a lead that fills the line leaves no path.
    const std::size_t left = room > lead.size() ? room - lead.size() : 0;
    show_status("%s%s", lead.c_str(), path_end(name != nullptr ? name : "", left).c_str());
}

void show_warning(const char* format, ...) {
    va_list args;
    va_start(args, format);
    const std::string text = formatted(format, args);
    va_end(args);
    write_log_entry("Warning: %s", text.c_str());
    if (!warned)
        warnings.clear();
    warned = true;
    shows_warning = true;
    warnings.push_back(text);
    if (warnings.size() == 1) {
        show_line(text);
        return;
    }
    const std::string more = " (and " + std::to_string(warnings.size() - 1) + " more)";
    // Three warnings give " (and 2 more)"; its length goes along as keep_end, so that a long first
    // warning is cut before the count.
    show_line(warnings.front() + more, more.size());
}

// Leaves the text and the stored warnings alone; they stand until a new outcome, a new warning or
// clear_status replaces them.
void begin_status_command(bool input) {
    warned = false;
    changed = false;
    input_command = input;
}

void end_status_command() {
    // A key or a button that told nothing of its own leaves no warning of an
    // earlier command standing as if it were its outcome.
    if (input_command && !changed && shows_warning)
        clear_status();
    input_command = false;
}

void clear_status() {
    warnings.clear();
    shows_warning = false;
    show_label_text(status_label, "");
    changed = true;
}

const char* status_text() {
    return status_label.text != nullptr ? status_label.text : "";
}

const std::vector<std::string>& status_warnings() {
    return warnings;
}

bool on_status_line(short x, short y) {
    if (status_label.visible == 0 || status_label.parent == nullptr)
        return false;
    const auto width = static_cast<short>(std::max<std::size_t>(1, std::strlen(status_text())) * 8);
    return x >= status_label.x - 1 && x <= status_label.x + width && y >= status_label.y - 1 &&
           y <= status_label.y + 8;
}

void build_warnings_window() {
    warnings_window.init(20, 110, 600, 250, "Warnings", def_colors);
    warnings_button.init(40, 16, "Ok", nullptr, def_colors);
    warnings_list.init(560, 170, def_colors);
    warnings_ok = warnings_window.open(280, 220, &warnings_button);
    warnings_window.open(20, 36, &warnings_list);
}

void show_warnings_list() {
    if (warnings.empty())
        return;
    warnings_list.clear_list();
    for (const std::string& warning : warnings)
        warnings_list.add_tail(warning.c_str());
    warnings_list.top_row = 0;
    warnings_list.selected = -1;
    run_modal_window(warnings_window, warnings_ok);
}

void start_statusline(WINDOW_VGA& window) {
    // The label stands for all four objects, which are constructed together. Only the window's
    // address is kept, so the window must outlive the line.
    if (status_label_object.constructed())
        return;
    line_window = &window;
    status_label_object.construct(nullptr, def_colors);
    warnings_window_object.construct(1, 1, 100, 50, nullptr, def_colors);
    warnings_list_object.construct(12, 8, def_colors);
    warnings_button_object.construct(24, 16, nullptr, nullptr, def_colors);
}
