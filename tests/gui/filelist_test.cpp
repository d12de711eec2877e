// The drive, directory and file lists on a tree made by the test.
#include <string>
#include <vector>

#include "filedlg_support.h"
#include "gui/guivga_filelist.h"
#include "parked_pointer_fixture.h"

namespace {

// Walks the list through its own cursor: get_head() starts it and next() moves it on until null.
// The names are copied, so the result outlives a later refill of the list.
std::vector<std::string> entries(LIST_TYPE& list) {
    std::vector<std::string> out;
    for (const char* e = list.get_head(); e != nullptr; e = list.next()) {
        out.emplace_back(e);
    }
    return out;
}

std::string upper(std::string text) {
    for (char& c : text) {
        // toupper() is undefined for negative values, which a plain char above 127 can have, so
        // the character goes through unsigned char first.
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    }
    return text;
}

} // namespace

class FileListTest : public ParkedPointerTest {
protected:
    // lock_for_root() may have replaced the global dir_findfirst. Putting it back after each test
    // keeps the refusal from reaching the next one; without a lock this changes nothing.
    void TearDown() override {
        FileTree::unlock();
        ParkedPointerTest::TearDown();
    }
    // Enter on entry index: the activation a double click also gives.
    static short activate(LIST_TYPE& list, short index) {
        // The selection is set directly, without arrow keys. The order then matters: the key is
        // posted, check() takes it in, and only then can process_keys() answer it.
        list.selected = index;
        EXPECT_TRUE(machine().post_key("Enter"));
        keyboard.check();
        return list.process_keys();
    }

    // Members are initialised in the order they are declared, and root is computed from tree, so
    // tree has to stay first.
    FileTree tree;
    std::string root = tree.root();
};

TEST_F(FileListTest, PathListShowsVisibleSubdirectoriesSortedWithParentFirst) {
    PATHLIST_VGA dirs(115, 123, root.data(), def_colors);
    EXPECT_EQ(dirs.type, GUI_TYPE_PATHLIST);
    EXPECT_EQ(std::string(dirs.path), root);
    EXPECT_EQ(dirs.drive, platform::DRIVE_C);
    // The order is by character code, so capitals come before small letters: "Zeta" stands ahead
    // of "beta". The tree's files and .hidden_dir do not appear.
    EXPECT_EQ(entries(dirs),
              (std::vector<std::string>{"..", "Alpha", "Zeta", "beta", "deep", "locked"}));
    EXPECT_EQ(dirs.selected, 0);
    EXPECT_EQ(dirs.top_row, 0);

    // Names are found whatever their case; the path keeps the given spelling.
    std::string shouted = upper(root) + "ZETA";
    dirs.change_path(shouted.data());
    EXPECT_EQ(std::string(dirs.path), upper(root) + "ZETA\\");
    EXPECT_EQ(entries(dirs), (std::vector<std::string>{"..", "inner"}));

    char drive_root[] = "C:\\";
    dirs.change_path(drive_root);
    // This has to stop the test on failure: get_head() gives null for an empty list, and a
    // std::string must not be built from null. A drive's root has no parent, hence no ".." entry.
    ASSERT_GT(dirs.count(), 0);
    EXPECT_NE(std::string(dirs.get_head()), "..");
    EXPECT_EQ(dirs.selected, 0);
}

TEST_F(FileListTest, PathsAreNormalisedBeforeListing) {
#if defined(_WIN32)
    GTEST_SKIP()
        << "its cases name C:\\tmp, the host root's tmp, which a Windows drive C: does not have";
#else
    PATHLIST_VGA dirs(115, 123, root.data(), def_colors);
    FILELIST_VGA files(115, 123, "*.*", root.data(), def_colors);
    struct Case {
        std::string given, path;
        short drive;
    };
    // Drives count from 0 for A:, so 2 is C:. Each expected path ends in one backslash, whether or
    // not the given one did.
    const Case cases[] = {
        {"C:\\tmp", "C:\\tmp\\", 2},     {"\\tmp", "C:\\tmp\\", 2},
        {"tmp", "C:\\tmp\\", 2},         // taken from the root, not the current directory
        {"  c:\\tmp  ", "c:\\tmp\\", 2}, // the letter in either case
        {"C:\\tmp\\", "C:\\tmp\\", 2},
    };
    for (const Case& c : cases) {
        std::string given = c.given;
        dirs.change_path(given.data());
        EXPECT_EQ(std::string(dirs.path), c.path) << c.given;
        EXPECT_EQ(dirs.drive, c.drive) << c.given;
        // The buffer is filled again so that the file list starts from the original spelling,
        // whatever the first call did to it.
        given = c.given;
        files.change_path(given.data());
        EXPECT_EQ(std::string(files.path), c.path) << c.given;
        EXPECT_EQ(files.drive, c.drive) << c.given;
    }
    // Nothing changes for no path or one that does not fit: never a cut path.
    dirs.change_path(nullptr);
    EXPECT_EQ(std::string(dirs.path), "C:\\tmp\\");
    // Three characters plus PATH_CAPACITY more cannot fit a buffer of PATH_CAPACITY, so both lists
    // of characters, old and new, are told apart by the path that stays.
    std::string too_long = "C:\\" + std::string(platform::PATH_CAPACITY, 'x');
    dirs.change_path(too_long.data());
    EXPECT_EQ(std::string(dirs.path), "C:\\tmp\\");
#endif
}

TEST_F(FileListTest, ActivatingEntriesWalksTheTree) {
    PATHLIST_VGA dirs(115, 123, root.data(), def_colors);
    // Each activation refills the list, so an index counts in the new entries. Here 2 is "Zeta"
    // after ".." and "Alpha"; next, 1 is "inner", and two activations of 0 climb back through Zeta
    // to the root.
    EXPECT_EQ(activate(dirs, 2), GUI_DBLCLICK); // Zeta
    EXPECT_EQ(std::string(dirs.path), root + "Zeta\\");
    EXPECT_EQ(entries(dirs), (std::vector<std::string>{"..", "inner"}));
    EXPECT_EQ(activate(dirs, 1), GUI_DBLCLICK);
    EXPECT_EQ(std::string(dirs.path), root + "Zeta\\inner\\");
    EXPECT_EQ(activate(dirs, 0), GUI_DBLCLICK);
    EXPECT_EQ(activate(dirs, 0), GUI_DBLCLICK);
    EXPECT_EQ(std::string(dirs.path), root);
    EXPECT_EQ(dirs.selected, 0);

    // One level below the drive's root, so a single ".." must end at "C:\" with its backslash
    // kept.
    char drive_root[] = "C:\\tmp\\";
    dirs.change_path(drive_root);
    activate(dirs, 0);
    EXPECT_EQ(std::string(dirs.path), "C:\\");

    // Other keys keep the list box's answers and move nothing.
    dirs.change_path(root.data());
    EXPECT_TRUE(machine().post_key("Down"));
    keyboard.check();
    EXPECT_EQ(dirs.process_keys(), GUI_CHANGE);
    EXPECT_EQ(std::string(dirs.path), root);
}

TEST_F(FileListTest, ADeepDirectoryIsListedAndChosenWhole) {
    const std::string deep = tree.deep();
    // Guards the test's purpose: the eight nested names alone take 8 * 19 = 152 characters, long
    // enough to show a path that gets cut.
    ASSERT_GT(deep.size(), 150u);
    std::string parent = deep.substr(0, deep.size() - 1);
    // The trailing backslash is already gone, so the last one left ends the parent: the path now
    // stops after level_6_abcdefghij and its backslash.
    parent.erase(parent.find_last_of('\\') + 1);
    PATHLIST_VGA dirs(115, 123, parent.data(), def_colors);
    ASSERT_EQ(entries(dirs), (std::vector<std::string>{"..", "level_7_abcdefghij"}));
    activate(dirs, 1);
    EXPECT_EQ(std::string(dirs.path), deep);

    FILELIST_VGA files(115, 123, "*.*", dirs.path, def_colors);
    EXPECT_EQ(entries(files), std::vector<std::string>{"deepfile.std"});
    activate(files, 0);
    EXPECT_EQ(std::string(files.filename), deep + "deepfile.std");
}

TEST_F(FileListTest, AnUnreadableDirectoryGivesAnEmptyList) {
    // Must come before the lists are built, since their constructors already search the directory.
    FileTree::lock_for_root();
    std::string locked = root + "locked";
    PATHLIST_VGA dirs(115, 123, locked.data(), def_colors);
    // The search yields nothing here, so ".." comes from the list itself and still offers a way
    // out.
    EXPECT_EQ(entries(dirs), std::vector<std::string>{".."});
    FILELIST_VGA files(115, 123, "*.*", locked.data(), def_colors);
    EXPECT_EQ(files.count(), 0);
    EXPECT_EQ(std::string(files.filename), root + "locked\\");
}

TEST_F(FileListTest, FileListShowsOrdinaryMatchingFilesSorted) {
    FILELIST_VGA files(115, 123, "*.std", root.data(), def_colors);
    EXPECT_EQ(files.type, GUI_TYPE_FILELIST);
    // Any case matches; hidden files, directories and names a DOS path
    // cannot hold are left out; the read-only file is an ordinary one.
    EXPECT_EQ(entries(files), (std::vector<std::string>{"Spells.STD", "other.std", "ro.std"}));
    // Unlike the directory list, which starts on entry 0, the file list starts with no selection,
    // and filename then holds the folder alone.
    EXPECT_EQ(files.selected, -1);
    EXPECT_EQ(std::string(files.filename), root);

    files.change_filter("*.*");
    EXPECT_EQ(entries(files),
              (std::vector<std::string>{"Spells.STD", "other.std", "readme.TXT", "ro.std"}));
    files.change_filter(nullptr);
    EXPECT_STREQ(files.filter, "*.*");
    files.change_filter("READ*");
    EXPECT_EQ(entries(files), std::vector<std::string>{"readme.TXT"});
    EXPECT_EQ(activate(files, 0), GUI_DBLCLICK);
    EXPECT_EQ(std::string(files.filename), root + "readme.TXT");

    // A filter that is too long is cut to 47 characters, whereas a path that is too long is
    // refused whole.
    const std::string long_filter(60, '*');
    files.change_filter(long_filter.c_str());
    EXPECT_EQ(std::string(files.filter), std::string(47, '*'));

    std::string zeta = root + "zeta";
    // The filter outlives the change of folder: the 47 asterisks still match zeta.std, while the
    // directory "inner" stays out.
    files.change_path(zeta.data());
    EXPECT_EQ(entries(files), std::vector<std::string>{"zeta.std"});
    EXPECT_EQ(files.selected, -1);
}

TEST_F(FileListTest, ChangeDriveListsTheCurrentDirectoryOfAnExistingDrive) {
#if defined(_WIN32)
    GTEST_SKIP() << "a Windows drive keeps a current directory of its own, which the dialog's own "
                    "folder changes; DrivesAreTheSystemsAndKeepTheirFolders covers it";
#else
    // Asked for at run time, because the current directory depends on where the tests are started.
    const std::string expected = FileTree::drive_folder(platform::DRIVE_C);
    PATHLIST_VGA dirs(115, 123, root.data(), def_colors);
    FILELIST_VGA files(115, 123, "*.*", root.data(), def_colors);
    for (const int bad : {-1, 3, 0}) { // out of range, and a drive that is not there
        dirs.change_drive(bad);
        files.change_drive(bad);
        EXPECT_EQ(std::string(dirs.path), root) << bad;
        EXPECT_EQ(std::string(files.path), root) << bad;
    }
    // Naming the drive already shown is not ignored: both lists leave the tree for that drive's
    // current directory.
    dirs.change_drive(platform::DRIVE_C);
    files.change_drive(platform::DRIVE_C);
    EXPECT_EQ(std::string(dirs.path), expected);
    EXPECT_EQ(std::string(files.path), expected);
    EXPECT_EQ(dirs.drive, platform::DRIVE_C);
#endif
}

TEST_F(FileListTest, DriveListShowsTheDrivesThatExistAndFollowsPaths) {
#if defined(_WIN32)
    GTEST_SKIP()
        << "the drives are the system's own on Windows (DrivesAreTheSystemsAndKeepTheirFolders)";
#else
    DRIVELIST_VGA drives(13, 64, nullptr, 0, def_colors);
    EXPECT_EQ(drives.type, GUI_TYPE_DRIVELIST);
    // Only C: reads back as current; it has no volume label.
    EXPECT_EQ(entries(*drives.list), std::vector<std::string>{"C: "});
    // The selection is a position in the list, not a drive number: C: is drive 2 but entry 0.
    EXPECT_EQ(drives.list->selected, 0);
    EXPECT_EQ(drives.drive, platform::DRIVE_C);
    EXPECT_STREQ(drives.get_text(), "C: ");
    EXPECT_EQ(drives.text_field->enabled, 0);

    char relative[] = "ARENA2";
    char lower[] = "c:\\games";
    char floppy[] = "a:\\games";
    drives.change_drive(floppy);
    EXPECT_EQ(drives.drive, 0);
    EXPECT_EQ(drives.list->selected, 0); // no entry: the selection stays
    // The drive was just set to A:, so C: cannot be left over from before; a path without a letter
    // takes the current drive.
    drives.change_drive(relative);
    EXPECT_EQ(drives.drive, platform::DRIVE_C);
    drives.change_drive(lower);
    EXPECT_EQ(drives.drive, platform::DRIVE_C);
    EXPECT_STREQ(drives.get_text(), "C: ");
    // Following "a:\games" changed only the list's own drive, not the current drive of the
    // program.
    EXPECT_EQ(platform::getdisk(), platform::DRIVE_C);
#endif
}
