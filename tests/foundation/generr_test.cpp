/*
 * Exercises the table of error codes inside the test process, and the fatal report of bug() in
 * child processes, because bug() ends the process that calls it. The table tests work on a local
 * ERROR_TYPE, so the global error_handler stays as it was built. The report tests set err_code,
 * errno, close_graphics_hook or error_handler inside the child, where the changes end with it, and
 * the parent compares the captured standard output and exit code. The last test reads the log that
 * the child leaves in the scratch directory.
 */
#include "foundation/generr.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <string>

#include "found_support.h"
#include "platform/textscr.h"

namespace {

using found_test::run_child;
using found_test::ScratchTest;

// Compared byte for byte with the child's output, so a change here, spelling included, has to go
// with the same change in the report.
const char* const explanation =
    "\nA critical error has occured and the program was terminated.  You may\n"
    "wish to record this error information along with conditions before the\n"
    "crash (what you were doing), system info (OS, config files) and send a\n"
    "bug report to the appropiate individuals.\n\n";

// The report with the heap and memory lines cut out (their figures vary).
std::string without_memory_lines(const std::string& report) {
    // lines_of drops the line ends and the loop puts one back after each kept line. Blank lines
    // survive, but a report without a final newline would gain one here, so the true ending needs
    // its own check on the raw output.
    std::string kept;
    for (const std::string& line : found_test::lines_of(report))
        if (line.rfind("      Heap Status: ", 0) != 0 &&
            line.rfind("      Used/Free/Total Memory: ", 0) != 0)
            kept += line + "\n";
    return kept;
}

TEST(ErrorRegistry, BuiltInCodes) {
    found_test::start_foundation();
    ERROR_TYPE errors;
    const char* const expected[] = {"No error generated.",
                                    "Failed to open file!",
                                    "Could not read from file!",
                                    "Could not write to file!",
                                    "Not enough memory to allocate pointer!",
                                    "General array index overflow detected!",
                                    "Critical...Corrupt heap space detected!",
                                    "Maximum array index reached, could not add entry!",
                                    "Received invalid NULL pointer!",
                                    "Invalid input received!",
                                    "Cannot allocate more than 64kb at a time!",
                                    "Graphics mode related error.",
                                    "Mouse related error.",
                                    "Keyboard related error."};
    // Stops the test on a mismatch, because the loop below uses the codes 0 to 13 as indexes into
    // both tables.
    ASSERT_EQ(errors.num_errors, 14);
    for (unsigned short code = 0; code < 14; ++code) {
        EXPECT_EQ(errors.errors[code].code, code);
        EXPECT_STREQ(errors.get_error(code), expected[code]);
        EXPECT_EQ(errors.error_exists(code), 1);
    }
    EXPECT_EQ(errors.error_exists(14), 0);
    EXPECT_STREQ(errors.program_name, "GENERR");
    EXPECT_STREQ(errors.program_version, "0.1b");
    // The global registry is built the same way.
    EXPECT_EQ(error_handler_started(), 1);
    EXPECT_STREQ(error_handler.get_error(11), "Graphics mode related error.");
}

class ErrorRegistryLog : public ScratchTest {};

TEST_F(ErrorRegistryLog, DuplicatesKeepTheFirstAndTheTableStopsAtFifty) {
    open_log();
    ERROR_TYPE errors;
    char message[] = "First text";
    ASSERT_EQ(errors.add_error(101, message), 1);
    message[0] = 'X'; // the registry keeps its own copy
    // A duplicate code is accepted and takes a slot of its own: 14 built-in entries and two
    // additions make 16, while the lookup still finds the earlier text.
    ASSERT_EQ(errors.add_error(101, "Second text"), 1);
    EXPECT_STREQ(errors.get_error(101), "First text");
    EXPECT_EQ(errors.num_errors, 16);

    err_code = 42;
    // Adds 34 entries, from 16 up to 50, under the single code 200, since duplicates count towards
    // the limit too.
    while (errors.num_errors < 50)
        ASSERT_EQ(errors.add_error(200, "filler"), 1);
    EXPECT_EQ(err_code, 42); // add_error leaves the error state alone
    // Absent while the table is just full and present after the refused addition, so the line
    // belongs to the 51st entry and not to reaching 50.
    EXPECT_FALSE(logged_line("Maximum number of errors 50 exceeded!"));
    EXPECT_EQ(errors.add_error(300, "one too many"), 0);
    EXPECT_EQ(errors.num_errors, 50);
    EXPECT_EQ(errors.error_exists(300), 0);
    EXPECT_TRUE(logged_line("Maximum number of errors 50 exceeded!"));
}

TEST_F(ErrorRegistryLog, UnknownCodeGivesTheFixedTextAndALogLine) {
    open_log();
    ERROR_TYPE errors;
    EXPECT_STREQ(errors.get_error(999), "Specified Error code not found.");
    // The log is still open here, so the line must have reached the file by the time get_error
    // returns.
    EXPECT_TRUE(logged_line("Error code 999 not found"));
}

TEST(ErrorRegistry, ChangeProgramReplacesOnlyWhatIsGiven) {
    found_test::start_foundation();
    ERROR_TYPE errors;
    // A null argument keeps the present value, so name and version can be replaced one at a time.
    errors.change_program(nullptr, "2.0");
    EXPECT_STREQ(errors.program_name, "GENERR");
    EXPECT_STREQ(errors.program_version, "2.0");
    errors.change_program("FILEUTIL", nullptr);
    EXPECT_STREQ(errors.program_name, "FILEUTIL");
    EXPECT_STREQ(errors.program_version, "2.0");
    errors.destroy();
    EXPECT_EQ(errors.num_errors, 0);
    EXPECT_EQ(errors.program_name, nullptr);
    EXPECT_EQ(errors.program_version, nullptr);
    // Walks the whole array, so slots that were never filled have to be null and zero as well.
    for (const ERROR_REC& error : errors.errors) {
        EXPECT_EQ(error.message, nullptr);
        EXPECT_EQ(error.code, 0);
    }
}

TEST(FatalReport, AllocationFailureReportInFull) {
    const auto result = run_child([] {
        found_test::start_foundation();
        // Cleared after the start-up calls, so that nothing they leave behind reaches the report.
        // Zero in both gives the two lines saying that no error is registered.
        err_code = 0;
        errno = 0;
        bug("Could not allocate memory for pointer!", "create_ptr() - *temp_ptr (%u)", 37U);
    });
    // run_child ends the child with 99 if the body returns, so 1 shows that bug() itself ended the
    // process.
    EXPECT_EQ(result.exit_code, 1);
    EXPECT_EQ(without_memory_lines(result.out),
              std::string("Critical Error: Program Terminated\n"
                          "     Program GENERR, version 0.1b\n") +
                  explanation +
                  "     No System Error Registered\n"
                  "     No Internal Error Registered\n"
                  "\n"
                  "Error Message: Could not allocate memory for pointer!\n"
                  "    create_ptr() - *temp_ptr (37)\n"
                  "\n");
    // Checked on the raw output, because without_memory_lines would hide a missing last newline.
    EXPECT_TRUE(result.out.ends_with("    create_ptr() - *temp_ptr (37)\n\n"));
    // Heap and memory lines come in their place, after the explanation.
    const auto heap = result.out.find("\n      Heap Status: Ok\n      Used/Free/Total Memory: ");
    ASSERT_NE(heap, std::string::npos);
    EXPECT_LT(result.out.find("appropiate individuals.\n\n"), heap);
    EXPECT_LT(heap, result.out.find("     No System Error Registered"));
    unsigned long used = 0, left = 0, total = 0;
    // The assertion on heap has already proved that the label is present, so find cannot return
    // npos as an offset here.
    ASSERT_EQ(std::sscanf(result.out.c_str() + result.out.find("Memory: "),
                          "Memory: %lu / %lu / %lu bytes", &used, &left, &total),
              3);
    EXPECT_GT(used, 0UL);
    EXPECT_GT(left, 0UL);
    EXPECT_GE(total, used);
}

TEST(FatalReport, Variants) {
    struct Case {
        const char* what;
        std::function<void()> body;
        std::vector<std::string> expected; // lines that must appear
        std::string tail;                  // the end of the report
    };
    // A null detail leaves an empty line after the message, so the report ends in three newlines.
    // A detail that formats to an empty text still gets its indent of four spaces, as in the known
    // system error case.
    const Case cases[] = {
        {"no message, no detail",
         [] { bug(nullptr, nullptr); },
         {"     No Internal Error Registered"},
         "\nError Message: None\n\n\n"},
        {"graphics error codes",
         [] {
             err_code = 11;
             ext_err_code = 3;
             bug("Graphics failed", nullptr);
         },
         {"     Internal Error(11,3): Graphics mode related error."},
         "Graphics mode related error.\n\nError Message: Graphics failed\n\n\n"},
        {"unregistered internal code",
         [] {
             // ext_err_code keeps the zero set before the body, which gives the pair (77,0).
             err_code = 77;
             bug("x", nullptr);
         },
         {"     Internal Error(77,0): Specified Error code not found."},
         "Error Message: x\n\n\n"},
        {"known system error",
         [] {
             errno = ENOENT;
             bug("x", "%s", "");
         },
         {"     System Error(2): No such file or directory"},
         "Error Message: x\n    \n\n"},
        {"unknown system error",
         [] {
             // A number without a known text is printed bare after the colon, not in parentheses
             // as the 2 of ENOENT is.
             errno = 5000;
             bug("x", nullptr);
         },
         {"     System Error: 5000"},
         "\n\n"},
        {"no program name",
         [] {
             error_handler.destroy();
             bug("x", nullptr);
         },
         {"Critical Error: Program Terminated"},
         "\n\n"},
        {"registry code form",
         [] { bug(static_cast<unsigned short>(3), "file %s (%d)", "spells.std", 89); },
         {},
         "Error Message: Could not write to file!\n    file spells.std (89)\n\n"},
        {"graphics hook",
         [] {
             close_graphics_hook = [] { std::fputs("graphics closed\n", stdout); };
             bug("x", nullptr);
         },
         {"graphics closed", "Critical Error: Program Terminated"},
         "\n\n"},
    };
    for (const Case& c : cases) {
        // On Windows the child replays this loop and runs only the body whose call number matches,
        // so the number and order of the calls must not depend on earlier results.
        const auto result = run_child([&c] {
            found_test::start_foundation();
            err_code = 0;
            ext_err_code = 0;
            errno = 0;
            // Runs after the resets, so a case states only the values that differ from zero.
            c.body();
        });
        EXPECT_EQ(result.exit_code, 1) << c.what;
        const auto lines = found_test::lines_of(result.out);
        // These lines are matched whole but may stand anywhere in the report; only the tail fixes
        // a position.
        for (const std::string& line : c.expected)
            EXPECT_NE(std::find(lines.begin(), lines.end(), line), lines.end())
                << c.what << ": " << line << "\n"
                << result.out;
        EXPECT_TRUE(result.out.ends_with(c.tail)) << c.what << "\n" << result.out;
    }
}

TEST(FatalReport, HookRunsFirstAndNameLineFollowsTheRegistry) {
    const auto closed = run_child([] {
        found_test::start_foundation();
        close_graphics_hook = [] { std::fputs("graphics closed\n", stdout); };
        error_handler.change_program("SPELLS", nullptr);
        bug("x", nullptr);
    });
    EXPECT_TRUE(closed.out.starts_with("graphics closed\nCritical Error: Program Terminated\n"
                                       "     Program SPELLS, version 0.1b\n"));
    const auto text_mode = run_child([] {
        found_test::start_foundation();
        // Exit handlers run on std::exit but not on std::_Exit. The line therefore appears only if
        // bug() leaves by the normal exit path, and it shows the screen state after the report was
        // written.
        std::atexit([] { std::printf("text mode %d\n", platform::text_mode_active() ? 1 : 0); });
        bug("x", nullptr);
    });
    EXPECT_TRUE(text_mode.out.ends_with("\n\n\ntext mode 1\n")) << text_mode.out;
    const auto nameless = run_child([] {
        found_test::start_foundation();
        error_handler.destroy();
        bug("x", nullptr);
    });
    // Without a program name the whole name line is left out, and the explanation follows the
    // headline directly.
    EXPECT_TRUE(nameless.out.starts_with(std::string("Critical Error: Program Terminated\n") +
                                         explanation));
}

TEST(FatalReport, CodeFormCutsTheDetailTo205Characters) {
    const auto result = run_child([] {
        found_test::start_foundation();
        bug(static_cast<unsigned short>(9), "%s", std::string(300, 'd').c_str());
    });
    // This has to stay an EXPECT: in the Windows replay for the second child the first call
    // returns an exit code of -1, and an ASSERT would leave the test before the second body runs.
    EXPECT_EQ(result.exit_code, 1);
    EXPECT_TRUE(result.out.ends_with("Error Message: Invalid input received!\n    " +
                                     std::string(205, 'd') + "\n\n"));
    // The detail is printed as it is, not formatted a second time.
    const auto percent = run_child([] {
        found_test::start_foundation();
        bug(static_cast<unsigned short>(9), "%s", "100%d");
    });
    EXPECT_TRUE(percent.out.ends_with("    100%d\n\n"));
}

class FatalReportExit : public ScratchTest {};

TEST_F(FatalReportExit, EndsThroughTheExitPathSoTheLogIsClosed) {
    const auto result = run_child([] {
        // The relative name resolves to the scratch directory, which the child shares with the
        // parent, so logged() finds the file once the child has ended.
        open_log_file("morvane.log");
        write_log_entry("before the report");
        bug("x", nullptr);
    });
    EXPECT_EQ(result.exit_code, 1);
    const auto messages = logged();
    // Guards the index size() - 3 below, which would wrap around on a shorter log.
    ASSERT_GE(messages.size(), 4U);
    EXPECT_EQ(messages.back(), "Closing log file...");
    EXPECT_EQ(messages[messages.size() - 3], "Heap is Ok");
    // Exactly one copy shows that the entry was neither lost at the exit nor written twice.
    EXPECT_EQ(std::count(messages.begin(), messages.end(), "before the report"), 1);
}

} // namespace
