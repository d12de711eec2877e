#pragma once

// Puts the device layer's module state back as at program start, and reads
// the log that a test writes.

#include "devices/gentime.h"
#include "devices/keyboard.h"
#include "devices/mouse.h"
#include "devices/mouselib.h"
#include "devices/mousevga.h"
#include "foundation/fileutil.h"
#include "headless_fixture.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

namespace morvane_test {

inline void reset_devices() {
    destroy_mouse();
    if (Old_Timer_Saved)
        remove_timer_int();
    for (TASK_TYPE& task : task_list)
        task = TASK_TYPE{};
    num_tasks = 0;
    do_tasks = 0;
    Old_Time_Isr = nullptr;
    MouseInstalled = 0;
    MouseHidden = 1;
    MouseButtonStatus = 0;
    MouseX = MouseY = 0;
    MouseButtonCount = 0;
    ButtonX = ButtonY = 0;
    Which_Button = 0;
    keyboard.key_char = 0;
    keyboard.key_code = 0;
}

// A headless machine without graphics, with the device state reset around each test.
class DeviceTest : public HeadlessTest {
protected:
    DeviceTest() { open_graphics = false; }
    void SetUp() override {
        HeadlessTest::SetUp();
        reset_devices();
    }
    void TearDown() override {
        reset_devices();
        HeadlessTest::TearDown();
    }
};

// A log file of its own for one test; text() reads what was written so far.
class LogCapture {
public:
    LogCapture() {
        path_ = test_log_path();
        open_log_file(path_.c_str());
    }
    ~LogCapture() { close_log_file(); }
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    std::string text() const {
        std::ifstream in(path_);
        std::stringstream all;
        all << in.rdbuf();
        return all.str();
    }
    bool contains(const std::string& line) const { return text().find(line) != std::string::npos; }

private:
    static std::string test_log_path() {
        const char* dir = std::getenv("MORVANE_TEST_OUT");
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        std::string name = std::string(info->test_suite_name()) + "." + info->name();
        for (char& c : name)
            if (c == '/')
                c = '_';
        return std::string(dir != nullptr && *dir != '\0' ? dir : ".") + "/" + name + ".log";
    }

    std::string path_;
};

} // namespace morvane_test
