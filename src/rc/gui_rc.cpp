/*
 * Applies a text layout file to controls and handlers that the program has registered by name. add
 * and add_func fill the two tables, so they come before parse_file; find_var and find_func look
 * names up there. parse_file reads the whole file into memory and passes it line by line to
 * LINE_PARSER, which remembers the open 'control' block and sets properties on that block's
 * control. The text after '=' is split in place by parse_param, then read as numbers, flags,
 * colours or names. A line that cannot be applied does not stop the reading, while a failure to
 * open or read the file ends it with err_code set.
 */
#include "rc/gui_rc.h"

#include <array>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "foundation/fileutil.h"
#include "foundation/genmem.h"
#include "foundation/genstrin.h"
#include "foundation/genutil.h"
#include "gui/gen_gui_button.h"
#include "gui/gen_gui_draglist.h"
#include "gui/gen_gui_frame.h"
#include "gui/gen_gui_label.h"
#include "gui/gen_gui_menu.h"
#include "gui/gen_gui_text.h"
#include "gui/gen_gui_window.h"
#include "platform/hostfs.h"

// The reference below is bound at compile time, but the object behind it is constructed by
// start_gui_rc, which must therefore run before the parser is used.
constinit module_object<RCDEF_TYPE> rc_parser_object;
constinit RCDEF_TYPE& rc_parser = rc_parser_object.object();

void start_gui_rc() {
    rc_parser_object.construct();
}

namespace {

// Equal texts, letter case ignored.
bool same_name(const char* a, const char* b) {
    const std::size_t length = std::strlen(a);
    // The lengths are compared first because strnicmp alone would accept a mere prefix, such as
    // "BLUE" against "BLUEBELL".
    return std::strlen(b) == length && strnicmp(a, b, static_cast<unsigned>(length)) == 0;
}

// The text consists of one number in strtol's base-0 notation.
bool whole_number(const char* text, long& value) {
    // strtol would skip leading white space and read an empty text as 0, so both are turned away
    // first.
    if (text[0] == '\0' || std::isspace(static_cast<unsigned char>(text[0])) != 0) {
        return false;
    }
    char* end = nullptr;
    value = std::strtol(text, &end, 0);
    // Something must have been read and nothing may be left over: "0x1F" gives 31, while "12ab"
    // stops at the 'a' and is refused.
    return end != text && *end == '\0';
}

// A "number" parameter: strtol, base 0.
short number(const char* text) {
    // Base 0 makes "0x10" 16 and "010" 8. Trailing text is ignored, and a missing parameter or one
    // without digits counts as 0.
    return text != nullptr ? static_cast<short>(std::strtol(text, nullptr, 0)) : 0;
}

// A "decimal" parameter: as atoi, digits after an optional sign.
short decimal(const char* text) {
    // Unlike number, this reads "010" as 10 and "0x10" as 0, because base 10 stops at the 'x'.
    return text != nullptr ? static_cast<short>(static_cast<int>(std::strtol(text, nullptr, 10)))
                           : 0;
}

struct COLOR_NAME {
    const char* name;
    short value;
};

constexpr std::array<COLOR_NAME, 15> color_names{{
    {"BLACK", 0},
    {"BLUE", 1},
    {"GREEN", 2},
    {"CYAN", 3},
    {"RED", 4},
    {"PURPLE", 5},
    {"BROWN", 6},
    {"LIGHTGRAY", 7},
    {"DARKGRAY", 8},
    {"LIGHTBLUE", 9},
    {"LIGHTGREEN", 10},
    {"LIGHTCYAN", 11},
    {"VIOLET", 12},
    {"YELLOW", 13},
    {"WHITE", 14},
}};

// The block a file is being read in.
struct BLOCK {
    // Kept apart from control: a block whose name was not found is still open, so its lines are
    // skipped and its 'end control' is still expected.
    bool open = false;
    BASE_GUI* control = nullptr; // the block's control, null when not found; not owned
};

// The control is linked into a window's chain.
bool is_placed(const BASE_GUI* control) {
    if (control->next != nullptr || control->prev != nullptr) {
        return true;
    }
    // A control alone in its window has no neighbours, so the links cannot tell. It then counts as
    // placed only if it is the window's head; with a parent that is not a window, the parent alone
    // decides.
    const auto* window = dynamic_cast<const WINDOW_TYPE*>(control->parent);
    return window != nullptr ? window->head == control : control->parent != nullptr;
}

// A menu entry's text with "\t" turned into the tab that sets its shortcut
// apart, "Load\tCtrl+O", and "\\" into one backslash; any other backslash
// stays as it is. Edits text in place.
char* menu_text(char* text) {
    // Writing into the text being read works because out never gets ahead of in: each pair of
    // characters shrinks to one.
    char* out = text;
    for (const char* in = text; *in != '\0'; ++in) {
        if (in[0] == '\\' && (in[1] == 't' || in[1] == '\\')) {
            *out++ = in[1] == 't' ? '\t' : '\\';
            // Steps over the pair's second character, so that two backslashes followed by 't' give
            // one backslash and a 't', not a tab.
            ++in;
        } else {
            *out++ = *in;
        }
    }
    *out = '\0';
    return text;
}

// The container is the control itself or lies inside it.
bool is_inside(const BASE_GUI* container, const BASE_GUI* control) {
    const BASE_GUI* step = container;
    // The depth limit ends the walk even if the parent links form a loop.
    for (int depth = 0; step != nullptr && depth <= RCDEF_MAX_RECORDS; ++depth) {
        if (step == control) {
            return true;
        }
        step = step->parent;
    }
    return false;
}

// Carries the state that lasts from one line to the next: which block is open and the line number
// for messages. One instance serves one file, and the lines must come in file order.
class LINE_PARSER {
public:
    explicit LINE_PARSER(RCDEF_TYPE& new_parser) : parser(new_parser) {}

    void process(char* line, int line_number);

private:
    RCDEF_TYPE& parser;
    BLOCK block;
    int number_of_line = 0;

    void start_block(char* line);
    void end_block();
    void property(char* line);
    void open_in(char** params);
    // Type-specific keys; false when the key is unknown to a type that reports it.
    bool typed_property(std::string_view key, char** params);
};

void LINE_PARSER::process(char* line, int line_number) {
    number_of_line = line_number;
    rstrip(line);
    char* text = lstrip(line);
    // A '#' starts a comment wherever it stands, inside quotes too, so no value can contain one.
    if (char* comment = std::strchr(text, '#'); comment != nullptr) {
        *comment = '\0';
    }
    // Only the first seven characters are compared, so no property key may begin with "control".
    if (strnicmp(text, "control", 7) == 0) {
        start_block(text);
    } else if (same_name(text, "end control")) {
        end_block();
    } else if (block.open && block.control != nullptr) {
        property(text);
    }
}

void LINE_PARSER::start_block(char* line) {
    char* space = std::strchr(line, ' ');
    if (space == nullptr) {
        write_log_entry("   Line %4d: Must specify control name, 'control <variable>'!",
                        number_of_line);
        return;
    }
    const char* name = lstrip(space + 1);
    if (block.open) {
        write_log_entry("   Line %4d: 'control %s' found before expected 'end control'!",
                        number_of_line, name);
    }
    // A 'control' line inside an open block is logged but still takes over, so a forgotten 'end
    // control' does not put the following properties on the earlier control.
    block.open = true;
    block.control = parser.find_var(name);
    write_log_entry("   Looking for variable '%s' (Found=%s).", name,
                    block.control != nullptr ? "True" : "False");
}

void LINE_PARSER::end_block() {
    if (!block.open) {
        write_log_entry("   Line %4d: 'end control' found with no initial 'control <variable>'!",
                        number_of_line);
    }
    // Forgets the control, so that property lines between blocks are ignored rather than applied
    // to the last one.
    block = BLOCK{};
}

void LINE_PARSER::property(char* line) {
    // Starts out all null, and stays so for a line without '='. The handlers below therefore test
    // p1 before using it as text, or pass it to a converter that accepts null.
    std::array<char*, RCDEF_MAX_PARAMS> params{};
    char* key = line;
    if (char* equals = std::strchr(line, '='); equals != nullptr) {
        *equals = '\0';
        rstrip(key);
        // The parameters point into the line buffer and hold only until the next line is read into
        // it.
        parser.parse_param(equals + 1, params.data());
    }
    // Keys match in any letter case; the values lie beyond the '=' that was cut, so they keep
    // theirs.
    strlwr(key);
    const std::string_view name(key);
    BASE_GUI* control = block.control;
    const char* p1 = params[0];

    if (name == "width") {
        if (p1 != nullptr) {
            control->resize(number(p1), -1);
        }
    } else if (name == "height") {
        if (p1 != nullptr) {
            control->resize(-1, number(p1));
        }
    } else if (name == "x") {
        if (p1 != nullptr) {
            // move takes both coordinates, so the one the key does not name is passed back as it
            // stands.
            control->move(decimal(p1), control->y);
        }
    } else if (name == "y") {
        if (p1 != nullptr) {
            control->move(control->x, decimal(p1));
        }
    } else if (name == "user_click") {
        // An unknown or missing function name gives null, which replaces any handler the control
        // had, and no message is logged.
        control->user_click = parser.find_func(p1);
    } else if (name == "user_event") {
        control->user_event = parser.find_func(p1);
    } else if (name == "open_in") {
        // The general keys are tested before the type's own, so a type cannot give one of these
        // names another meaning.
        open_in(params.data());
    } else if (!typed_property(name, params.data())) {
        write_log_entry("   Line %4d: Unknown property.", number_of_line);
    }
}

void LINE_PARSER::open_in(char** params) {
    BASE_GUI* container = parser.find_var(params[0]);
    if (container == nullptr) {
        write_log_entry("   Line %4d: Container '%s' in 'open_in' parameter not found!",
                        number_of_line, params[0] != nullptr ? params[0] : "");
        return;
    }
    // Both the type tag and the real class must say window; if either disagrees, the container is
    // refused as unknown.
    auto* window =
        container->type == GUI_TYPE_WINDOW ? dynamic_cast<WINDOW_TYPE*>(container) : nullptr;
    if (window == nullptr) {
        write_log_entry("   Line %4d: GUI container type %d in 'open_in' parameter unknown!",
                        number_of_line, container->type);
        return;
    }
    BASE_GUI* control = block.control;
    // A control linked twice, or into itself, would make the window's chain a loop.
    if (is_inside(window, control)) {
        write_log_entry("   Line %4d: Control cannot be placed inside itself in 'open_in'!",
                        number_of_line);
        return;
    }
    if (is_placed(control)) {
        write_log_entry("   Line %4d: Control already placed, 'open_in' ignored!", number_of_line);
        return;
    }
    // The second and third parameters may be left out and then count as 0.
    window->open(number(params[1]), number(params[2]), control);
}

// The type tag picks the key set and dynamic_cast confirms the class. If they disagree the key is
// dropped without a message, because true means "nothing to report".
bool LINE_PARSER::typed_property(std::string_view key, char** params) {
    BASE_GUI* control = block.control;
    const char* p1 = params[0];
    switch (control->type) {
        case GUI_TYPE_BUTTON: {
            auto* button = dynamic_cast<BUTTON_TYPE*>(control);
            if (button == nullptr) {
                return true;
            }
            if (key == "text") {
                if (p1 != nullptr) {
                    // Passed through "%s" so that a percent sign in the layout's text is not taken
                    // as a format.
                    button->change_text("%s", p1);
                }
                return true;
            }
            return false;
        }
        case GUI_TYPE_TEXT_FIELD: {
            auto* field = dynamic_cast<TEXT_FIELD*>(control);
            if (field == nullptr) {
                return true;
            }
            if (key == "title") {
                if (p1 != nullptr) {
                    field->change_title(p1);
                }
            } else if (key == "max_length") {
                if (p1 != nullptr) {
                    field->change_width(static_cast<unsigned short>(decimal(p1)));
                }
            } else if (key == "title_text_color") {
                // A colour key without a value is not skipped like the text keys: ccolor turns
                // null into 0, and that is stored.
                field->title_text_color = parser.ccolor(p1);
            } else {
                return false;
            }
            return true;
        }
        case GUI_TYPE_WINDOW: {
            auto* window = dynamic_cast<WINDOW_TYPE*>(control);
            if (window == nullptr) {
                return true;
            }
            if (key == "title") {
                if (p1 != nullptr) {
                    window->change_title(p1);
                }
                return true;
            }
            return false;
        }
        case GUI_TYPE_LABEL: {
            auto* label = dynamic_cast<LABEL_TYPE*>(control);
            if (label == nullptr) {
                return true;
            }
            if (key == "text") {
                if (p1 != nullptr) {
                    label->change_text("%s", p1);
                }
            } else if (key == "bg_print") {
                // The bare key is enough to switch this on, since cboolean reads a missing value
                // as true.
                label->bg_print = parser.cboolean(p1);
            } else if (key == "text_color") {
                label->text_color = parser.ccolor(p1);
            } else {
                return false;
            }
            return true;
        }
        case GUI_TYPE_DRAGLIST: {
            auto* list = dynamic_cast<DRAGLIST_TYPE*>(control);
            if (list == nullptr) {
                return true;
            }
            if (key == "max_length") {
                if (p1 != nullptr) {
                    list->change_width(decimal(p1));
                }
            } else if (key == "list_height") {
                if (p1 != nullptr) {
                    list->change_height(decimal(p1));
                }
            } else if (key == "text_enabled") {
                list->enable_text(parser.cboolean(p1));
            } else if (key == "title") {
                if (p1 != nullptr) {
                    list->change_title(p1);
                }
            } else {
                return false;
            }
            return true;
        }
        case GUI_TYPE_FRAME: {
            auto* frame = dynamic_cast<FRAME_TYPE*>(control);
            if (frame == nullptr) {
                return true;
            }
            if (key == "title") {
                if (p1 != nullptr) {
                    frame->change_title(p1);
                }
                return true;
            }
            return false;
        }
        case GUI_TYPE_MENU: {
            auto* menu = dynamic_cast<MENU_TYPE*>(control);
            if (menu == nullptr) {
                return true;
            }
            if (key == "title") {
                if (p1 != nullptr) {
                    menu->change_title(p1);
                }
            } else if (key == "title_back_color") {
                menu->title_back_color = parser.ccolor(p1);
            } else if (key == "title_color") {
                menu->title_color = parser.ccolor(p1);
            } else if (key == "add_menu") {
                if (p1 != nullptr) {
                    // menu_text may rewrite params[0] because it lies in the line buffer. Without
                    // a known function name in params[1] the entry is added with a null handler.
                    menu->add_menu(menu_text(params[0]), parser.find_func(params[1]), def_colors);
                }
            } else {
                return false;
            }
            return true;
        }
        default:
            // Other controls take only the general keys, without a message.
            return true;
    }
}

} // namespace

RCDEF_RECORD::~RCDEF_RECORD() {
    destroy();
}

// The record owns its name but not the control, which is only let go. Clearing the pointers lets
// this run again, as it does when add reuses a slot and when the array ends.
void RCDEF_RECORD::destroy() {
    control = nullptr;
    delete[] name;
    name = nullptr;
}

RCDEF_FUNCTION::~RCDEF_FUNCTION() {
    destroy();
}

void RCDEF_FUNCTION::destroy() {
    function = nullptr;
    delete[] name;
    name = nullptr;
}

short RCDEF_TYPE::add(BASE_GUI* control, const char* name) {
    if (num_records < 0 || num_records >= RCDEF_MAX_RECORDS) {
        err_code = 7;
        return 0;
    }
    RCDEF_RECORD& record = records[num_records];
    // Frees a name left from earlier use of the slot, because RCDEF_TYPE::destroy resets only the
    // counts.
    record.destroy();
    record.control = control;
    record.name = create_ptr(name);
    ++num_records;
    err_code = 0;
    return 1;
}

short RCDEF_TYPE::add_func(GUI_HANDLER function, const char* name) {
    if (num_functions < 0 || num_functions >= RCDEF_MAX_FUNCTIONS) {
        err_code = 7;
        return 0;
    }
    RCDEF_FUNCTION& record = functions[num_functions];
    record.destroy();
    record.function = function;
    record.name = create_ptr(name);
    ++num_functions;
    err_code = 0;
    return 1;
}

// Letter case is ignored and the first match wins, so a later record with the same name is not
// reached. A name that is not found leaves err_code alone; only a null name sets it.
BASE_GUI* RCDEF_TYPE::find_var(const char* name) {
    if (name == nullptr) {
        err_code = 8;
        return nullptr;
    }
    for (short i = 0; i < num_records && i < RCDEF_MAX_RECORDS; ++i) {
        if (records[i].name != nullptr && same_name(records[i].name, name)) {
            return records[i].control;
        }
    }
    return nullptr;
}

GUI_HANDLER RCDEF_TYPE::find_func(const char* name) {
    if (name == nullptr) {
        return nullptr;
    }
    for (short i = 0; i < num_functions && i < RCDEF_MAX_FUNCTIONS; ++i) {
        // Function names must match exactly, letter case included, unlike the control names in
        // find_var.
        if (functions[i].name != nullptr && std::strcmp(functions[i].name, name) == 0) {
            return functions[i].function;
        }
    }
    return nullptr;
}

// Only a number equal to 0 or a text beginning with FALSE gives 0. Anything else counts as true,
// so "0x0" is false but "off" is true.
boolean RCDEF_TYPE::cboolean(const char* text) {
    if (text == nullptr) {
        return 1;
    }
    if (long value = 0; whole_number(text, value)) {
        return value != 0 ? 1 : 0;
    }
    if (strnicmp(text, "TRUE", 4) == 0) {
        return 1;
    }
    if (strnicmp(text, "FALSE", 5) == 0) {
        return 0;
    }
    return 1;
}

// A whole number is taken as it is, so "0x0E" gives 14; otherwise the name table is searched. An
// unknown name gives 0, the same as BLACK.
short RCDEF_TYPE::ccolor(const char* text) {
    if (text == nullptr) {
        return 0;
    }
    if (long value = 0; whole_number(text, value)) {
        return static_cast<short>(value);
    }
    for (const COLOR_NAME& color : color_names) {
        if (same_name(color.name, text)) {
            return color.value;
        }
    }
    return 0;
}

// Splits value in place: main, "Save", NULL starts with main and Save. An empty piece takes no
// slot, so "a,,b" fills two; writing NULL is the way to leave a slot null and keep the later ones
// in position.
short RCDEF_TYPE::parse_param(char* value, char** params) {
    if (value == nullptr || params == nullptr) {
        err_code = 8;
        return 0;
    }
    for (short i = 0; i < RCDEF_MAX_PARAMS; ++i) {
        params[i] = nullptr;
    }
    char* rest = value;
    for (short i = 0; i < RCDEF_MAX_PARAMS; ++i) {
        // Cut the next piece at a comma; runs of commas count as one.
        rest += std::strspn(rest, ",");
        if (*rest == '\0') {
            break;
        }
        char* piece = rest;
        rest += std::strcspn(rest, ",");
        if (*rest != '\0') {
            *rest++ = '\0';
        }
        // The last slot loses only its leading blanks: quotes, trailing blanks and the word NULL
        // stay as written. Pieces after it are dropped.
        if (i == RCDEF_MAX_PARAMS - 1) {
            params[i] = lstrip(piece);
            break;
        }
        const std::string_view kept = trim(piece);
        // The trimmed view lies inside the piece, so its offset moves the start and the end can be
        // marked in the same buffer.
        piece += kept.data() - piece;
        piece[kept.size()] = '\0';
        // Text outside the quotes is dropped, so x"ab"y gives ab; without a closing quote the rest
        // of the piece is taken. Testing for quotes before NULL lets "NULL" in quotes pass as
        // ordinary text.
        if (char* quote = std::strchr(piece, '"'); quote != nullptr) {
            char* text = quote + 1;
            if (char* close = std::strchr(text, '"'); close != nullptr) {
                *close = '\0';
            }
            params[i] = text;
        } else if (std::strcmp(piece, "NULL") != 0) {
            params[i] = piece;
        }
    }
    return 1;
}

// Returns 1 once the file was read through, even if lines in it were refused; those show only in
// the log. On failure err_code tells the step: 8 no name, 1 opening, 2 reading, 4 the memory
// stream.
short RCDEF_TYPE::parse_file(const char* filename) {
    if (filename == nullptr) {
        err_code = 8;
        return 0;
    }
    std::FILE* source = openfile(filename, "rt", 0);
    if (source == nullptr) {
        err_code = 1;
        return 0;
    }
    // The whole file first, up to its cap, so that no line can go on for ever.
    std::string text;
    const bool read = read_limited(source, RCDEF_FILE_LIMIT, text) != 0;
    // Saved at once because fclose and the logging may change errno; it is put back for the caller
    // before returning.
    const int reason = errno;
    std::fclose(source);
    if (!read) {
        if (reason == FILE_TOO_LARGE) {
            write_log_entry("Layout file %s holds more than %lu bytes, not read", filename,
                            static_cast<unsigned long>(RCDEF_FILE_LIMIT));
        } else {
            write_log_entry("Layout file %s could not be read (%s)", filename,
                            file_error_text(reason));
        }
        err_code = 2;
        errno = reason;
        return 0;
    }
    std::FILE* file = platform::memory_stream(text);
    if (file == nullptr) {
        err_code = 4;
        return 0;
    }
    LINE_PARSER lines(*this);
    std::array<char, RCDEF_LINE_LENGTH + 1> buffer{};
    int line_number = 0;
    for (;;) {
        const short result = read_eol(file, buffer.data(), RCDEF_LINE_LENGTH);
        if (result == READ_LIMIT) {
            // Discards the rest of an overlong line, so that it is not parsed as a line of its own
            // and the line numbers still match the file. result keeps the first read's value, so
            // the loop goes on.
            read_eol(file, nullptr, static_cast<unsigned>(max_string_length));
        }
        // Runs before the end-of-file test, so a last line without a line break is still applied.
        lines.process(buffer.data(), ++line_number);
        if (result == READ_EOF) {
            break;
        }
    }
    std::fclose(file);
    err_code = 0;
    return 1;
}

// Forgets the entries without freeing their names; each name goes when its slot is reused or its
// record is destroyed.
void RCDEF_TYPE::destroy() {
    num_records = 0;
    num_functions = 0;
}
