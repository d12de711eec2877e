/*
 * Checks the log, the file readers and writers, the directory searches and the raw data loaders on
 * real files in a scratch directory, which is also the working directory. A fixed clock makes the
 * log's time stamps predictable, and tests read the log back to see what a call reported. Calls
 * that end the program run in a child process, whose exit code and output are then compared. Many
 * tests name a file in another letter case than it has on disk, because lookups must ignore case
 * as DOS does.
 */
#include "foundation/fileutil.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <memory>
#include <string>

#include "found_support.h"
#include "platform/dosdir.h"

namespace {

namespace fs = std::filesystem;
using found_test::read_text;
using found_test::run_child;
using found_test::write_bytes;

// The time that fixed_clock() hands out; a test changes it between log entries to get another
// stamp.
std::tm clock_time{};
int clock_hundredths = 0;

void fixed_clock(std::tm& now, int& hundredths) {
    now = clock_time;
    hundredths = clock_hundredths;
}

class FileUtilTest : public found_test::ScratchTest {
protected:
    void SetUp() override {
        ScratchTest::SetUp();
        // From here on log entries take their time from the two variables above, not from the
        // system.
        log_clock = fixed_clock;
        clock_time = {};
        clock_time.tm_mday = 5;
        // tm_mon counts from 0 and tm_year from 1900, so these fields mean 5 March 1998, which the
        // log writes as 5/3/1998.
        clock_time.tm_mon = 2;
        clock_time.tm_year = 98;
        clock_time.tm_hour = 9;
        clock_time.tm_min = 5;
        clock_time.tm_sec = 3;
        clock_hundredths = 27;
    }
    void TearDown() override {
        ScratchTest::TearDown();
        // Put back last, so that a log line written while the base class tears down would still
        // get the fixed time.
        log_clock = saved_clock_;
    }
    std::string log_text() const { return read_text(root_ / "morvane.log"); }

    // Initialized when the fixture is constructed, before SetUp() replaces log_clock, so it holds
    // the clock that was there before the test.
    void (*saved_clock_)(std::tm&, int&) = log_clock;
};

// The stream opened on text, positioned at its start.
std::unique_ptr<std::FILE, int (*)(std::FILE*)> stream_of(const std::string& text) {
    // tmpfile() opens in binary update mode, so "\r\n" stays two bytes and ftell() counts plain
    // bytes. The file vanishes when the returned pointer closes it.
    std::FILE* file = std::tmpfile();
    std::fwrite(text.data(), 1, text.size(), file);
    std::rewind(file);
    return {file, std::fclose};
}

TEST_F(FileUtilTest, NothingIsLoggedWhileNoLogIsOpen) {
    write_log_entry("lost %d", 1);
    EXPECT_EQ(openfile("missing.dat", "rb", 0), nullptr);
    EXPECT_FALSE(fs::exists("morvane.log"));
    EXPECT_EQ(log_file, nullptr);
    EXPECT_EQ(log_file_open, 0);
}

TEST_F(FileUtilTest, LogEntriesCarryTheTimeOfDay) {
    open_log();
    write_log_entry("Heap is %s", "Ok");
    clock_time.tm_hour = 14;
    clock_time.tm_min = 3;
    clock_time.tm_sec = 9;
    clock_hundredths = 7;
    write_log_entry("two %s", "parts");
    // A null format writes no line: the last entry is still "two parts" below.
    write_log_entry(nullptr);
    const auto lines = found_test::lines_of(log_text());
    // The hour is padded with a blank, while minutes, seconds and hundredths are padded with a
    // zero: " 9:05:03.27".
    EXPECT_NE(std::find(lines.begin(), lines.end(), " 9:05:03.27 - Heap is Ok"), lines.end());
    EXPECT_EQ(lines.back(), "14:03:09.07 - two parts");
}

TEST_F(FileUtilTest, OpenAndCloseWriteTheirLines) {
    open_log();
    const auto opened = logged();
    const unsigned modules = registry.count_programs();
    // The opening line, the module count, four lines for each module, then the heap and the memory
    // line. With 3 modules that makes 16 lines.
    ASSERT_EQ(opened.size(), 1 + 1 + 4 * modules + 2);
    EXPECT_EQ(opened[0], "Opened Log File morvane.log on 5/3/1998");
    EXPECT_EQ(opened[1], std::to_string(modules) + " Modules currently in use.");
    EXPECT_EQ(opened[2], "     1) Program: GENUTIL");
    EXPECT_EQ(opened[3], "         Version: 1.0");
    EXPECT_EQ(opened[4], "         Date: 19 May 1998");
    EXPECT_EQ(opened[5], "         Created By: Vornick");
    EXPECT_EQ(opened[opened.size() - 2], "Heap is Ok");
    unsigned long used = 0, left = 0, total = 0;
    ASSERT_EQ(std::sscanf(opened.back().c_str(), "Used/Free/Total Memory: %lu/%lu/%lu bytes", &used,
                          &left, &total),
              3)
        << opened.back();
    EXPECT_GT(used, 0UL);
    EXPECT_GE(total, used);
    // The module lines carry no time stamp.
    const auto raw = found_test::lines_of(log_text());
    // Read from the raw text, since logged() gives messages without their stamps and could not
    // show the difference.
    EXPECT_EQ(raw[2], "     1) Program: GENUTIL");

    close_log_file();
    EXPECT_EQ(log_file, nullptr);
    EXPECT_EQ(log_file_open, 0);
    const auto closed = logged();
    // Closing adds the heap line, the memory line and the closing line.
    ASSERT_EQ(closed.size(), opened.size() + 3);
    EXPECT_EQ(closed[closed.size() - 3], "Heap is Ok");
    EXPECT_TRUE(closed[closed.size() - 2].starts_with("Used/Free/Total Memory: "));
    EXPECT_EQ(closed.back(), "Closing log file...");
    close_log_file(); // a second close writes nothing
    EXPECT_EQ(logged().size(), closed.size());

    open_log(); // a new log starts a new file
    // The same count as after the first opening shows that the old content was dropped and not
    // appended to.
    EXPECT_EQ(logged().size(), opened.size());
}

TEST_F(FileUtilTest, OpeningAgainClosesTheOpenLog) {
    open_log_file("first.log");
    ASSERT_EQ(log_file_open, 1);
    open_log_file("second.log");
    EXPECT_EQ(log_file_open, 1);
    // The first log must get its closing line before the second one takes over the shared
    // log_file.
    EXPECT_EQ(found_test::log_messages("first.log").back(), "Closing log file...");
    EXPECT_EQ(found_test::log_messages("second.log")[0], "Opened Log File second.log on 5/3/1998");
}

TEST_F(FileUtilTest, ALogThatCannotBeCreatedLeavesLoggingOff) {
    open_log_file("no such dir\\morvane.log");
    EXPECT_EQ(log_file, nullptr);
    EXPECT_EQ(log_file_open, 0);
    write_log_entry("nothing");
    // Neither the failed open nor the entry after it may create the folder or a file.
    EXPECT_TRUE(fs::is_empty(root_));
}

TEST_F(FileUtilTest, LogIsClosedAtExit) {
    // std::exit() would end the test program, so it runs in a child. The child never calls
    // close_log_file() itself; the closing line has to come from a handler run at exit.
    const auto result = run_child([] {
        open_log_file("morvane.log");
        std::exit(0);
    });
    EXPECT_EQ(result.exit_code, 0);
    EXPECT_EQ(logged().back(), "Closing log file...");
}

TEST_F(FileUtilTest, OpenfileMapsDosNamesAndLogs) {
    fs::create_directory("Arena2");
    write_bytes("Arena2/SPELLS.STD", "spell");
    open_log();
    // Backslashes separate folders and both parts differ in case from the names on disk. The log
    // line below still quotes the name as the caller gave it.
    std::FILE* file = openfile("arena2\\spells.std", "rb", 0);
    ASSERT_NE(file, nullptr);
    char bytes[6] = {};
    EXPECT_EQ(std::fread(bytes, 1, 5, file), 5U);
    EXPECT_STREQ(bytes, "spell");
    std::fclose(file);
    EXPECT_TRUE(logged_line("Attempting to open file 'arena2\\spells.std' in mode 'rb'"));

    EXPECT_EQ(openfile("missing.std", "rb", 0), nullptr);
    EXPECT_TRUE(logged_line("Attempting to open file 'missing.std' in mode 'rb'"));
    const auto messages = logged();
    long left = 0;
    char heap[16] = {};
    // %15[^)] takes the heap state up to the closing bracket and leaves one byte of heap[16] for
    // the terminator. A result of 2 means that both values were found.
    ASSERT_EQ(std::sscanf(messages.back().c_str(),
                          "     Failed to open file missing.std, Mem = %ld (Heap is %15[^)])",
                          &left, heap),
              2)
        << messages.back();
    EXPECT_GT(left, 0);
    EXPECT_STREQ(heap, "Ok");
}

TEST_F(FileUtilTest, OverlongPathsAreRefusedNotCut) {
    open_log();
    // 4096 + 10 = 4106 characters; 4095 is the most that fits beside the terminating zero.
    const std::string name(platform::PATH_CAPACITY + 10, 'n');
    EXPECT_EQ(openfile(name.c_str(), "wb", 0), nullptr);
    EXPECT_TRUE(logged_line("     Path of 4106 characters refused, at most 4095 fit"));
    EXPECT_EQ(isdir(name.c_str()), 0);
    EXPECT_TRUE(logged_line("Path of 4106 characters refused, at most 4095 fit"));
    EXPECT_EQ(write_textfile(name.c_str(), "x"), 0);
    // The one entry is the log itself. Mode "wb" and write_textfile() would have left a file under
    // a shortened name if the path had been cut.
    EXPECT_EQ(std::distance(fs::directory_iterator(root_), fs::directory_iterator()), 1);
}

TEST_F(FileUtilTest, CopyPathTakesWhatFitsAndLeavesTheBufferOtherwise) {
    std::string buffer(platform::PATH_CAPACITY, 'x');
    EXPECT_TRUE(copy_path(buffer.data(), "C:\\GAMES\\"));
    EXPECT_STREQ(buffer.c_str(), "C:\\GAMES\\");
    // The longest path that fits: 4095 characters and the terminating zero fill the buffer
    // exactly.
    const std::string longest(platform::PATH_CAPACITY - 1, 'n');
    EXPECT_TRUE(copy_path(buffer.data(), longest.c_str()));
    EXPECT_EQ(buffer.c_str(), longest);
    const std::string over(platform::PATH_CAPACITY, 'o');
    EXPECT_FALSE(copy_path(buffer.data(), over.c_str()));
    EXPECT_FALSE(copy_path(buffer.data(), nullptr));
    EXPECT_EQ(buffer.c_str(), longest) << "a path that does not fit changes nothing";
}

TEST_F(FileUtilTest, OpenfileRefusesWhatIsNotARegularFileAtOnce) {
#if defined(_WIN32)
    GTEST_SKIP() << "Windows has no FIFOs or /dev (WindowsReadsRefuseDevicesFoldersAndFilesInUse "
                    "covers NUL)";
#else
    ASSERT_EQ(::mkfifo("Pipe.std", 0600), 0);
    open_log();
    errno = 0;
    // Opening a FIFO for reading normally blocks until a writer appears, so this test would hang
    // if the file type were not checked first.
    EXPECT_EQ(openfile("pipe.std", "rb", 0), nullptr);
    EXPECT_EQ(errno, FILE_NOT_REGULAR);
    EXPECT_TRUE(logged_line("     'pipe.std' is not a regular file, refused"));
    // Drive C is the root of the host's file system, so this names /dev/zero, a device that never
    // reaches an end of file.
    EXPECT_EQ(openfile("C:\\dev\\zero", "rt", 0), nullptr);
    EXPECT_EQ(errno, FILE_NOT_REGULAR);
    // Asking whether it exists or how long it is does not wait for a writer either.
    EXPECT_EQ(fileexists("pipe.std"), 0);
    EXPECT_EQ(get_filesize("pipe.std"), -1);
#endif
}

TEST_F(FileUtilTest, FileErrorTextNamesTheReason) {
    EXPECT_STREQ(file_error_text(FILE_NOT_REGULAR), "Not a regular file");
    EXPECT_STREQ(file_error_text(FILE_TOO_LARGE), "File too large to read");
    EXPECT_STREQ(file_error_text(ENOENT), "No such file or directory");
    EXPECT_STREQ(file_error_text(EISDIR), "Is a directory");
    // Code 0 means that no reason was recorded, so it must not give the system's text for success.
    EXPECT_STREQ(file_error_text(0), "Unknown error");
    // Our two codes are none of the system's.
    for (const int code : {FILE_NOT_REGULAR, FILE_TOO_LARGE})
        EXPECT_EQ(std::string(std::strerror(code)).rfind("Unknown error", 0), 0U) << code;
}

// The reader asks for one byte more than the cap, which is how it tells a file of exactly the cap
// from a longer one. The 70000 bytes pass with a cap of 70000; with 69999 the call fails and all
// 70000 are kept, one over the cap.
TEST_F(FileUtilTest, ReadLimitedStopsOneByteAfterItsCap) {
    const std::string bytes(70000, 'z');
    struct Case {
        std::size_t cap;
        short result;
        std::size_t kept;
    } cases[] = {{70000, 1, 70000}, {80000, 1, 70000}, {69999, 0, 70000}, {10, 0, 11}, {0, 0, 1}};
    for (const Case& c : cases) {
        auto file = stream_of(bytes);
        // Old content shows that the result replaces the string and is not appended to it.
        std::string read = "old";
        // Cleared for each case, so that FILE_TOO_LARGE can only come from the call under test.
        errno = 0;
        EXPECT_EQ(read_limited(file.get(), c.cap, read), c.result) << c.cap;
        EXPECT_EQ(read.size(), c.kept) << c.cap;
        EXPECT_EQ(errno == FILE_TOO_LARGE, c.result == 0) << c.cap;
        EXPECT_EQ(read, bytes.substr(0, c.kept)) << c.cap;
    }
    auto empty = stream_of("");
    std::string read = "old";
    // An empty stream fits a cap of 0, while the one byte kept in the last case above did not.
    EXPECT_EQ(read_limited(empty.get(), 0, read), 1);
    EXPECT_EQ(read, "");

    // A source without an end costs the cap and no more.
    std::FILE* zero = std::fopen("/dev/zero", "rb");
    ASSERT_NE(zero, nullptr);
    EXPECT_EQ(read_limited(zero, 1 << 20, read), 0);
    EXPECT_EQ(errno, FILE_TOO_LARGE);
    EXPECT_EQ(read.size(), (1U << 20) + 1);
    std::fclose(zero);

#if !defined(_WIN32) // Windows' C library reads a write-only stream as an empty one
    // A stream that cannot be read gives the read's reason.
    std::FILE* output = std::fopen("out.bin", "wb");
    ASSERT_NE(output, nullptr);
    errno = 0;
    EXPECT_EQ(read_limited(output, 100, read), 0);
    EXPECT_EQ(errno, EBADF);
    std::fclose(output);
#endif
    // A null stream is refused with EINVAL and not read from.
    EXPECT_EQ(read_limited(nullptr, 100, read), 0);
    EXPECT_EQ(errno, EINVAL);
}

TEST_F(FileUtilTest, FatalOpenReportsUnderFileutil) {
    // The last argument of 1 makes a failed open fatal: the program prints a report and exits with
    // code 1, hence the child process.
    const auto result = run_child([] { openfile("nofile.dat", "rb", 1); });
    EXPECT_EQ(result.exit_code, 1);
    EXPECT_TRUE(result.out.starts_with("Critical Error: Program Terminated\n"
                                       "     Program FILEUTIL, version 0.7\n"))
        << result.out;
    // 2 is ENOENT, the reason the open left in errno.
    EXPECT_NE(result.out.find("     System Error(2): No such file or directory\n"),
              std::string::npos);
    EXPECT_TRUE(result.out.ends_with("Error Message: Bad filename or file does not exist\n"
                                     "    Filename = 'nofile.dat'\n   Mode = 'rb'\n\n"))
        << result.out;
}

TEST_F(FileUtilTest, FileBugCutsItsDetailTo101Characters) {
    const auto result = run_child([] { file_bug("m", "%s", std::string(150, 'f').c_str()); });
    EXPECT_EQ(result.exit_code, 1);
    // The four blanks before the text pin the length: with 102 characters kept, an "f" would stand
    // where the last blank is expected.
    EXPECT_TRUE(result.out.ends_with("    " + std::string(101, 'f') + "\n\n"));
}

// READ_OK means that the newline was reached and consumed, READ_LIMIT that the line was longer
// than max, and READ_EOF that the stream ended, possibly with text stored. The character that
// reveals the limit is consumed but not stored: the line of 300 keeps 255 characters and leaves
// the stream at 256. A carriage return is ordinary text here.
TEST_F(FileUtilTest, ReadEolCases) {
    open_log();
    const std::string line255(255, 'a');
    std::string line300;
    for (int i = 0; i < 300; ++i)
        line300 += static_cast<char>('A' + i % 26);
    struct Case {
        std::string input;
        unsigned max;
        short result;
        std::string stored;
        long position; // of the stream afterwards
    } cases[] = {
        {line255 + "\nnext", 255, READ_OK, line255, 256},
        {line300 + "\n", 255, READ_LIMIT, line300.substr(0, 255), 256},
        {"last line", 255, READ_EOF, "last line", 9},
        {"", 10, READ_EOF, "", 0},
        {"\n", 10, READ_OK, "", 1},
        {"dos\r\nline", 10, READ_OK, "dos\r", 5},
        {"abc\n", 0, READ_LIMIT, "", 1},
    };
    for (const Case& c : cases) {
        auto file = stream_of(c.input);
        // The "?" shows whether an empty result was really terminated: without a zero written at
        // the front it would still be there.
        char buffer[300] = {'?'};
        EXPECT_EQ(read_eol(file.get(), buffer, c.max), c.result) << c.input;
        EXPECT_EQ(std::string(buffer), c.stored) << c.input;
        EXPECT_EQ(std::ftell(file.get()), c.position) << c.input;
    }
    EXPECT_TRUE(logged_line("Max string length exceeded, 255 - read_eol()"));

    // A null buffer skips the rest of the line without a limit.
    auto file = stream_of(line300 + "\nsecond\n");
    EXPECT_EQ(read_eol(file.get(), nullptr, 5), READ_OK);
    char buffer[20];
    // The limit counts characters without the terminating zero, so 19 is the most for a buffer of
    // 20.
    EXPECT_EQ(read_eol(file.get(), buffer, 19), READ_OK);
    EXPECT_STREQ(buffer, "second");
}

// The result names what ended the word: a blank or tab gives READ_OK, a newline READ_EOL, the end
// of the stream READ_EOF. Leading blanks are skipped. As in read_eol(), the character found past
// the limit is lost: "toolongword" with a limit of 4 gives "tool", drops "o", gives "ngwo", drops
// "r" and gives "d".
TEST_F(FileUtilTest, ReadWordCases) {
    open_log();
    struct Step {
        short result;
        const char* word;
    };
    struct Case {
        std::string input;
        unsigned max;
        std::vector<Step> steps;
    } cases[] = {
        {"  abc def", 20, {{READ_OK, "abc"}, {READ_EOF, "def"}}},
        {"  abc def\nghi", 20, {{READ_OK, "abc"}, {READ_EOL, "def"}, {READ_EOF, "ghi"}}},
        {"\t\tone\ttwo ", 20, {{READ_OK, "one"}, {READ_OK, "two"}, {READ_EOF, ""}}},
        {"toolongword rest",
         4,
         {{READ_LIMIT, "tool"}, {READ_LIMIT, "ngwo"}, {READ_OK, "d"}, {READ_EOF, "rest"}}},
        {"", 4, {{READ_EOF, ""}}},
    };
    for (const Case& c : cases) {
        auto file = stream_of(c.input);
        // The steps of a case share one stream, so each read begins where the one before it
        // stopped.
        for (const Step& step : c.steps) {
            char buffer[32] = {'?'};
            EXPECT_EQ(read_word(file.get(), buffer, c.max), step.result) << c.input;
            EXPECT_STREQ(buffer, step.word) << c.input;
        }
    }
    EXPECT_TRUE(logged_line("Max string length exceeded, 4 - read_word()"));
    auto file = stream_of("skipped kept");
    // Without a buffer the limit does not count: the seven letters of "skipped" pass with a limit
    // of 1.
    EXPECT_EQ(read_word(file.get(), nullptr, 1), READ_OK);
    char buffer[8];
    EXPECT_EQ(read_word(file.get(), buffer, 7), READ_EOF);
    EXPECT_STREQ(buffer, "kept");
}

// write_int() puts out 2 bytes and write_long() 4, lowest byte first, whatever the size of the
// host's own types. 0x1234 becomes 34 12, and -2 becomes FE FF or FE FF FF FF. The four writes
// make 2 + 4 + 2 + 4 = 12 bytes.
TEST_F(FileUtilTest, LittleEndianWriters) {
    std::FILE* file = std::fopen("ints.bin", "wb");
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(write_int(file, 0x1234), 1);
    EXPECT_EQ(write_long(file, 0x12345678L), 1);
    EXPECT_EQ(write_int(file, -2), 1);
    EXPECT_EQ(write_long(file, -2L), 1);
    std::fclose(file);
    EXPECT_EQ(read_text("ints.bin"),
              std::string("\x34\x12\x78\x56\x34\x12\xFE\xFF\xFE\xFF\xFF\xFF", 12));
    std::FILE* read_only = std::fopen("ints.bin", "rb");
    // A stream opened for reading takes no data, and the writers report that with 0.
    EXPECT_EQ(write_int(read_only, 1), 0);
    EXPECT_EQ(write_long(read_only, 1), 0);
    std::fclose(read_only);
    EXPECT_EQ(write_int(nullptr, 1), 0);
}

TEST_F(FileUtilTest, WholeFileReaders) {
    // 65000 bytes is the largest size the readers take; one more is fatal, as
    // OversizeFilesAreFatal shows.
    std::string bytes(65000, '\0');
    for (std::size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<char>(i * 7 + 1);
    write_bytes("BIG.DAT", bytes);
    std::unique_ptr<char[]> block(read_file("big.dat"));
    ASSERT_NE(block, nullptr);
    // The pattern runs through all byte values, zero included, so a string comparison would stop
    // early.
    EXPECT_EQ(std::memcmp(block.get(), bytes.data(), bytes.size()), 0);
    // The block has a zero after the last byte of the file, so text can be used as a string. The
    // caller owns the block and frees it with delete[].
    EXPECT_EQ(block[65000], '\0');

    write_bytes("text.txt", "line one\nline two\n");
    std::unique_ptr<char[]> text(read_textfile("TEXT.TXT"));
    ASSERT_NE(text, nullptr);
    EXPECT_STREQ(text.get(), "line one\nline two\n");
    write_bytes("dos.txt", "line one\r\nline two\r\n");
    std::unique_ptr<char[]> dos_text(read_textfile("dos.txt"));
    ASSERT_NE(dos_text, nullptr);
    // read_textfile() turns "\r\n" into "\n"; read_file() below returns the same file byte for
    // byte.
    EXPECT_STREQ(dos_text.get(), "line one\nline two\n");
    std::unique_ptr<char[]> dos_bytes(read_file("dos.txt"));
    EXPECT_STREQ(dos_bytes.get(), "line one\r\nline two\r\n");
    write_bytes("empty.txt", "");
    std::unique_ptr<char[]> empty(read_file("empty.txt"));
    // An empty file gives a block with only the terminator, which keeps it apart from a missing
    // file, for which the result is null.
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(empty[0], '\0');

    EXPECT_EQ(read_file("missing.dat"), nullptr);
    EXPECT_EQ(read_textfile("missing.dat"), nullptr);
}

TEST_F(FileUtilTest, OversizeFilesAreFatal) {
    write_bytes("big.dat", std::string(65001, 'x'));
    // Both readers share the limit and the message, which gives the size found in brackets.
    for (auto reader : {read_file, read_textfile}) {
        const auto result = run_child([reader] { reader("big.dat"); });
        EXPECT_EQ(result.exit_code, 1);
        EXPECT_TRUE(result.out.ends_with(
            "Error Message: ERROR: *read_file() can only read files less than 65000b in size!\n"
            "    Filename = 'big.dat' (65001)\n\n"))
            << result.out;
    }
}

TEST_F(FileUtilTest, WriteTextfile) {
    EXPECT_EQ(write_textfile("out.txt", "hello\nworld"), 1);
    EXPECT_EQ(read_text("out.txt"), "hello\nworld");
    EXPECT_EQ(write_textfile("OUT.TXT", nullptr), 1); // the existing file, emptied
    EXPECT_EQ(read_text("out.txt"), "");
    // One file, under the name it had.
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator("."))
        names.push_back(entry.path().filename().string());
    EXPECT_EQ(names, std::vector<std::string>{"out.txt"});
    EXPECT_EQ(write_textfile("no dir\\out.txt", "x"), 0);
    if (fs::exists("/dev/full")) {
        // /dev/full can be opened but refuses the data, so the 0 shows that a failed write is
        // reported and not just a failed open.
        EXPECT_EQ(write_textfile("C:\\dev\\full", "a write that cannot land"), 0);
    }
}

TEST_F(FileUtilTest, SizesAndExistence) {
    write_bytes("Seven.Bin", "1234567");
    EXPECT_EQ(get_filesize("seven.bin"), 7);
    EXPECT_EQ(get_filesize("missing.bin"), -1);
    // The cast picks the overload: a bare nullptr would fit both the name and the stream version.
    EXPECT_EQ(get_filesize(static_cast<const char*>(nullptr)), -1);
    std::FILE* file = std::fopen("Seven.Bin", "rb");
    std::fseek(file, 3, SEEK_SET);
    EXPECT_EQ(get_filesize(file), 7);
    // Measuring an open stream must leave its position alone, or a caller halfway through a file
    // would read on from the wrong place.
    EXPECT_EQ(std::ftell(file), 3);
    std::fclose(file);
    EXPECT_EQ(get_filesize(static_cast<std::FILE*>(nullptr)), -1);

    fs::create_directory("folder");
    EXPECT_EQ(fileexists("SEVEN.BIN"), 1);
    EXPECT_EQ(fileexists("missing.bin"), 0);
    // A folder exists under this name, but only files count.
    EXPECT_EQ(fileexists("folder"), 0);

    struct Case {
        const char* text;
        short result;
    } cases[] = {{"*.std", 1}, {"spell?.std", 1}, {"spells.std", 0}, {"", 0}, {nullptr, 0}};
    for (const Case& c : cases)
        EXPECT_EQ(iswildcard(c.text), c.result) << (c.text ? c.text : "null");
}

TEST_F(FileUtilTest, DirectoryTests) {
    fs::create_directories("Games/A directory of twenty");
    const fs::path start = fs::current_path();
    // Trailing blanks and tabs are ignored. isdir() only looks, so the working directory stays the
    // same.
    EXPECT_EQ(isdir("games   "), 1);
    EXPECT_EQ(fs::current_path(), start);
    EXPECT_EQ(isdir("games\\a directory of twenty\t "), 1); // tested whole, never cut
    // The beginning of an existing name is not a match.
    EXPECT_EQ(isdir("games\\a directory"), 0);
    EXPECT_EQ(isdir("missing"), 0);
    EXPECT_EQ(isdir(""), 0);
    EXPECT_EQ(isdir(nullptr), 0);
    EXPECT_EQ(fs::current_path(), start);

    // Unlike isdir(), this one moves into the directory it finds. A failed call, as below, leaves
    // the working directory where it was.
    EXPECT_EQ(isdirectory("GAMES "), 1);
    EXPECT_EQ(fs::current_path(), root_ / "Games");
    EXPECT_EQ(isdirectory("nothing"), 0);
    EXPECT_EQ(fs::current_path(), root_ / "Games");
}

TEST_F(FileUtilTest, Searches) {
    fs::create_directories("a/b");
    fs::create_directories("c");
    fs::create_directories("d/e");
    write_bytes("a/b/target.std", "t");
    write_bytes("top.std", "t");
    write_bytes(".hidden.dat", "h");
    fs::create_directory(".hiddendir");

    EXPECT_EQ(search_file("*.STD"), 1);
    EXPECT_EQ(search_file("*.dat"), 0); // hidden
    EXPECT_EQ(search_file("a"), 0);     // a directory
    EXPECT_EQ(search_dir("A"), 1);
    EXPECT_EQ(search_dir("top.std"), 0);
    EXPECT_EQ(search_dir(".hiddendir"), 0);
    EXPECT_EQ(search_dir("?"), 1);

    short count = 0;
    EXPECT_EQ(search_dirfile("TARGET.*", count), 1);
    // A successful search leaves the working directory where the file was found.
    EXPECT_EQ(fs::current_path(), root_ / "a/b");
    // Only a and a/b were entered; the search stopped at the match, before c and d.
    EXPECT_EQ(count, 2);

    // The search above moved into a/b, so the next one needs the root again to cover the whole
    // tree.
    fs::current_path(root_);
    count = 5;
    EXPECT_EQ(search_dirfile("nothing.*", count), 0);
    EXPECT_EQ(fs::current_path(), root_);
    // The count is added to what the caller passed in and is not started from 0.
    EXPECT_EQ(count, 5 + 5); // a, a/b, c, d, d/e
}

TEST_F(FileUtilTest, DirectorySearchDoesNotFollowLinks) {
#if defined(_WIN32)
    GTEST_SKIP() << "making a symbolic link takes a privilege on Windows";
#else
    fs::create_directories("a");
    fs::create_directory_symlink("..", "a/up");
    // Followed, "loop" would lead into a again, and a/up from there back to the root, without end.
    // The count of 1 shows that only the real directory a was entered.
    fs::create_directory_symlink("a", "loop");
    short count = 0;
    EXPECT_EQ(search_dirfile("missing", count), 0);
    EXPECT_EQ(count, 1);
    EXPECT_EQ(fs::current_path(), root_);
#endif
}

TEST_F(FileUtilTest, CheckDisk) {
    EXPECT_EQ(check_disk(platform::DRIVE_C), 1);
    EXPECT_EQ(check_disk(0), 0);
    // Testing another drive must not change the current one.
    EXPECT_EQ(platform::getdisk(), platform::DRIVE_C);
}

TEST_F(FileUtilTest, RawDataFiles) {
    open_log();
    std::string font(3000, '\0');
    for (std::size_t i = 0; i < font.size(); ++i)
        font[i] = static_cast<char>(i);
    write_bytes("FONT.RAW", font);
    // A block of 4 bytes cannot hold the 3000 of the font, so load_font() has to put a larger one
    // in its place. The caller frees the result with delete_ptr().
    unsigned char* data = static_cast<unsigned char*>(create_ptr(4U));
    ASSERT_EQ(load_font("font.raw", &data), 1);
    EXPECT_EQ(std::memcmp(data, font.data(), font.size()), 0);
    EXPECT_EQ(data[font.size()], 0);
    delete_ptr(data);
    data = nullptr;
    EXPECT_EQ(load_font("missing.raw", &data), 0);
    EXPECT_EQ(data, nullptr);
    // Less than 64 KB; a longer file is not read and the block is kept.
    write_bytes("big.raw", std::string(font_limit, 'f'));
    ASSERT_EQ(load_font("big.raw", &data), 1);
    EXPECT_EQ(data[font_limit - 1], 'f');
    EXPECT_EQ(data[font_limit], 0);
    unsigned char* kept = data;
    write_bytes("big.raw", std::string(font_limit + 1, 'g'));
    errno = 0;
    EXPECT_EQ(load_font("big.raw", &data), 0);
    EXPECT_EQ(err_code, 2);
    EXPECT_EQ(errno, FILE_TOO_LARGE);
    // The size is checked before the old block is given up, so a refused file leaves the caller
    // with usable data.
    EXPECT_EQ(data, kept);
    EXPECT_TRUE(logged_line("Font file big.raw is larger than 65535 bytes, not read"));
    delete_ptr(data);
    data = nullptr;

    unsigned char palette[768];
    for (int i = 0; i < 768; ++i)
        palette[i] = static_cast<unsigned char>(i % 64);
    ASSERT_EQ(save_pal("game.pal", palette), 1);
    // The file is the 768 bytes of the palette and nothing else, with no header.
    EXPECT_EQ(read_text("game.pal"), std::string(reinterpret_cast<char*>(palette), 768));
    unsigned char* loaded = nullptr;
    ASSERT_EQ(load_pal("GAME.PAL", &loaded), 1);
    EXPECT_EQ(std::memcmp(loaded, palette, 768), 0);
    // Two zero bytes follow the palette, so the loaded block is at least 770 bytes long.
    EXPECT_EQ(loaded[768], 0);
    EXPECT_EQ(loaded[769], 0);
    write_bytes("short.pal", "abc");
    // A short file still counts as loaded: its 3 bytes are followed by zeros, and the log carries
    // a warning.
    ASSERT_EQ(load_pal("short.pal", &loaded), 1); // replaces the old block
    EXPECT_EQ(loaded[0], 'a');
    EXPECT_EQ(loaded[3], 0);
    EXPECT_TRUE(logged_line("Warning: File read came up short"));
    delete_ptr(loaded);
    if (fs::exists("/dev/full")) {
        // Reset first, so that the 3 below comes from this call and not from an earlier one.
        err_code = 0;
        EXPECT_EQ(save_pal("C:\\dev\\full", palette), 0); // a short write is a failure
        EXPECT_EQ(err_code, 3);
        EXPECT_TRUE(logged_line("Warning: File write came up short"));
    }
}

TEST_F(FileUtilTest, ShadeTables) {
    open_log();
    unsigned char table[3 * 256];
    for (int i = 0; i < 3 * 256; ++i)
        table[i] = static_cast<unsigned char>(i / 3);
    ASSERT_EQ(save_shadetable("three.shd", table, 3), 1);
    const std::string file = read_text("three.shd");
    // One byte for the number of levels, then 256 bytes for each level: 1 + 3 * 256 = 769.
    ASSERT_EQ(file.size(), 1U + 3 * 256);
    EXPECT_EQ(file[0], 3);

    unsigned char same[3 * 256] = {};
    ASSERT_EQ(load_shadetable("THREE.SHD", same, 3), 1);
    EXPECT_EQ(std::memcmp(same, table, sizeof table), 0);
    EXPECT_FALSE(logged_line("Error: SHD file contains a different number of shade levels!"));

    // A file with more levels fills only the caller's table.
    unsigned char two[2 * 256 + 16];
    std::memset(two, 0xEE, sizeof two);
    // A different number of levels is logged but is not a failure: the result is still 1 and the
    // first 512 bytes are filled.
    ASSERT_EQ(load_shadetable("three.shd", two, 2), 1);
    EXPECT_EQ(std::memcmp(two, table, 2 * 256), 0);
    EXPECT_EQ(two[2 * 256], 0xEE);
    EXPECT_TRUE(logged_line("Error: SHD file contains a different number of shade levels!"));

    // A file with fewer levels is read as far as it goes.
    unsigned char four[4 * 256];
    std::memset(four, 0xEE, sizeof four);
    ASSERT_EQ(load_shadetable("three.shd", four, 4), 1);
    EXPECT_EQ(std::memcmp(four, table, 3 * 256), 0);
    // The fourth level is not in the file and keeps what the caller had there; it is not cleared.
    EXPECT_EQ(four[3 * 256], 0xEE);

    // The level count matches here, but only 100 of the 512 bytes follow. That is a warning and
    // not a failure, as with a short palette.
    write_bytes("cut.shd", std::string("\x02") + std::string(100, 'x'));
    ASSERT_EQ(load_shadetable("cut.shd", two, 2), 1);
    EXPECT_TRUE(logged_line("Warning: File read came up short"));
    EXPECT_EQ(load_shadetable("missing.shd", two, 2), 0);
    if (fs::exists("/dev/full")) {
        err_code = 0;
        EXPECT_EQ(save_shadetable("C:\\dev\\full", table, 3), 0); // a short write is a failure
        EXPECT_EQ(err_code, 3);
        EXPECT_TRUE(logged_line("Warning: File write came up short!"));
    }
}

} // namespace
