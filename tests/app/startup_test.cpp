/*
 * Checks that morvane_startup() registers fourteen modules in one fixed order, that calling it
 * again adds nothing, and that the log names them in the same order. The registry is shared by the
 * whole process and is not emptied between tests, so each test calls morvane_startup() itself and
 * passes alone or after the other.
 */
#include "app/startup.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "foundation/fileutil.h"
#include "foundation/generr.h"
#include "foundation/genutil.h"

namespace {

namespace fs = std::filesystem;

const std::vector<std::string> expected_modules = {
    "GENUTIL",  "VGA_DISP", "MOUSEVGA", "GUIVGA", "MOUSE",  "KEYBOARD", "GEN_GUI",
    "GEN_DISP", "GENTIME",  "GENSTRIN", "GENMEM", "GENERR", "FILEUTIL", "DBLLIST"};

std::vector<std::string> registered() {
    std::vector<std::string> names;
    for (unsigned short i = 0; i < registry.count_programs(); ++i)
        names.emplace_back(registry.get_program(i)->name);
    return names;
}

TEST(Startup, RegistersTheModulesInTheirFixedOrder) {
    morvane_startup();
    EXPECT_EQ(registered(), expected_modules);
    EXPECT_EQ(error_handler_started(), 1);
    morvane_startup(); // a second run builds and registers nothing more
    EXPECT_EQ(registered(), expected_modules);
}

TEST(Startup, TheLogListsTheModulesInOrder) {
    morvane_startup();
    // The process number keeps test programs that run at the same time from sharing a log.
    const fs::path log =
        fs::path(MORVANE_BINARY_DIR) / ("startup-" + std::to_string(::getpid()) + ".log");
    open_log_file(log.string().c_str());
    ASSERT_EQ(log_file_open, 1);
    close_log_file();

    std::vector<std::string> listed;
    std::string count_line;
    if (std::FILE* file = std::fopen(log.string().c_str(), "r")) {
        char line[256];
        while (std::fgets(line, sizeof line, file)) {
            std::string text(line);
            if (text.find(" Modules currently in use.") != std::string::npos)
                count_line = text;
            // The marker is 11 characters long, and the 12 also takes off the line break. In "
            // 1) Program: MOUSE\n" it is found at 6, so the name starts at 17 and has 23 - 6 - 12
            // = 5 letters.
            const auto program = text.find(") Program: ");
            if (text.starts_with("     ") && program != std::string::npos)
                listed.push_back(text.substr(program + 11, text.size() - program - 12));
        }
        std::fclose(file);
    }
    fs::remove(log);
    EXPECT_EQ(count_line, std::to_string(expected_modules.size()) + " Modules currently in use.\n");
    EXPECT_EQ(listed, expected_modules);
}

} // namespace
