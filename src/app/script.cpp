/*
 * Turns a script of one command per line into steps and plays them into the running editor as
 * mouse, key and text input. parse_script checks the whole text first, so a misspelt command is
 * reported before anything is played. SCRIPT_RUNNER then works from on_idle, doing one small thing
 * per pass: a tick of waiting, a queued part of the current step, or the next step. Larger steps
 * such as clicks queue their parts in pending_, which must run empty before the next step starts.
 * After the last step the editor is asked to close, and is stopped if it does not end.
 */
#include "app/script.h"

#include <charconv>
#include <cstring>
#include <filesystem>

#include "app/editor.h"
#include "devices/mouse.h"
#include "gui/gen_gui_draglist.h"
#include "gui/gen_gui_menu.h"
#include "platform/conkbd.h"
#include "platform/cp437.h"
#include "platform/hostfs.h"
#include "rc/gui_rc.h"

namespace {

// Dropping '\r' as well lets scripts with CRLF line ends read like the others.
std::string_view trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t' || s.front() == '\r'))
        s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r'))
        s.remove_suffix(1);
    return s;
}

// The first word of s, removed from it.
std::string_view take_word(std::string_view& s) {
    // Gives an empty word when nothing is left, which callers use to tell a missing argument. The
    // word is a view into the script and lives no longer than that text.
    s = trim(s);
    std::size_t end = 0;
    while (end < s.size() && s[end] != ' ' && s[end] != '\t')
        ++end;
    const std::string_view word = s.substr(0, end);
    s = trim(s.substr(end));
    return word;
}

bool read_number(std::string_view word, long long& value) {
    if (word.empty())
        return false;
    const auto [end, ec] = std::from_chars(word.data(), word.data() + word.size(), value);
    return ec == std::errc() && end == word.data() + word.size();
}

bool read_point(std::string_view word_x, std::string_view word_y, int& x, int& y) {
    long long vx = 0;
    long long vy = 0;
    // The range is checked while the values are still long long, so the casts to int cannot change
    // them. A missing word fails in read_number.
    if (!read_number(word_x, vx) || !read_number(word_y, vy) || vx < 0 || vy < 0 || vx > 10000 ||
        vy > 10000)
        return false;
    x = static_cast<int>(vx);
    y = static_cast<int>(vy);
    return true;
}

bool read_button(std::string_view word, int& button) {
    // A missing word means the left button, so "press" alone is enough.
    if (word.empty() || word == "left")
        button = 0;
    else if (word == "right")
        button = 1;
    else if (word == "middle")
        button = 2;
    else
        return false;
    return true;
}

std::string line_error(int line, const std::string& reason) {
    return "line " + std::to_string(line) + ": " + reason;
}

} // namespace

bool parse_script(std::string_view script, const std::string& base_dir,
                  std::vector<SCRIPT_STEP>& steps, std::string& error) {
    using Kind = SCRIPT_STEP::Kind;
    // Steps read before a bad line stay in the vector, so they are of use only when the result is
    // true.
    steps.clear();
    int line_no = 0;
    // The test of line_no lets an empty script through once, so it ends as a valid script without
    // steps. A line break at the very end does not start another line.
    while (!script.empty() || line_no == 0) {
        const std::size_t eol = script.find('\n');
        std::string_view line = script.substr(0, eol);
        script = eol == std::string_view::npos ? std::string_view() : script.substr(eol + 1);
        ++line_no;
        std::string_view rest = trim(line);
        if (rest.empty() || rest.front() == '#') {
            if (script.empty())
                break;
            continue;
        }
        SCRIPT_STEP step;
        // Kept in the step so that an error met while playing can still name its line.
        step.line = line_no;
        const std::string command(take_word(rest));
        // A "#" starts a comment, except in the text that "type" types.
        if (command != "type")
            rest = trim(rest.substr(0, rest.find('#')));
        // Sets the error and returns false, so a branch can report and leave in one statement.
        auto fail = [&](const std::string& reason) {
            error = line_error(line_no, reason);
            return false;
        };
        if (command == "click" || command == "dblclick") {
            step.kind = command == "click" ? Kind::click : Kind::dblclick;
            const std::string_view first = take_word(rest);
            const std::string_view second = take_word(rest);
            // One word is a control name and two are a position: "click 120 45" is a point, but
            // "click 120" looks for a control named 120. Whether the control exists is known only
            // when the step is played.
            if (first.empty() || !rest.empty())
                return fail("'" + command + "' takes a control name or X Y");
            if (second.empty())
                step.name = first;
            else if (!read_point(first, second, step.x, step.y))
                return fail("bad position '" + std::string(first) + " " + std::string(second) +
                            "'");
        } else if (command == "move") {
            step.kind = Kind::move;
            const std::string_view first = take_word(rest);
            const std::string_view second = take_word(rest);
            if (!rest.empty() || !read_point(first, second, step.x, step.y))
                return fail("'move' takes X Y");
        } else if (command == "press" || command == "release") {
            step.kind = command == "press" ? Kind::press : Kind::release;
            const std::string_view word = take_word(rest);
            if (!rest.empty() || !read_button(word, step.button))
                return fail("unknown button '" + std::string(word) + "'");
        } else if (command == "wheel") {
            step.kind = Kind::wheel;
            long long notches = 0;
            const std::string_view word = take_word(rest);
            if (!rest.empty() || !read_number(word, notches) || notches == 0 || notches < -100 ||
                notches > 100)
                return fail("'wheel' takes a number of notches, -100 to 100, not 0");
            step.notches = static_cast<int>(notches);
        } else if (command == "key") {
            step.kind = Kind::key;
            step.name = take_word(rest);
            platform::KeyStroke stroke;
            // The stroke itself is thrown away; the lookup only makes a bad key name fail now and
            // not halfway through the run.
            if (step.name.empty() || !rest.empty() || !platform::key_from_name(step.name, stroke))
                return fail("unknown key '" + step.name + "'");
        } else if (command == "type") {
            step.kind = Kind::type;
            // The rest of the line as written, one blank after the command dropped.
            std::string_view text = line.substr(line.find("type") + 4);
            if (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
                text.remove_prefix(1);
            if (!text.empty() && text.back() == '\r')
                text.remove_suffix(1);
            // Any character may be typed; the editor refuses those it cannot hold.
            for (std::string_view left = text; !left.empty();) {
                char32_t c = 0;
                if (!platform::utf8_take(left, c))
                    return fail("'type' takes UTF-8 text");
                if (c < 32 || c == 127)
                    return fail("'type' takes printable characters only");
            }
            step.text = text;
        } else if (command == "choose") {
            step.kind = Kind::choose;
            step.name = take_word(rest);
            // All that follows the menu name, so an item label may contain blanks. It cannot
            // contain "#", where the line was already cut.
            step.text = rest;
            if (step.name.empty() || step.text.empty())
                return fail("'choose' takes a menu and an item");
        } else if (command == "wait") {
            step.kind = Kind::wait;
            long long ticks = 0;
            const std::string_view word = take_word(rest);
            if (!rest.empty() || !read_number(word, ticks) || ticks < 0 || ticks > 1000000)
                return fail("'wait' takes a number of ticks");
            step.count = static_cast<std::uint64_t>(ticks);
        } else if (command == "snapshot") {
            step.kind = Kind::snapshot;
            if (rest.empty())
                return fail("'snapshot' takes a file name");
            std::filesystem::path file = platform::fs_path(rest);
            // A relative name is taken from base_dir, so the result does not depend on the folder
            // the editor runs in; with an empty base_dir it is left as it is.
            if (file.is_relative() && !base_dir.empty())
                file = platform::fs_path(base_dir) / file;
            step.name = platform::path_name(file);
        } else if (command == "close") {
            step.kind = Kind::close;
            if (!rest.empty())
                return fail("'close' takes nothing");
        } else {
            return fail("unknown command '" + command + "'");
        }
        steps.push_back(std::move(step));
        if (script.empty())
            break;
    }
    return true;
}

bool SCRIPT_RUNNER::control_point(const std::string& name, int& x, int& y) const {
    BASE_GUI* control = rc_parser.find_var(name.c_str());
    if (control == nullptr)
        return false;
    // The click has to land on the list's button, not on the middle of the list control. Without a
    // button the list's own area is used.
    if (control->type == GUI_TYPE_DRAGLIST) {
        auto* list = dynamic_cast<DRAGLIST_TYPE*>(control);
        if (list != nullptr && list->button != nullptr)
            control = list->button;
    }
    // With x 100 and width 41 this gives 120, since the halving rounds down.
    x = control->x + control->width / 2;
    y = control->y + control->height / 2;
    return true;
}

void SCRIPT_RUNNER::click_at(SCRIPT_HOST& host, int x, int y, int clicks) {
    // Far enough from the last click that a single click is not a double one.
    host.advance_ticks(static_cast<std::uint64_t>(Max_DblClick_Time) + 1);
    host.post_move(x, y);
    // Each button change in a pass of its own, after the pointer has arrived.
    for (int i = 0; i < clicks; ++i) {
        pending_.emplace_back([](SCRIPT_HOST& h) { h.post_button(0, true); });
        pending_.emplace_back([](SCRIPT_HOST& h) { h.post_button(0, false); });
    }
}

void SCRIPT_RUNNER::run(const SCRIPT_STEP& step, SCRIPT_HOST& host) {
    using Kind = SCRIPT_STEP::Kind;
    auto fail = [&](const std::string& reason) {
        host.stop(SCRIPT_ERROR_STATUS, line_error(step.line, reason));
    };
    switch (step.kind) {
        case Kind::click:
        case Kind::dblclick: {
            int x = step.x;
            int y = step.y;
            if (!step.name.empty() && !control_point(step.name, x, y)) {
                fail("unknown control '" + step.name + "'");
                return;
            }
            click_at(host, x, y, step.kind == Kind::click ? 1 : 2);
            return;
        }
        case Kind::move:
            host.post_move(step.x, step.y);
            return;
        case Kind::press:
        case Kind::release:
            host.post_button(step.button, step.kind == Kind::press);
            return;
        case Kind::wheel:
            host.post_wheel(step.notches);
            return;
        case Kind::key:
            if (!host.post_key(step.name))
                fail("unknown key '" + step.name + "'");
            return;
        case Kind::type:
            host.post_text(step.text);
            return;
        case Kind::choose: {
            // Menu and item are both looked up before any input is posted, so a wrong name leaves
            // the editor untouched.
            BASE_GUI* control = rc_parser.find_var(step.name.c_str());
            auto* menu = dynamic_cast<MENU_TYPE*>(control);
            if (menu == nullptr) {
                fail("unknown menu '" + step.name + "'");
                return;
            }
            // Items are named by their label, without the shortcut shown beside it.
            int item = -1;
            for (short i = 0; i < menu->count; ++i)
                if (menu->items[i].text != nullptr && step.text == menu->items[i].label()) {
                    item = i;
                    break;
                }
            if (item < 0) {
                fail("menu '" + step.name + "' has no item '" + step.text + "'");
                return;
            }
            click_at(host, menu->x + menu->width / 2, menu->y + menu->height / 2, 1);
            // Once the panel is open, click the item as a person would.
            pending_.emplace_back([this, menu, item](SCRIPT_HOST& h) {
                const int row_top = menu->panel_y + 3 + item * menu->item_height;
                click_at(h, menu->panel_x + menu->panel_width / 2, row_top + menu->item_height / 2,
                         1);
            });
            return;
        }
        case Kind::wait:
            // Only sets the counter; on_idle counts it down by one tick per pass, so "wait 3"
            // holds the script for three passes.
            waiting_ = step.count;
            return;
        case Kind::snapshot:
            // Taken one idle pass later, once the editor has reacted to the last step.
            pending_.emplace_back([name = step.name, line = step.line](SCRIPT_HOST& h) {
                std::string error;
                if (!h.snapshot(name, error))
                    h.stop(SCRIPT_ERROR_STATUS,
                           line_error(line, "cannot write '" + name + "': " + error));
            });
            return;
        case Kind::close:
            // The steps after it may answer what the editor asks before it ends.
            host.request_close();
            return;
    }
}

void SCRIPT_RUNNER::on_idle(SCRIPT_HOST& host) {
    // Nothing is used up while the editor is not ready, so waits and steps start counting only
    // from then on.
    if (!script_editor_ready())
        return;
    if (waiting_ > 0) {
        --waiting_;
        host.advance_ticks(1);
        return;
    }
    if (!pending_.empty()) {
        // Taken off the queue before it is called, since the part may queue more itself, as the
        // menu step does; those then run in order behind it.
        const auto part = std::move(pending_.front());
        pending_.pop_front();
        part(host);
        return;
    }
    if (next_ < steps_.size()) {
        // The index moves on before the step runs, so a step that fails is not played again.
        run(steps_[next_++], host);
        return;
    }
    // Also reached after a "close" step in the script, as that step does not set closed_; an
    // editor still running then is asked once more.
    if (!closed_) {
        closed_ = true;
        host.request_close();
        return;
    }
    // Ends a run whose editor hangs on, for example at a question no step answered, with a status
    // of its own.
    if (++passes_after_close_ > SCRIPT_END_PASSES)
        host.stop(SCRIPT_STUCK_STATUS, "the editor did not end after the last step");
}

bool script_editor_ready() {
    return editor_running() != 0;
}
