// A scratch directory with a log, graphics on the headless back end, and a
// small form of one control of each kind registered with a parser of its own.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "display/vga_disp.h"
#include "foundation/fileutil.h"
#include "foundation/generr.h"
#include "foundation/genmem.h"
#include "foundation/genstrin.h"
#include "foundation/genutil.h"
#include "gui/guivga_button.h"
#include "gui/guivga_draglist.h"
#include "gui/guivga_frame.h"
#include "gui/guivga_label.h"
#include "gui/guivga_list.h"
#include "gui/guivga_menu.h"
#include "gui/guivga_text.h"
#include "gui/guivga_window.h"
#include "platform/backend.h"
#include "platform/headless/headless.h"
#include "rc/gui_rc.h"

namespace rc_test {

namespace fs = std::filesystem;

inline void exit_handler(BASE_GUI*) {}
inline void next_handler(BASE_GUI*) {}

// One control of each kind the parser treats apart, registered under the
// editor's names ("the_list" and "the_check" for the two it has no use for).
struct Form {
    WINDOW_VGA window{10, 20, 400, 300, nullptr, def_colors};
    BUTTON_VGA button{24, 16, nullptr, nullptr, def_colors};
    LABEL_VGA label{nullptr, def_colors};
    TEXT_FIELD_VGA field{40, nullptr, def_colors};
    DRAGLIST_VGA drop{12, 64, nullptr, 1, def_colors};
    FRAME_VGA frame;
    MENU_VGA menu;
    LIST_VGA list{100, 50, def_colors};
    WINDOW_VGA other_window{5, 5, 200, 100, nullptr, def_colors};
    RCDEF_TYPE parser;

    Form() {
        parser.add(&window, "main_window");
        parser.add(&button, "exit_button");
        parser.add(&label, "count_label");
        parser.add(&field, "spell_name");
        parser.add(&drop, "spell_list1");
        parser.add(&frame, "frame1");
        parser.add(&menu, "file_menu");
        parser.add(&list, "the_list");
        parser.add(&other_window, "other_window");
        parser.add_func(&exit_handler, "exit_click");
        parser.add_func(&next_handler, "next_click");
    }
    // The windows let go of their chains before the controls go.
    ~Form() {
        window.destroy();
        other_window.destroy();
    }
    Form(const Form&) = delete;
    Form& operator=(const Form&) = delete;
};

inline std::string read_text(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Each log line without its time stamp (lines without one are kept whole).
inline std::vector<std::string> log_messages(const fs::path& path) {
    std::vector<std::string> messages;
    std::istringstream in(read_text(path));
    for (std::string line; std::getline(in, line);)
        messages.push_back(line.size() > 14 && line.compare(11, 3, " - ") == 0 ? line.substr(14)
                                                                               : line);
    return messages;
}

class RcTest : public ::testing::Test {
protected:
    static platform::HeadlessBackend& machine() {
        static platform::HeadlessBackend backend;
        return backend;
    }

    static void SetUpTestSuite() {
        start_gui_rc();
        start_genutil();
        start_genstrin();
        start_genmem();
        start_generr();
        start_fileutil();
        platform::set_backend(&machine());
        if (vga_mode_init == 0) {
            ASSERT_EQ(init_vga_mode(), 1);
        }
    }

    void SetUp() override {
        close_log_file();
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        root_ = fs::path(MORVANE_BINARY_DIR) / "test-scratch" /
                (std::string("rc-") + info->test_suite_name() + "-" + info->name() + "-" +
                 std::to_string(::getpid()));
        fs::remove_all(root_);
        fs::create_directories(root_);
        saved_ = fs::current_path();
        fs::current_path(root_);
        open_log_file("morvane.log");
        ASSERT_EQ(log_file_open, 1);
        mark_ = log_messages(root_ / "morvane.log").size();
        err_code = 0;
    }

    void TearDown() override {
        close_log_file();
        fs::current_path(saved_);
        std::error_code ignored;
        fs::remove_all(root_, ignored);
    }

    static void write_file(const std::string& name, const std::string& bytes) {
        std::ofstream(name, std::ios::binary) << bytes;
    }

    // Writes text as "layout.rc" and parses it with the form's parser.
    static short parse(Form& form, const std::string& text) {
        write_file("layout.rc", text);
        return form.parser.parse_file("layout.rc");
    }

    // The log lines written since the test began.
    std::vector<std::string> new_log() const {
        const std::vector<std::string> all = log_messages(root_ / "morvane.log");
        return {all.begin() + static_cast<std::ptrdiff_t>(std::min(mark_, all.size())), all.end()};
    }

    fs::path root_;
    fs::path saved_;
    std::size_t mark_ = 0;
};

} // namespace rc_test
