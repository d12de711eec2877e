/*
 * Feeds one input to the global rc_parser as a layout file and checks the form that results. A
 * fresh RC_FORM supplies the controls, which the parser gets as raw pointers, so registrations
 * must be cleared around each form's life. After parsing, plain_chain walks the controls of each
 * window before the main window is drawn and run. The parser, the graphics state and the scratch
 * file are shared by successive inputs; the form is not.
 */
#include "rc_fuzz.h"

#include "fuzz_scratch.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <tuple>

#include "display/vga_disp.h"
#include "foundation/fileutil.h"
#include "foundation/generr.h"
#include "foundation/genmem.h"
#include "foundation/genstrin.h"
#include "foundation/genutil.h"
#include "gui/gen_gui_window.h"
#include "gui/guivga_button.h"
#include "gui/guivga_draglist.h"
#include "gui/guivga_frame.h"
#include "gui/guivga_label.h"
#include "gui/guivga_menu.h"
#include "gui/guivga_text.h"
#include "gui/guivga_window.h"
#include "platform/backend.h"
#include "platform/headless/headless.h"
#include "rc/gui_rc.h"

namespace fs = std::filesystem;

const char* const rc_handler_names[13] = {
    "exit_click", "next_click", "save_click",   "prev_click",   "load_click",
    "add_click",  "del_click",  "spell1_event", "spell2_event", "spell3_event",
    "save_menu",  "about_menu", "debug_menu"};

namespace {

// Bound to every handler name, so an event that reaches a handler changes nothing.
void no_handler(BASE_GUI*) {}

std::unique_ptr<BASE_GUI> button() {
    return std::make_unique<BUTTON_VGA>(24, 16, nullptr, nullptr, def_colors);
}
std::unique_ptr<BASE_GUI> field() {
    return std::make_unique<TEXT_FIELD_VGA>(40, nullptr, def_colors);
}
std::unique_ptr<BASE_GUI> label() {
    return std::make_unique<LABEL_VGA>(nullptr, def_colors);
}
std::unique_ptr<BASE_GUI> drop_down() {
    return std::make_unique<DRAGLIST_VGA>(12, 64, nullptr, 1, def_colors);
}

const fs::path& scratch() {
    return fuzz_scratch("fuzz-rc");
}

// True when the window's chain runs from head to tail through at most count
// controls, with matching back links.
bool plain_chain(const WINDOW_TYPE& window, std::string& why) {
    // The head's back link must be null, which is why newer starts that way.
    const BASE_GUI* newer = nullptr;
    int steps = 0;
    for (const BASE_GUI* control = window.head; control != nullptr; control = control->next) {
        // Counting before the comparison bounds the walk even if the chain loops: with a count of
        // 3, a fourth visit makes steps 4 and ends it.
        if (++steps > window.count || control->prev != newer) {
            why = "the chain of a window is broken after " + std::to_string(steps) + " controls";
            return false;
        }
        newer = control;
    }
    // Catches a chain that stops early or ends at a control other than the tail. An empty window
    // passes with null head and tail and a count of 0.
    if (newer != window.tail || steps != window.count) {
        why = "a window's chain holds " + std::to_string(steps) + " controls, its count says " +
              std::to_string(window.count);
        return false;
    }
    return true;
}

} // namespace

RC_FORM::RC_FORM() {
    // Appends to controls, so the order of the calls below is the order in which check_rc_bytes
    // registers the names.
    auto put = [this](std::string name, std::unique_ptr<BASE_GUI> control) {
        controls.emplace_back(std::move(name), std::move(control));
    };
    for (const char* name : {"next_button", "prev_button", "add_button", "del_button",
                             "load_button", "save_button", "exit_button"}) {
        put(name, button());
    }
    put("main_window", std::make_unique<WINDOW_VGA>(1, 1, 100, 50, nullptr, def_colors));
    put("count_label", label());
    put("spell_name", field());
    // The effect number runs fastest: spell_type1 to spell_type3 come before spell_subtype1.
    for (const char* kind : {"spell_type", "spell_subtype"}) {
        for (int effect = 1; effect <= 3; ++effect) {
            put(kind + std::to_string(effect), field());
        }
    }
    for (int effect = 1; effect <= 3; ++effect) {
        put("spell_list" + std::to_string(effect), drop_down());
    }
    // Names end in the parameter and then the effect, so spell_dur21 is parameter 2 of effect 1.
    // The rows add 3 * 3 + 3 = 12, again 12, and 5 * 3 + 3 = 18 controls, 42 together.
    for (const auto& [kind, caption, params] :
         {std::tuple{"spell_dur", "dur_label", 3}, std::tuple{"spell_chance", "chance_label", 3},
          std::tuple{"spell_mag", "mag_label", 5}}) {
        for (int param = 1; param <= params; ++param) {
            for (int effect = 1; effect <= 3; ++effect) {
                put(kind + std::to_string(param) + std::to_string(effect), field());
            }
        }
        for (int effect = 1; effect <= 3; ++effect) {
            put(caption + std::to_string(effect), label());
        }
    }
    for (int frame = 1; frame <= 3; ++frame) {
        put("frame" + std::to_string(frame), std::make_unique<FRAME_VGA>());
    }
    put("element_list", drop_down());
    put("target_list", drop_down());
    for (const char* name : {"cost", "icon", "index"}) {
        put(name, field());
    }
    for (const char* name : {"file_menu", "edit_menu", "help_menu"}) {
        put(name, std::make_unique<MENU_VGA>());
    }
    put("file_label", label());
}

// The body runs before the controls member is destroyed, so destroy still finds the linked
// controls alive.
RC_FORM::~RC_FORM() {
    for (auto& entry : controls) {
        if (auto* window = dynamic_cast<WINDOW_TYPE*>(entry.second.get())) {
            window->destroy();
        }
    }
}

// A linear search in which the first match wins; the owning pointer stays in controls.
BASE_GUI* RC_FORM::get(const std::string& name) const {
    for (const auto& [registered, control] : controls) {
        if (registered == name) {
            return control.get();
        }
    }
    return nullptr;
}

void start_rc_fuzz() {
    start_gui_rc();
    start_genutil();
    start_genstrin();
    start_genmem();
    start_generr();
    start_fileutil();
    // A back end that is already set is kept. Otherwise the static one serves, as it must outlive
    // this call. It has to be in place before init_vga_mode runs.
    if (platform::backend() == nullptr) {
        static platform::HeadlessBackend machine;
        platform::set_backend(&machine);
    }
    if (vga_mode_init == 0 && init_vga_mode() != 1) {
        std::fprintf(stderr, "graphics did not start\n");
        std::abort();
    }
    // Without a log every diagnostic would be skipped unformatted; send them nowhere.
    if (log_file_open == 0) {
        // Static, so the stream is opened once and stays open for the process. If the open fails,
        // log_file_open stays 0 and logging is left off.
        static std::FILE* sink = std::fopen("/dev/null", "w");
        if (sink != nullptr) {
            log_file = sink;
            log_file_open = 1;
        }
    }
}

bool check_rc_bytes(const std::uint8_t* data, std::size_t size, std::string& why) {
    start_rc_fuzz();
    const fs::path file = scratch() / "morvane.rc";
    {
        std::ofstream out(file, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
        if (!out) {
            why = "could not write the input file";
            return false;
        }
    }
    RC_FORM form;
    // The parser keeps its registrations from one input to the next, and the count check below
    // holds only if it starts empty.
    rc_parser.destroy();
    for (const auto& [name, control] : form.controls) {
        rc_parser.add(control.get(), name.c_str());
    }
    for (const char* name : rc_handler_names) {
        rc_parser.add_func(&no_handler, name);
    }
    // The form adds up to 7 buttons, 3 single controls, 6 type fields, 3 spell lists, 42 parameter
    // controls, 3 frames, 2 lists, 3 fields, 3 menus and the file label, which makes 73. A control
    // added to RC_FORM must change this number too.
    if (rc_parser.num_records != 73 || rc_parser.num_functions != 13) {
        why = "the form did not register";
        return false;
    }
    // A file past the cap is refused whole; anything shorter parses.
    const short parsed = rc_parser.parse_file(file.string().c_str());
    // A file of exactly RCDEF_FILE_LIMIT bytes still has to parse. Beyond it the refusal must
    // carry code 2, so a failure for another reason does not pass.
    if (size > RCDEF_FILE_LIMIT) {
        if (parsed != 0 || err_code != 2) {
            why = "a file past the cap was not refused";
            return false;
        }
        return true;
    }
    if (parsed != 1) {
        why = "parse_file failed with code " + std::to_string(err_code);
        return false;
    }
    // Done before drawing, so a broken chain is reported with the name of its window.
    for (const auto& [name, control] : form.controls) {
        if (const auto* window = dynamic_cast<const WINDOW_TYPE*>(control.get())) {
            if (!plain_chain(*window, why)) {
                why = name + ": " + why;
                return false;
            }
        }
    }
    // The form must still draw and run with whatever layout resulted.
    if (auto* window = dynamic_cast<WINDOW_TYPE*>(form.get("main_window"))) {
        window->draw();
        window->event_loop();
        window->put_back();
    }
    // Drops the raw pointers while form is still alive; its destructor frees the controls on
    // return.
    rc_parser.destroy();
    return true;
}
