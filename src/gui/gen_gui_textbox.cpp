// GEN_GUI: the multi-line text box (text model and editing keys only).
#include "gui/gen_gui_textbox.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "devices/keyboard.h"
#include "devices/mouse.h"
#include "foundation/genmem.h"
#include "foundation/genstrin.h"
#include "foundation/genutil.h"

namespace {

// Holds a text as a list of fixed-size line buffers and edits it by line and column. cur_line and
// cur_col give the edit position, current points to that line's buffer, and top_line is the first
// line in view. line_at turns an index into a buffer and also moves the list's own cursor, on
// which inserting and deleting entries depend; current therefore has to be fetched again after
// such changes. process_keys passes each key to a cursor or editing method and then calls draw,
// which paints nothing here. parse_text and get_text convert from and to one newline-separated
// string.
constexpr long MAX_TEXT_SIZE = 64000;
// The last byte of a line buffer is kept for the terminator.
constexpr short LINE_CHARS = static_cast<short>(TEXTBOX_LINE_SIZE - 1);

short length_of(const char* line) {
    return static_cast<short>(std::strlen(line));
}

// The index of the last punctuation character of text[from .. to], or -1.
int last_punctuation(const std::string& text, int from, int to) {
    // Searches backwards, with to first cut to the last valid index, so a range reaching beyond
    // the text is allowed.
    for (int at = std::min(to, static_cast<int>(text.size()) - 1); at >= from; --at) {
        if (ispunctuation(text[static_cast<std::size_t>(at)]) != 0) {
            return at;
        }
    }
    return -1;
}

} // namespace

TEXTBOX_TYPE::TEXTBOX_TYPE() {
    type = GUI_TYPE_TEXTBOX;
    destroy();
}

TEXTBOX_TYPE::~TEXTBOX_TYPE() {
    destroy();
}

// Empties the box but leaves one blank line in it, so that current is valid and line_count() - 1
// is a real index. The constructor uses it to set up the first state.
void TEXTBOX_TYPE::destroy() {
    lines.delete_list();
    current = static_cast<char*>(lines.add_tail(nullptr, TEXTBOX_LINE_SIZE));
    top_line = 0;
    cur_line = 0;
    cur_col = 0;
}

// Walks from the head, so the cost grows with the index. The list cursor stays on the line found,
// which callers use to choose the entry for delete_entry or add_current. Returns null for a
// negative index or one past the end.
char* TEXTBOX_TYPE::line_at(short index) {
    if (index < 0) {
        lines.current = nullptr;
        return nullptr;
    }
    char* line = static_cast<char*>(lines.goto_head());
    for (short i = 0; i < index && line != nullptr; ++i) {
        line = static_cast<char*>(lines.next());
    }
    return line;
}

short TEXTBOX_TYPE::line_count() {
    return lines.count();
}

// The longest line that wrapping leaves behind: 38 for 40 columns, and no more than the buffer
// holds.
short TEXTBOX_TYPE::typed_limit() const {
    return static_cast<short>(std::clamp(columns - 2, 0, LINE_CHARS - 1));
}

// Puts a new line right below the edit line and returns its buffer. Text beyond LINE_CHARS is cut
// off, and cur_line does not change.
char* TEXTBOX_TYPE::insert_after_current(const char* text, std::size_t length) {
    length = std::min<std::size_t>(length, LINE_CHARS);
    // add_current inserts before the cursor entry, or appends without one.
    line_at(static_cast<short>(cur_line + 1));
    lines.add_current(nullptr, TEXTBOX_LINE_SIZE);
    char* made = line_at(static_cast<short>(cur_line + 1));
    // Copies no terminator, here as in parse_text, so new list entries have to come zeroed.
    std::memcpy(made, text, length);
    current = line_at(cur_line);
    return made;
}

// ------------------------------------------------------------ text conversion

short TEXTBOX_TYPE::parse_text(char* text) {
    if (text == nullptr) {
        return 0;
    }
    lines.delete_list();
    const std::size_t limit = static_cast<std::size_t>(std::clamp(columns - 1, 2, 80));
    auto add = [this](const char* from, std::size_t length) {
        char* line = static_cast<char*>(lines.add_tail(nullptr, TEXTBOX_LINE_SIZE));
        std::memcpy(line, from, std::min<std::size_t>(length, LINE_CHARS));
    };
    const std::size_t n = std::strlen(text);
    std::size_t s = 0;
    for (std::size_t i = 0; i < n; ++i) {
        // Tested before the length, so a line of exactly limit characters followed by a newline is
        // not wrapped.
        if (text[i] == '\n') {
            add(text + s, i - s);
            s = i + 1;
            continue;
        }
        // Breaks at the position chr_rpunc gives, and the character there starts the next line.
        // Without a usable position the cut is one short of the limit: with a limit of 10, a run
        // of 25 letters becomes lines of 9, 9 and 7.
        if (i - s >= limit) {
            const std::string piece(text + s, i - s);
            const int p = chr_rpunc(piece.c_str());
            if (p > 0) {
                add(text + s, static_cast<std::size_t>(p));
                s += static_cast<std::size_t>(p);
            } else {
                add(text + s, i - s - 1);
                s = i - 1;
            }
        }
    }
    // A newline at the very end adds no blank line after it, so the newline get_text puts behind
    // the last line does not grow the text when it is parsed again.
    if (s < n) {
        add(text + s, n - s);
    }
    if (lines.count() == 0) {
        add(" ", 1);
    }
    top_line = 0;
    cur_line = 0;
    cur_col = 0;
    current = line_at(0);
    return 1;
}

// Counts one newline per line but no terminator: the lines "ab" and "" give 4.
long TEXTBOX_TYPE::get_size() {
    long size = 0;
    for (const char* line = static_cast<char*>(lines.goto_head()); line != nullptr;
         line = static_cast<char*>(lines.next())) {
        size += length_of(line) + 1;
    }
    return size;
}

// Returns a new buffer that the caller has to free, or null if the text is larger than
// MAX_TEXT_SIZE. Lines broken by wrapping come back with a newline at the break.
char* TEXTBOX_TYPE::get_text() {
    const long size = get_size();
    if (size > MAX_TEXT_SIZE) {
        return nullptr;
    }
    // The extra byte is for the terminator, which is not written below and so has to come zeroed
    // from create_ptr.
    auto* text = static_cast<char*>(create_ptr(static_cast<unsigned>(size + 1)));
    char* end = text;
    for (const char* line = static_cast<char*>(lines.goto_head()); line != nullptr;
         line = static_cast<char*>(lines.next())) {
        const std::size_t length = std::strlen(line);
        std::memcpy(end, line, length);
        end += length;
        *end++ = '\n';
    }
    return text;
}

// get_head, get_tail, next and prev move the same list cursor that line_at uses, so an editing
// call in the middle of a walk changes where next continues.
char* TEXTBOX_TYPE::get_head() {
    return static_cast<char*>(lines.goto_head());
}

char* TEXTBOX_TYPE::get_tail() {
    return static_cast<char*>(lines.goto_tail());
}

char* TEXTBOX_TYPE::next() {
    return static_cast<char*>(lines.next());
}

char* TEXTBOX_TYPE::prev() {
    return static_cast<char*>(lines.prev());
}

// -------------------------------------------------------------------- cursor

short TEXTBOX_TYPE::move_cursor(short line, short col) {
    const short most = static_cast<short>(std::max(columns - 2, 0));
    if (line < 0) {
        cur_line = 0;
        cur_col = 0;
    } else if (char* target = line_at(line); target != nullptr) {
        const short len = std::min(length_of(target), most);
        if (col > len) {
            // Only a step right within the same line runs on to the next one. Coming from another
            // line, the column is cut instead: moving down from column 10 to a line of 4
            // characters gives column 4.
            if (line == cur_line && line_at(static_cast<short>(line + 1)) != nullptr) {
                cur_line = static_cast<short>(line + 1);
                cur_col = 0;
            } else {
                cur_line = line;
                cur_col = len;
            }
        } else if (col < 0) {
            // A step left of column 0 goes to the end of the line before, or stays put on the
            // first line.
            if (char* before = line_at(static_cast<short>(line - 1)); before != nullptr) {
                cur_line = static_cast<short>(line - 1);
                cur_col = std::min(length_of(before), most);
            } else {
                cur_line = line;
                cur_col = 0;
            }
        } else {
            cur_line = line;
            cur_col = col;
        }
    } else {
        cur_line = static_cast<short>(line_count() - 1);
        const short len = length_of(line_at(cur_line));
        cur_col = std::max<short>(0, std::min({col, len, most}));
    }
    current = line_at(cur_line);
    if (cur_line < top_line || cur_line - top_line >= rows) {
        top_line = cur_line;
    }
    return 1;
}

short TEXTBOX_TYPE::move_mouse() {
    return 0;
}

// ------------------------------------------------------------------- editing

short TEXTBOX_TYPE::add_line() {
    current = line_at(cur_line);
    if (current == nullptr) {
        return 1;
    }
    const short len = length_of(current);
    const short at = std::clamp<short>(cur_col, 0, len);
    // The tail must be copied to the new line before it is wiped from this one.
    insert_after_current(current + at, static_cast<std::size_t>(len - at));
    std::memset(current + at, 0, TEXTBOX_LINE_SIZE - static_cast<std::size_t>(at));
    return 1;
}

// The line_at call also puts the list cursor on the line that delete_entry removes. The last
// remaining line is blanked and not removed, so the box keeps at least one. top_line is not
// adjusted here; process_keys does that through move_cursor.
short TEXTBOX_TYPE::del_line() {
    current = line_at(cur_line);
    if (current == nullptr) {
        return 0;
    }
    if (line_count() > 1) {
        lines.delete_entry();
        cur_line = std::min<short>(cur_line, static_cast<short>(line_count() - 1));
        current = line_at(cur_line);
        cur_col = std::min(cur_col, length_of(current));
    } else {
        std::memset(current, 0, TEXTBOX_LINE_SIZE);
        cur_col = 0;
    }
    return 1;
}

// Returns 1 if the character fitted in the line and 0 if the line had to be broken, so 0 does not
// mean that the character was lost.
short TEXTBOX_TYPE::add_char(char ch) {
    current = line_at(cur_line);
    if (current == nullptr) {
        return 0;
    }
    const short len = length_of(current);
    cur_col = std::clamp<short>(cur_col, 0, len);
    if (len < LINE_CHARS && len < columns - 1) {
        chradd(current, cur_col, ch);
        ++cur_col;
        return 1;
    }
    // Full: insert into a copy and break it before its last punctuation
    // character so that both parts fit; the rest goes to the next line.
    std::string copy(current);
    copy.insert(static_cast<std::size_t>(cur_col), 1, ch);
    const int limit = std::max<int>(typed_limit(), 1);
    const int whole = static_cast<int>(copy.size());
    // The lower bound keeps the tail within the limit and the upper bound does so for the head.
    // With 12 columns the limit is 10; adding "!" to "hello world" makes 12 characters, searched
    // from 2 to 10. A break at the space gives cut 5, "hello" and " world!".
    int cut = last_punctuation(copy, std::max(1, whole - limit), limit);
    if (cut < 0) {
        cut = limit;
    }
    std::string head = copy.substr(0, static_cast<std::size_t>(cut));
    std::string tail = copy.substr(static_cast<std::size_t>(cut));
    int skipped = 0;
    // A space at the break is dropped so that the next line does not start with it; skipped
    // corrects the cursor column for that.
    if (!tail.empty() && tail.front() == ' ') {
        tail.erase(0, 1);
        skipped = 1;
    }
    std::memset(current, 0, TEXTBOX_LINE_SIZE);
    std::memcpy(current, head.c_str(), head.size());
    char* following = line_at(static_cast<short>(cur_line + 1));
    // The tail is put in front of the next line if both fit with a space between: "world!" and
    // "foo" need 10, which the limit of 10 still allows. Otherwise it gets a line of its own.
    const std::size_t joined = following != nullptr ? tail.size() + 1 + std::strlen(following) : 0;
    if (following != nullptr && !tail.empty() && joined <= static_cast<std::size_t>(limit)) {
        const std::string moved = tail + " " + following;
        std::memset(following, 0, TEXTBOX_LINE_SIZE);
        std::memcpy(following, moved.c_str(), moved.size());
    } else {
        insert_after_current(tail.c_str(), tail.size());
    }
    // If the typed character stayed in the head, the cursor just steps past it. Otherwise it
    // follows into the next line: in the example column 11 becomes 11 - 5 - 1 + 1 = 6, right after
    // the "!".
    if (cur_col < cut) {
        ++cur_col;
    } else {
        cur_col = static_cast<short>(std::max(cur_col - cut - skipped + 1, 0));
        ++cur_line;
    }
    current = line_at(cur_line);
    if (cur_line < top_line || cur_line - top_line >= rows) {
        top_line = cur_line;
    }
    return 0;
}

// Fills the edit line from the one below. If both fit together they are joined and the lower entry
// is deleted; otherwise only the part up to the last punctuation character that fits moves up. No
// space is added at the joint. If no such character is found, both lines stay as they are.
void TEXTBOX_TYPE::pull_up_next() {
    current = line_at(cur_line);
    char* following = line_at(static_cast<short>(cur_line + 1));
    if (current == nullptr || following == nullptr) {
        return;
    }
    const short len = length_of(current);
    const short flen = length_of(following);
    const short room = static_cast<short>(typed_limit() - len);
    if (len + flen < columns - 1 && len + flen <= LINE_CHARS) {
        // Writes no terminator, so the bytes behind the text of a line have to be zero; that is
        // why lines are cleared to their full size elsewhere.
        std::memcpy(current + len, following, static_cast<std::size_t>(flen));
        line_at(static_cast<short>(cur_line + 1));
        lines.delete_entry();
        current = line_at(cur_line);
        return;
    }
    if (room <= 0) {
        return;
    }
    const std::string next_text(following);
    // With a limit of 10, "hello" leaves room for 5, so indexes 0 to 4 of the next line are
    // searched. A space found at 3 in "big world" moves "big " up and leaves "world".
    const int p = last_punctuation(next_text, 0, room - 1);
    if (p < 0) {
        return;
    }
    const std::size_t moved = static_cast<std::size_t>(p) + 1;
    std::memcpy(current + len, following, moved);
    const std::string rest = next_text.substr(moved);
    std::memset(following, 0, TEXTBOX_LINE_SIZE);
    std::memcpy(following, rest.c_str(), rest.size());
}

short TEXTBOX_TYPE::del_char(boolean forward) {
    current = line_at(cur_line);
    if (current == nullptr) {
        return 1;
    }
    const short len = length_of(current);
    if (forward != 0) {
        if (cur_col < len) {
            chrdel(current, cur_col);
        } else {
            pull_up_next();
        }
    } else if (cur_col > 0) {
        chrdel(current, static_cast<short>(std::min(cur_col, len) - 1));
        cur_col = static_cast<short>(std::min(cur_col, len) - 1);
    } else if (cur_line > 0) {
        // Backspace at column 0 goes to the end of the line before and pulls text up. The cursor
        // moves there even if nothing fits. The column is taken before the join, so it marks the
        // joint.
        --cur_line;
        current = line_at(cur_line);
        cur_col = length_of(current);
        pull_up_next();
        if (cur_line < top_line) {
            top_line = cur_line;
        }
    }
    current = line_at(cur_line);
    return 1;
}

// ------------------------------------------------------------ input, display

short TEXTBOX_TYPE::process_keys() {
    if (enabled == 0 || visible == 0) {
        return GUI_NONE;
    }
    const short up = static_cast<short>(cur_line - 1);
    const short down = static_cast<short>(cur_line + 1);
    if (keyboard.get_up_state() != 0) {
        move_cursor(up, cur_col);
    } else if (keyboard.get_down_state() != 0) {
        move_cursor(down, cur_col);
    } else if (keyboard.get_left_state() != 0) {
        move_cursor(cur_line, static_cast<short>(cur_col - 1));
    } else if (keyboard.get_right_state() != 0) {
        move_cursor(cur_line, static_cast<short>(cur_col + 1));
    } else if (keyboard.get_pgup_state() != 0) {
        move_cursor(static_cast<short>(cur_line - rows + 1), cur_col);
    } else if (keyboard.get_pgdn_state() != 0) {
        move_cursor(static_cast<short>(cur_line + rows - 1), cur_col);
    } else if (keyboard.get_ctrlhome_state() != 0) {
        move_cursor(0, 0);
    } else if (keyboard.get_home_state() != 0) {
        move_cursor(cur_line, 0);
    } else if (keyboard.get_ctrlend_state() != 0) {
        move_cursor(line_count(), 0);
    } else if (keyboard.get_end_state() != 0) {
        const short end = current != nullptr ? length_of(current) : 0;
        // Cut to the same limit as in move_cursor; a larger column would count as a step past the
        // end and jump to the next line.
        move_cursor(cur_line, std::min<short>(end, static_cast<short>(std::max(columns - 2, 0))));
    } else if (keyboard.get_enter_state() != 0) {
        add_line();
        // add_line left cur_line alone, so down is the index of the new line.
        move_cursor(down, 0);
    } else if (keyboard.get_del_state() != 0) {
        del_char(1);
    } else if (keyboard.get_alt_key(21) != 0) {
        del_line();
        move_cursor(cur_line, 0);
    } else if (keyboard.get_bs_state() != 0) {
        del_char(0);
    } else if (keyboard.key_char != 0 && isprintable(static_cast<char>(keyboard.key_char)) != 0) {
        add_char(static_cast<char>(keyboard.key_char));
    } else {
        return GUI_NONE;
    }
    draw();
    return GUI_CHANGE;
}

short TEXTBOX_TYPE::check() {
    if (mouse == nullptr) {
        return GUI_NONE;
    }
    const short mx = mouse->cur_x;
    const short my = mouse->cur_y;
    if (mx <= x || my <= y || mx >= x + columns || my >= y + rows) {
        return GUI_NONE;
    }
    // Handled before the held button, so a press on an unfocused box asks for focus first and not
    // for a change.
    if (mouse->event == 1) {
        move_mouse();
        display_cursor();
        return has_focus != 0 ? GUI_CHANGE : GUI_FOCUS;
    }
    if ((mouse->button_status() & 1) != 0) {
        move_mouse();
        display_cursor();
        return GUI_CHANGE;
    }
    return GUI_NONE;
}

short TEXTBOX_TYPE::draw() {
    return 0;
}

void TEXTBOX_TYPE::display_cursor() {}

void TEXTBOX_TYPE::draw_current_line() {}

void TEXTBOX_TYPE::draw_border() {}
