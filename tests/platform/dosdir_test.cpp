/*
 * Runs the platform layer's DOS-style file calls on real files and checks how names are mapped
 * between DOS and host form, how searches list them and which errors come back. Most tests use a
 * fixture that makes an empty scratch directory the working directory, so relative names land
 * there; a test makes its files, asks for them by DOS names and compares host names, listings or
 * contents. The working directory belongs to the whole process, so these tests cannot share it
 * with other threads. Where errno is compared, it is set to 0 before the calls, so an old value
 * cannot pass for the expected one. Tests of a single drive C, FIFOs or symbolic links skip
 * themselves on Windows, which has a block of its own at the end.
 */
#include "platform/dosdir.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>
#if defined(_WIN32)
#include <windows.h>
#else
#include <sys/socket.h>
#include <sys/un.h>
#endif

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/hostfs.h"

namespace fs = std::filesystem;

namespace {

// A fresh directory that is the working directory for one test.
class DosDirTest : public ::testing::Test {
protected:
    void SetUp() override {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        // The test's name and the process id keep test processes that run side by side out of each
        // other's directories.
        root_ = fs::path(MORVANE_BINARY_DIR) / "test-scratch" /
                (std::string("dosdir-") + info->name() + "-" + std::to_string(::getpid()));
        // Clears what an earlier run with the same process id may have left, since the listings
        // are compared in full.
        fs::remove_all(root_);
        fs::create_directories(root_);
        saved_ = fs::current_path();
        fs::current_path(root_);
    }
    void TearDown() override {
        // The process has to leave the directory first: Windows does not remove a directory that
        // is some process's working directory.
        fs::current_path(saved_);
        fs::remove_all(root_);
    }
    static void touch(const fs::path& path, const std::string& bytes = "x") {
        // A bare file name has an empty parent path, which create_directories() does not accept,
        // so "." stands in for it.
        fs::create_directories(path.parent_path().empty() ? "." : path.parent_path());
        // Binary mode keeps the bytes as given on Windows too, which the size and line break tests
        // need. The temporary stream closes at the end of the statement, so the file is complete
        // when touch() returns.
        std::ofstream(path, std::ios::binary) << bytes;
    }
    // The DOS form of the scratch root, and of a DOS path below it.
    std::string dos(const std::string& relative = "") const {
        std::string result;
        // An EXPECT, because an ASSERT cannot be used in a function that returns a value. The root
        // keeps its own case here; tests vary the case of the part they pass in.
        EXPECT_TRUE(platform::dos_path(platform::path_name(root_), result));
        return relative.empty() ? result : result + "\\" + relative;
    }
    // Runs a whole search, findfirst() and then findnext() until one is not 0. The names stay in
    // the order they were found, and the tests compare that order as well.
    static std::vector<std::string> names(const char* pattern, int attrib) {
        std::vector<std::string> found;
        platform::ffblk block;
        for (int r = platform::findfirst(pattern, &block, attrib); r == 0;
             r = platform::findnext(&block))
            found.emplace_back(block.ff_name);
        return found;
    }

    fs::path root_;
    fs::path saved_;
};

// A drive letter the machine does not have.
std::string missing_drive() {
#if defined(_WIN32)
    // Tries the letters from Z down and takes the first without a root directory. If every letter
    // is in use the result is empty, which a caller has to check before it uses the first letter.
    for (char letter = 'Z'; letter >= 'A'; --letter) {
        const char root[] = {letter, ':', '\\', '\0'};
        if (GetDriveTypeA(root) == DRIVE_NO_ROOT_DIR)
            return std::string(1, letter) + ":";
    }
    return "";
#else
    // Only drive C exists here, so any other letter would do.
    return "D:";
#endif
}

TEST_F(DosDirTest, HostPathFindsExistingNamesWhateverTheirCase) {
#if defined(_WIN32)
    GTEST_SKIP() << "Windows finds names whatever their case itself: host paths keep the names "
                    "as given (WindowsHostPathsAreTheRealOnes)";
#endif
    touch("ARENA2/SPELLS.STD");
    touch("Data/Sub/file.Txt");
    const std::string absolute = (root_ / "Data/Sub/file.Txt").string();
    std::string upper_dos = dos("DATA\\SUB\\FILE.TXT");
    // Each part of a path is looked up in the directory found so far. In "data\NEW\FILE.TXT" the
    // first part becomes "Data", "NEW" is not there, and from then on the text stays as typed.
    // "c:data" without a backslash is relative to the working directory, a final separator is
    // kept, and ".." passes through unchanged.
    struct Case {
        std::string dos;
        std::string host;
    } cases[] = {
        {"arena2\\spells.std", "ARENA2/SPELLS.STD"},
        {"Arena2/Spells.Std", "ARENA2/SPELLS.STD"},
        {"data\\sub\\FILE.TXT", "Data/Sub/file.Txt"},
        {upper_dos, absolute},
        {"c:data\\SUB\\", "Data/Sub/"},
        {"newdir\\New.Txt", "newdir/New.Txt"},        // missing names stay as given
        {"data\\NEW\\FILE.TXT", "Data/NEW/FILE.TXT"}, // and everything after them
        {"data\\..\\arena2", "Data/../ARENA2"},
        {"", "."},
        {"C:\\", "/"},
        {"\\", "/"},
    };
    for (const Case& c : cases) {
        std::string host;
        ASSERT_TRUE(platform::host_path(c.dos.c_str(), host)) << c.dos;
        EXPECT_EQ(host, c.host) << c.dos;
    }
}

TEST_F(DosDirTest, HostPathRefusesOtherDrivesAndOverlongPaths) {
    std::string host = "unchanged";
    errno = 0;
    const std::string drive = missing_drive();
    ASSERT_FALSE(drive.empty());
    EXPECT_FALSE(platform::host_path((drive + "\\GAMES").c_str(), host));
    EXPECT_EQ(errno, ENOENT);
    // The bare drive, with no path behind it, is refused as well.
    EXPECT_FALSE(platform::host_path(drive.c_str(), host));

    // Names of 200 characters and a separator each, up to the limit.
    std::string longest;
    // PATH_CAPACITY counts the terminating null, so the longest path has one character less. The
    // loop stops with 1 to 201 characters to go, so the last name fits the 255 that a single name
    // may have and the length of the whole path is all that is tested.
    while (longest.size() + 201 < platform::PATH_CAPACITY - 1)
        longest += std::string(200, 'a') + "\\";
    longest += std::string(platform::PATH_CAPACITY - 1 - longest.size(), 'b');
    // None of these names exist, so they stay as given and the host path has the same length as
    // the DOS path.
    EXPECT_TRUE(platform::host_path(longest.c_str(), host));
    EXPECT_EQ(host.size(), platform::PATH_CAPACITY - 1);
    const std::string too_long = longest + "b";
    // A refused path must leave the caller's string as it was, so the string is given a known
    // value first.
    host = "unchanged";
    errno = 0;
    EXPECT_FALSE(platform::host_path(too_long.c_str(), host));
    EXPECT_EQ(errno, ENAMETOOLONG);
    EXPECT_EQ(host, "unchanged");
    EXPECT_FALSE(platform::host_path(nullptr, host));
}

TEST_F(DosDirTest, DosPathOfHostPaths) {
#if defined(_WIN32)
    GTEST_SKIP() << "Windows paths are DOS paths already (WindowsHostPathsAreTheRealOnes)";
#endif
    std::string result;
    ASSERT_TRUE(platform::dos_path("/", result));
    EXPECT_EQ(result, "C:\\");
    ASSERT_TRUE(platform::dos_path("/games/Data", result));
    EXPECT_EQ(result, "C:\\games\\Data");
    // Only an absolute host path has a place on drive C; a relative one is refused, not completed
    // from the working directory.
    EXPECT_FALSE(platform::dos_path("relative", result));
}

TEST_F(DosDirTest, FopenMapsTheNameAndRefusesDirectories) {
    touch("Arena2/spells.std", "abc");
    std::FILE* file = platform::fopen("ARENA2\\SPELLS.STD", "rb");
    ASSERT_NE(file, nullptr);
    // Four zeroed bytes for a read of three, so the text is terminated for the comparison.
    char bytes[4] = {};
    EXPECT_EQ(std::fread(bytes, 1, 3, file), 3U);
    EXPECT_STREQ(bytes, "abc");
    std::fclose(file);
    errno = 0;
    // The C library on Linux opens a directory for reading without complaint and fails only at the
    // first read, so the refusal has to come from platform::fopen().
    EXPECT_EQ(platform::fopen("arena2", "rb"), nullptr);
    EXPECT_EQ(errno, EISDIR);
    EXPECT_EQ(platform::fopen("missing.std", "rb"), nullptr);
}

TEST_F(DosDirTest, ReadsRefuseWhatIsNotARegularFileAtOnce) {
#if defined(_WIN32)
    GTEST_SKIP() << "Windows has no FIFOs, sockets or /dev in its file system "
                    "(WindowsReadsRefuseDevicesFoldersAndFilesInUse)";
#else
    // Each open would wait for ever on the FIFO if it were not refused.
    ASSERT_EQ(::mkfifo("pipe.std", 0600), 0);
    // bind() alone makes the socket's file; nothing has to listen on it.
    const int sock = ::socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_GE(sock, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // sun_path holds only about a hundred bytes, which a full path to the scratch directory could
    // exceed, so the name is relative.
    std::strcpy(address.sun_path, "sock.std");
    ASSERT_EQ(::bind(sock, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    fs::create_directory("dir.std");
    struct Case {
        const char* dos;
        const char* host;
        int error;
    } cases[] = {
        {"PIPE.STD", "pipe.std", platform::E_NOT_REGULAR},
        {"sock.std", "sock.std", platform::E_NOT_REGULAR},
        {"C:\\dev\\zero", "/dev/zero", platform::E_NOT_REGULAR},
        {"c:\\DEV\\NULL", "/dev/null", platform::E_NOT_REGULAR},
        {"DIR.STD", "dir.std", EISDIR},
    };
    for (const Case& c : cases) {
        // Each file is tried through both entries: fopen() with a DOS name in another case or
        // form, and fopen_host() with the host name as it is. Both must give the same error in
        // every reading mode, "r+b" included.
        for (const char* mode : {"r", "rt", "rb", "r+b"}) {
            errno = 0;
            EXPECT_EQ(platform::fopen(c.dos, mode), nullptr) << c.dos << " " << mode;
            EXPECT_EQ(errno, c.error) << c.dos << " " << mode;
            errno = 0;
            EXPECT_EQ(platform::fopen_host(c.host, mode), nullptr) << c.host << " " << mode;
            EXPECT_EQ(errno, c.error) << c.host << " " << mode;
        }
    }
    ::close(sock);

    // A regular file reads as before, through a descriptor that blocks again.
    touch("plain.std", "abc");
    for (const char* mode : {"rb", "r+"}) {
        std::FILE* file = platform::fopen_host("plain.std", mode);
        ASSERT_NE(file, nullptr) << mode;
        // A descriptor opened without blocking, so that a FIFO cannot hold up the open, would keep
        // that flag for later reads unless it is cleared.
        EXPECT_EQ(::fcntl(::fileno(file), F_GETFL) & O_NONBLOCK, 0) << mode;
        char bytes[4] = {};
        EXPECT_EQ(std::fread(bytes, 1, 3, file), 3U) << mode;
        EXPECT_STREQ(bytes, "abc");
        std::fclose(file);
    }
    // A missing file keeps its usual error and is not reported as one that is not regular.
    errno = 0;
    EXPECT_EQ(platform::fopen_host("missing.std", "rb"), nullptr);
    EXPECT_EQ(errno, ENOENT);
    // Writes still create files; only a directory is refused.
    std::FILE* written = platform::fopen_host("new.std", "wb");
    ASSERT_NE(written, nullptr);
    std::fclose(written);
    EXPECT_TRUE(fs::is_regular_file("new.std"));
    errno = 0;
    EXPECT_EQ(platform::fopen_host("dir.std", "ab"), nullptr);
    EXPECT_EQ(errno, EISDIR);
#endif
}

TEST_F(DosDirTest, TextModeReadsDropTheCarriageReturnOfEachLineBreak) {
    // Holds two CR LF pairs, a CR inside a line and a CR as the very last byte. Only the CR of a
    // pair may go, so a reader has to look at the byte after each CR, and at the end of the file
    // there is none.
    const std::string bytes = "one\r\ntwo\rthree\r\n\r";
    touch("lines.txt", bytes);
    const auto read_all = [](std::FILE* file) {
        std::string text;
        // The variable is an int so that EOF stays distinct from every byte value.
        for (int ch; (ch = std::fgetc(file)) != EOF;)
            text += static_cast<char>(ch);
        return text;
    };
    for (const char* mode : {"r", "rt"}) {
        std::FILE* file = platform::fopen("LINES.TXT", mode);
        ASSERT_NE(file, nullptr) << mode;
        EXPECT_EQ(read_all(file), "one\ntwo\rthree\n\r") << mode;
        // Positions are those of the file's bytes.
        ASSERT_EQ(std::fseek(file, 0, SEEK_END), 0);
        // The size is the 17 bytes on disk, though only 15 characters were read.
        EXPECT_EQ(std::ftell(file), static_cast<long>(bytes.size()));
        // Byte 5 comes just after "one" and its CR LF, so reading resumes at "two". If positions
        // counted the characters after the change, 5 would fall on the 'w'.
        ASSERT_EQ(std::fseek(file, 5, SEEK_SET), 0);
        EXPECT_EQ(read_all(file), "two\rthree\n\r");
        std::fclose(file);
    }
    std::FILE* binary = platform::fopen("lines.txt", "rb");
    ASSERT_NE(binary, nullptr);
    EXPECT_EQ(read_all(binary), bytes);
    std::fclose(binary);
}

// The whole name has to match, so "*.std" does not take "spells.stdx". A final ".*" also accepts a
// name with no dot, as "file.*" does with "file", but "file" does not take "file.txt". A star may
// run over dots: in "archive.tar.gz" it has to go past the first one before ".gz" fits.
TEST(DosWildcard, MatchesLikeDos) {
    struct Case {
        const char* name;
        const char* pattern;
        bool match;
    } cases[] = {
        {"SPELLS.STD", "*.*", true},
        {"README", "*.*", true},
        {".git", "*.*", true},
        {"spells.std", "*.STD", true},
        {"spells.stdx", "*.std", false},
        {"a.b", "?.b", true},
        {"ab.b", "?.b", false},
        {"abc", "a*c", true},
        {"abc", "a*d", false},
        {"file", "file.*", true},
        {"file.txt", "file", false},
        {"FILE", "file", true},
        {"x", "*", true},
        {"archive.tar.gz", "*.gz", true},
        {"aab", "a*ab", true},
        {"", "*", true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(platform::wildcard_match(c.name, c.pattern), c.match)
            << c.name << " ~ " << c.pattern;
    EXPECT_FALSE(platform::wildcard_match(nullptr, "*"));
}

TEST_F(DosDirTest, SearchFiltersByAttribute) {
    touch("b.std", "12345");
    touch("A.STD");
    touch("notes.txt");
    touch(".hidden.std");
    fs::create_directory("SUB.STD");
    fs::create_directory(".cache");

    // The attributes widen a search and do not narrow it: ordinary files are listed with each of
    // the first three values. SUB.STD matches the pattern but needs FA_DIREC, and .cache stays out
    // of the directory search because a name that starts with a dot is hidden. Capitals sort
    // before small letters.
    EXPECT_EQ(names("*.std", platform::FA_NORMAL), (std::vector<std::string>{"A.STD", "b.std"}));
    EXPECT_EQ(names("*.STD", platform::FA_HIDDEN),
              (std::vector<std::string>{".hidden.std", "A.STD", "b.std"}));
    EXPECT_EQ(names("*.*", platform::FA_DIREC),
              (std::vector<std::string>{".", "..", "A.STD", "SUB.STD", "b.std", "notes.txt"}));
    // A search that includes FA_LABEL lists nothing, even when directories are asked for too.
    EXPECT_TRUE(names("*.*", platform::FA_LABEL).empty());
    EXPECT_TRUE(names("*.*", platform::FA_LABEL | platform::FA_DIREC).empty());

    platform::ffblk block;
    ASSERT_EQ(platform::findfirst("B.STD", &block, 0), 0);
    EXPECT_STREQ(block.ff_name, "b.std");
    EXPECT_EQ(block.ff_attrib, platform::FA_NORMAL);
    EXPECT_EQ(block.ff_fsize, 5U);
    errno = 0;
    // The block carries the search from call to call. Its one match has been given out, so the
    // search ends with -1 and ENOENT, just as a first search without a match does.
    EXPECT_EQ(platform::findnext(&block), -1);
    EXPECT_EQ(errno, ENOENT);

    // The values are sums of DOS attribute bits: 16 for a directory and 2 for hidden, so .cache
    // has 16 + 2 = 18.
    struct Attr {
        const char* name;
        int attrib;
    } attrs[] = {{".", 16}, {"..", 16}, {"SUB.STD", 16}, {".cache", 18}, {".hidden.std", 2}};
    for (const Attr& a : attrs) {
        // Asks for every attribute but the label, because the label bit would empty the search. A
        // pattern without wildcards finds the one entry of that name.
        ASSERT_EQ(platform::findfirst(a.name, &block, 0x3F & ~platform::FA_LABEL), 0) << a.name;
        EXPECT_EQ(block.ff_attrib, a.attrib) << a.name;
    }
    errno = 0;
    EXPECT_EQ(platform::findfirst("*.doc", &block, 0), -1);
    EXPECT_EQ(errno, ENOENT);
    // A directory that does not exist is a failed search as well, not an empty success.
    EXPECT_EQ(platform::findfirst("nodir\\*.*", &block, 0), -1);
}

TEST_F(DosDirTest, SearchInAnotherDirectoryAndTheRoot) {
    touch("Games/Data/SPELLS.STD");
    // The pattern has the full path in another case than the disk's, yet ff_name gives the bare
    // file name in its real case.
    const std::string pattern = dos("games\\data\\") + "*.std";
    EXPECT_EQ(names(pattern.c_str(), 0), std::vector<std::string>{"SPELLS.STD"});
    EXPECT_EQ(names("games\\data\\*.*", 0), std::vector<std::string>{"SPELLS.STD"});
    // The root has no "." or "..".
    const std::vector<std::string> root = names("C:\\*.*", platform::FA_DIREC);
    EXPECT_EQ(std::count(root.begin(), root.end(), "."), 0);
    EXPECT_EQ(std::count(root.begin(), root.end(), ".."), 0);
}

TEST_F(DosDirTest, ReadOnlyFilesCarryAttributeOne) {
    // The superuser can write the file whatever its permissions, so it could not be expected to
    // show up as read-only.
    if (::geteuid() == 0)
        GTEST_SKIP() << "root may write every file";
    touch("locked.std");
    fs::permissions("locked.std", fs::perms::owner_read);
    platform::ffblk block;
    // A plain search with attribute 0 still finds a read-only file; the bit is reported, not
    // filtered on.
    ASSERT_EQ(platform::findfirst("locked.std", &block, 0), 0);
    EXPECT_EQ(block.ff_attrib, platform::FA_RDONLY);
    fs::permissions("locked.std", fs::perms::owner_all); // so that it can be removed
}

TEST_F(DosDirTest, LinksAreMarkedAndBrokenLinksAreNotFiles) {
#if defined(_WIN32)
    GTEST_SKIP() << "making a symbolic link takes a privilege on Windows";
#endif
    fs::create_directory("real");
    fs::create_directory_symlink("real", "alias");
    fs::create_symlink("nowhere", "broken");
    platform::ffblk block;
    // The link takes the attribute of the directory it points to, and ff_link is what tells it
    // from a real one.
    ASSERT_EQ(platform::findfirst("alias", &block, platform::FA_DIREC), 0);
    EXPECT_EQ(block.ff_attrib, platform::FA_DIREC);
    EXPECT_TRUE(block.ff_link);
    ASSERT_EQ(platform::findfirst("real", &block, platform::FA_DIREC), 0);
    EXPECT_FALSE(block.ff_link);
    // With no target there is no file to open, so an ordinary search passes over the broken link.
    // It shows up only when FA_SYSTEM is asked for, and carries that attribute.
    EXPECT_EQ(platform::findfirst("broken", &block, 0), -1);
    ASSERT_EQ(platform::findfirst("broken", &block, platform::FA_SYSTEM), 0);
    EXPECT_EQ(block.ff_attrib, platform::FA_SYSTEM);
}

TEST_F(DosDirTest, WorkingDirectoryInDosForm) {
    fs::create_directories("Games/Data");
    ASSERT_EQ(platform::chdir("GAMES\\DATA"), 0);
    // The names were given in capitals, but the working directory has the case found on disk, and
    // getcwd() below reports that case too.
    EXPECT_EQ(fs::current_path(), root_ / "Games/Data");

    char cwd[platform::PATH_CAPACITY];
    ASSERT_NE(platform::getcwd(cwd, sizeof cwd), nullptr);
    EXPECT_EQ(std::string(cwd), dos("Games\\Data"));
    char dir[platform::PATH_CAPACITY];
    // The drive of the working directory (on Windows the scratch folder's own).
    const int disk = platform::getdisk();
    const std::string root = std::string(1, static_cast<char>('A' + disk)) + ":\\";
    // getcurdir() counts drives from 1 and takes 0 for the current one, while getdisk() counts
    // from 0 for A. For drive C that is 3 against 2, hence the disk + 1 below. The result has
    // neither the drive nor the leading backslash, so the root is put before it to compare.
    ASSERT_EQ(platform::getcurdir(0, dir), 0);
    EXPECT_EQ(root + dir, std::string(cwd));
    ASSERT_EQ(platform::getcurdir(disk + 1, dir), 0);
    EXPECT_EQ(root + dir, std::string(cwd));
    // The letter is turned into the same count from 1, so a missing D: asks for drive 4 and fails.
    EXPECT_EQ(platform::getcurdir(missing_drive()[0] - 'A' + 1, dir), -1);

    // Four bytes would hold just "C:\" and its null, so the scratch path cannot fit and the call
    // fails with ERANGE.
    char small[4];
    errno = 0;
    EXPECT_EQ(platform::getcwd(small, sizeof small), nullptr);
    EXPECT_EQ(errno, ERANGE);

    ASSERT_EQ(platform::chdir("C:\\"), 0);
    ASSERT_NE(platform::getcwd(cwd, sizeof cwd), nullptr);
    EXPECT_STREQ(cwd, "C:\\");
    ASSERT_EQ(platform::getcurdir(0, dir), 0);
    // In the root nothing is left after the drive and backslash, so the result is an empty string
    // and still a success.
    EXPECT_STREQ(dir, "");

    EXPECT_EQ(platform::chdir(""), -1);
    EXPECT_EQ(platform::chdir("C:\\no such dir"), -1);
}

TEST(DosDrives, OnlyDriveCExists) {
#if defined(_WIN32)
    GTEST_SKIP() << "the drives are the system's own on Windows "
                    "(DrivesAreTheSystemsAndKeepTheirFolders)";
#endif
    EXPECT_EQ(platform::getdisk(), platform::DRIVE_C);
    // Drive 0 is A, which does not exist. The call returns the number of drives either way, so
    // only getdisk() shows whether the drive changed.
    EXPECT_EQ(platform::setdisk(0), platform::NUM_DRIVES);
    EXPECT_EQ(platform::getdisk(), platform::DRIVE_C);
    EXPECT_EQ(platform::setdisk(platform::DRIVE_C), platform::NUM_DRIVES);
    EXPECT_EQ(platform::getdisk(), platform::DRIVE_C);
}

// DOS names are code page 437 and host names UTF-8 (UTF-16 at the system on
// Windows): a name typed with accents is made under its real name, found
// again whatever its case, and listed in code page 437.
TEST_F(DosDirTest, NamesAreCodePage437InsideAndUtf8OnDisk) {
    const std::string folder = "Mods Fr\xC3\xB6st\xC3\xA9"; // on disk, UTF-8
    const std::string folder_dos = "Mods Fr\x94st\x82";     // the same in code page 437
    fs::create_directory(platform::fs_path(folder));
    // The directory was made under its UTF-8 name, and the file is made through its DOS name. The
    // size check that follows uses the UTF-8 name, so it proves which bytes the name has on disk.
    std::FILE* file = platform::fopen((folder_dos + "\\Fr\x94st\x82 mod.std").c_str(), "wb");
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(std::fwrite("abc", 1, 3, file), 3U);
    std::fclose(file);
    EXPECT_EQ(fs::file_size(platform::fs_path(folder + "/Fr\xC3\xB6st\xC3\xA9 mod.std")), 3U);
    EXPECT_EQ(names("*.*", platform::FA_DIREC), (std::vector<std::string>{".", "..", folder_dos}));
    platform::ffblk block;
    // \x99 and \x90 are the capitals of \x94 and \x82 in code page 437, so ignoring case has to
    // work beyond the ASCII letters.
    ASSERT_EQ(platform::findfirst("MODS FR\x99ST\x90", &block, platform::FA_DIREC), 0);
    EXPECT_STREQ(block.ff_name, folder_dos.c_str());
    // ff_name holds the DOS form of a name and ff_host the host's own.
    EXPECT_EQ(block.ff_host, folder);
    // The accented letter is one byte in the DOS form, so the pattern can end in it.
    EXPECT_EQ(names("m*\x82", platform::FA_DIREC), std::vector<std::string>{folder_dos});

    ASSERT_EQ(platform::chdir("MODS FR\x99ST\x90"), 0);
    EXPECT_EQ(platform::path_name(fs::current_path().filename()), folder);
    char cwd[platform::PATH_CAPACITY];
    ASSERT_NE(platform::getcwd(cwd, sizeof cwd), nullptr);
    EXPECT_EQ(std::string(cwd), dos(folder_dos));
    EXPECT_EQ(names("*.std", 0), std::vector<std::string>{"Fr\x94st\x82 mod.std"});
    // Only the last part of the path comes back, in the spelling it has on disk.
    EXPECT_EQ(platform::host_base_name((std::string(cwd) + "\\FR\x99ST\x90 MOD.STD").c_str()),
              "Fr\xC3\xB6st\xC3\xA9 mod.std");
}

// Names code page 437 cannot hold are listed with '?' in their place and
// still name their own file; where two share a form, the one preferred.
TEST_F(DosDirTest, NamesBeyondCodePage437AreFoundByTheirForm) {
    const struct {
        const char* host;
        const char* dos;
    } cases[] = {
        {"\xCE\xA9\xCF\x83\xE2\x95\x90.std", "\xEA\xE5\xCD.std"}, // Greek and box, held
        {"\xD0\x9C\xD0\xBE\xD0\xB4.std", "???.std"},              // Cyrillic
        {"\xF0\x9F\x90\x89 fire.std", "? fire.std"},              // an emoji
    };
    for (const auto& c : cases) {
        // Each file holds its own host name. The three differ in length, 11, 10 and 13 bytes, so
        // the count read back tells which file was opened.
        touch(platform::fs_path(c.host), c.host);
        bool exact = false;
        EXPECT_EQ(platform::dos_name_of(c.host, &exact), c.dos);
        // The flag says whether the DOS form holds the name in full, which is so just when no '?'
        // had to stand in.
        EXPECT_EQ(exact, std::string(c.dos).find('?') == std::string::npos) << c.dos;
        std::string host;
        ASSERT_TRUE(platform::host_path(c.dos, host)) << c.dos;
        EXPECT_EQ(host, c.host);
        EXPECT_EQ(platform::host_base_name(c.dos), c.host);
        std::FILE* in = platform::fopen(c.dos, "rb");
        ASSERT_NE(in, nullptr) << c.dos;
        char bytes[32] = {};
        EXPECT_EQ(std::fread(bytes, 1, sizeof bytes, in), std::strlen(c.host));
        std::fclose(in);
    }
    // The order is that of the host names, whose first bytes are CE, D0 and F0. Sorted by DOS
    // form, the names with '?' would come first.
    EXPECT_EQ(names("*.std", 0),
              (std::vector<std::string>{"\xEA\xE5\xCD.std", "???.std", "? fire.std"}));
    // A backslash would part the name in a DOS path, and \xFF is not valid UTF-8, so each becomes
    // '?'.
    EXPECT_EQ(platform::dos_name_of("a\\b\xFF"), "a?b?");

    // Two names of one form: the first in byte order, until another is preferred.
    const std::string other = "\xD0\x94\xD0\xBE\xD0\xBC.std"; // sorts before the first
    touch(platform::fs_path(other), other);
    std::string host;
    ASSERT_TRUE(platform::host_path("???.STD", host));
    EXPECT_EQ(host, other);
    // The preference is set for the directory "." and then used through an absolute path, so it
    // belongs to the directory and not to the way its path was written.
    platform::prefer_host_name(".", cases[1].host);
    ASSERT_TRUE(platform::host_path(dos("???.std").c_str(), host));
    EXPECT_EQ(platform::path_name(platform::fs_path(host).filename()), cases[1].host);
    // The DOS form given out for a host path names it again.
    std::string given;
    // Handing out this DOS form also makes its host name the preferred one. It replaces the choice
    // made just above, so the same form now leads to the other file.
    ASSERT_TRUE(platform::dos_path(platform::path_name(root_ / platform::fs_path(other)), given));
    EXPECT_EQ(given, dos("???.std"));
    ASSERT_TRUE(platform::host_path(given.c_str(), host));
    EXPECT_EQ(platform::path_name(platform::fs_path(host).filename()), other);
}

// A name is refused when the system would refuse it, never cut: 255 units.
TEST_F(DosDirTest, ANameLongerThanTheSystemTakesIsRefused) {
    std::string host;
    // The file need not exist: a name of 255 is accepted as given.
    EXPECT_TRUE(platform::host_path(std::string(255, 'n').c_str(), host));
    // 128 characters that are two bytes each in UTF-8.
    const std::string accented(128, '\x82');
    errno = 0;
#if defined(_WIN32)
    EXPECT_TRUE(platform::host_path(accented.c_str(), host)); // 128 UTF-16 units
    EXPECT_FALSE(platform::host_path(std::string(256, '\x82').c_str(), host));
#else
    // 128 * 2 = 256 bytes is one more than a name may have, though the DOS form is only 128
    // characters long. The length therefore has to be checked after the change to UTF-8.
    EXPECT_FALSE(platform::host_path(accented.c_str(), host));
#endif
    EXPECT_EQ(errno, ENAMETOOLONG);
    errno = 0;
    // Every part of the path is checked, so a name that is too long in the middle is refused even
    // though the last one is short.
    EXPECT_FALSE(platform::host_path(("dir\\" + std::string(300, 'n') + "\\x.std").c_str(), host));
    EXPECT_EQ(errno, ENAMETOOLONG);
}

#if defined(_WIN32)
TEST_F(DosDirTest, WindowsHostPathsAreTheRealOnes) {
    struct Case {
        std::string dos;
        std::string host;
    } cases[] = {
        {"C:\\GAMES\\", "C:\\GAMES\\"},
        {"c:/games/Data", "c:\\games\\Data"},
        {"arena2\\spells.std", "arena2\\spells.std"}, // relative stays relative
        {"arena2//spells.std", "arena2\\spells.std"},
        {"C:NAME.STD", "C:NAME.STD"}, // relative to C:'s own folder
        {"", "."},
    };
    // Slashes become backslashes and a doubled one becomes single, but case is left alone, even
    // that of the drive letter.
    for (const Case& c : cases) {
        std::string host;
        ASSERT_TRUE(platform::host_path(c.dos.c_str(), host)) << c.dos;
        EXPECT_EQ(host, c.host) << c.dos;
    }
    std::string dos;
    // Unlike host_path(), dos_path() makes the drive letter a capital; the rest keeps its case.
    ASSERT_TRUE(platform::dos_path("c:\\games/Data", dos));
    EXPECT_EQ(dos, "C:\\games\\Data");
    // The prefix for long paths is taken off, since the path behind it has a drive letter. A
    // network share has none and is refused.
    ASSERT_TRUE(platform::dos_path("\\\\?\\C:\\x", dos));
    EXPECT_EQ(dos, "C:\\x");
    EXPECT_FALSE(platform::dos_path("relative", dos));
    EXPECT_FALSE(platform::dos_path("\\\\server\\share\\x", dos));
}

TEST_F(DosDirTest, WindowsReadsRefuseDevicesFoldersAndFilesInUse) {
    fs::create_directory("dir.std");
    touch("held.std", "abc");
    // Another program holds the file and shares nothing.
    const HANDLE held = CreateFileW(L"held.std", GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                                    OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    // The handle shares nothing, so every other open of the file fails while it is held, even one
    // from this same process.
    ASSERT_NE(held, INVALID_HANDLE_VALUE);
    struct Case {
        const char* dos;
        int error;
    } cases[] = {
        {"NUL", platform::E_NOT_REGULAR},
        {"DIR.STD", EISDIR},
        {"held.std", platform::E_IN_USE},
    };
    for (const Case& c : cases)
        for (const char* mode : {"r", "rb", "r+b"}) {
            errno = 0;
            EXPECT_EQ(platform::fopen(c.dos, mode), nullptr) << c.dos << " " << mode;
            EXPECT_EQ(errno, c.error) << c.dos << " " << mode;
        }
    // Closed before the fixture removes the directory, which it could not do with the file still
    // held.
    CloseHandle(held);
    EXPECT_STRNE(platform::platform_error_text(platform::E_IN_USE), "");
    // Writes keep LF as it is; text reads drop the CR of CR LF.
    std::FILE* out = platform::fopen("lines.txt", "w");
    ASSERT_NE(out, nullptr);
    std::fputs("one\ntwo\n", out);
    std::fclose(out);
    // Two lines of three letters and an LF make 8 bytes; with CR LF there would be 10.
    EXPECT_EQ(fs::file_size("lines.txt"), 8U);
}

TEST_F(DosDirTest, WindowsAttributesAreTheFilesOwn) {
    touch("shown.std");
    touch("secret.std");
    // The hidden mark comes from the file's own attribute here, as the name has no leading dot.
    ASSERT_TRUE(SetFileAttributesW(L"secret.std", FILE_ATTRIBUTE_HIDDEN));
    EXPECT_EQ(names("*.std", 0), std::vector<std::string>{"shown.std"});
    EXPECT_EQ(names("*.std", platform::FA_HIDDEN),
              (std::vector<std::string>{"secret.std", "shown.std"}));
    SetFileAttributesW(L"secret.std", FILE_ATTRIBUTE_NORMAL);
}

TEST_F(DosDirTest, DrivesAreTheSystemsAndKeepTheirFolders) {
    const int here = platform::getdisk();
    EXPECT_EQ(platform::setdisk(here), platform::NUM_DRIVES);
    EXPECT_EQ(platform::getdisk(), here);
    const std::string missing = missing_drive();
    platform::setdisk(missing[0] - 'A');
    // setdisk() does not report the refusal, so the current drive is asked for again.
    EXPECT_EQ(platform::getdisk(), here) << "a missing drive is never current";
    // Another drive and back: the working directory is where it was.
    char before[platform::PATH_CAPACITY];
    // Windows keeps a working directory for each drive, so going to another drive and back must
    // end in the same folder.
    ASSERT_NE(platform::getcwd(before, sizeof before), nullptr);
    for (int drive = 0; drive < platform::NUM_DRIVES; ++drive) {
        // Bit 0 of the mask is drive A, bit 1 is B and so on. Drives that the system does not list
        // are passed over, and so is the one already in use.
        if (drive == here || !(GetLogicalDrives() & (1UL << drive)))
            continue;
        platform::setdisk(drive);
        if (platform::getdisk() != drive)
            continue; // a drive without its medium
        platform::setdisk(here);
        char after[platform::PATH_CAPACITY];
        ASSERT_NE(platform::getcwd(after, sizeof after), nullptr);
        EXPECT_STREQ(after, before) << "after drive " << static_cast<char>('A' + drive);
    }
}
#endif

} // namespace
