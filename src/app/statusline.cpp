/*
 * Formats messages, cuts them to the window's width and draws them in one label. The flag warned
 * links the calls: show_warning() sets it, show_status() stays silent while it is set, and
 * begin_status_command() clears it. start_statusline() must run before the rest.
 */
#include "app/statusline.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>

#include "app/morvane.h"
#include "foundation/genutil.h"

namespace {
constinit module_object<LABEL_VGA> status_label_object;
} // namespace
constinit LABEL_VGA& status_label = status_label_object.object();

void show_label_text(LABEL_VGA& label, const char* text) {
    // Measured before the text changes, so that the bar below wipes all of the old text even when
    // the new one is shorter.
    const auto old_right = static_cast<short>(label.x + label.width);
    const auto old_bottom = static_cast<short>(label.y + std::max<short>(label.height, 8));
    label.change_text("%s", text);
    if (label.visible == 0 || !editor_running())
        return;
    gui_hide_mouse();
    label.draw_bar(static_cast<short>(label.x - 1), static_cast<short>(label.y - 1), old_right,
                   old_bottom, static_cast<unsigned short>(main_window.back_color), 0);
    gui_show_mouse();
    label.draw();
}

namespace {

bool warned = false; // a warning was shown since the command began

__attribute__((format(printf, 1, 0))) void show_formatted(const char* format, va_list args) {
    char text[256];
    std::vsnprintf(text, sizeof text, format, args);
    // The line holds what fits the window; a longer text shows its start.
    const int room = std::max(0, (main_window.width - (status_label.x - main_window.x) - 8) / 8);
    if (room > 0 && room < static_cast<int>(sizeof text))
        text[room] = '\0';
    show_label_text(status_label, text);
}

} // namespace

void show_status(const char* format, ...) {
    if (warned)
        return;
    va_list args;
    va_start(args, format);
    show_formatted(format, args);
    va_end(args);
}

// Does not test warned, so a later warning replaces an earlier one.
void show_warning(const char* format, ...) {
    va_list args;
    va_start(args, format);
    show_formatted(format, args);
    va_end(args);
    warned = true;
}

void begin_status_command() {
    warned = false;
}

// Leaves warned as it is.
void clear_status() {
    show_label_text(status_label, "");
}

const char* status_text() {
    return status_label.text != nullptr ? status_label.text : "";
}

void start_statusline() {
    if (!status_label_object.constructed())
        status_label_object.construct(nullptr, def_colors);
}
