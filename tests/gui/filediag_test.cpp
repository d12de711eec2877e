// The file dialog driven through the headless machine: each script step
// runs inside the dialog's own loop once the input posted before is used up.
#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "filedlg_support.h"
#include "gui/guivga_button.h"
#include "gui/guivga_filediag.h"
#include "gui/guivga_text.h"
#include "gui/guivga_window.h"
#include "parked_pointer_fixture.h"
#include "platform/hostfs.h"

namespace {

// Descriptions and patterns alternate between the bars, so this makes two filters. A dialog opened
// with it starts on the first pair, "*.std", which also matches "Spells.STD" because case does not
// count. The second pair shows every file.
constexpr const char* FILTERS = "STD (*.std)|*.std|All Files (*.*)|*.*";

// Walks the list with its own get_head() and next(). next() takes no position, so the list keeps
// one itself and a second walk must not be nested in this one. The texts are copied because the
// dialog empties its disk lists when a run ends, and the tests compare after that.
std::vector<std::string> entries(LIST_TYPE& list) {
    std::vector<std::string> out;
    for (const char* e = list.get_head(); e != nullptr; e = list.next()) {
        out.emplace_back(e);
    }
    return out;
}

// The path label as it shows path: 25 characters fit, else "..." and the end.
std::string label(const std::string& path) {
    // Both forms keep to 25 characters: three dots and the last 22 of the path. A path of 30
    // characters loses its first 8 and gains the dots, while one of exactly 25 is shown whole.
    return path.size() <= 25 ? path : "..." + path.substr(path.size() - 22);
}

} // namespace

// Runs a real FILE_VGA over a small directory tree. A test first hands its steps to steps() and
// then calls open(), which runs the steps from its own loop and returns 1 for an accepted name or
// 0 for a cancel. The last step therefore has to end the dialog, by Esc, a button or an accepted
// file. What is seen during the run is copied into locals of the test and mostly compared once
// open() has returned.
class FileDialogTest : public ParkedPointerTest {
protected:
    // Runs after each test, also after those that lock nothing, and comes before the members are
    // destroyed, so the folder is unlocked while tree still exists.
    void TearDown() override {
        FileTree::unlock();
        ParkedPointerTest::TearDown();
    }

    // Far from the click before, so that no two steps pair into a double click.
    static void click(int px, int py) {
        machine().advance_ms(1000);
        machine().post_click(px, py);
    }
    // Time passes only before the first click. The two clicks posted after it have no gap between
    // them, so they pair with each other and not with an earlier click.
    static void double_click(int px, int py) {
        machine().advance_ms(1000);
        machine().post_click(px, py);
        machine().post_click(px, py);
    }
    // The middle of a control, and of row index of a list.
    static void click_on(const BASE_GUI& c) { click(c.x + c.width / 2, c.y + c.height / 2); }
    // The index counts rows from the top of the list as drawn, so it matches the entry number only
    // while the list is not scrolled. Row 2 is hit at two row heights plus half a row below the
    // list's top edge.
    static void double_click_row(const LIST_TYPE& list, int index) {
        double_click(list.x + 30, list.y + index * list.row_height + list.row_height / 2);
    }
    // Has to be called before each open(), since one list of steps serves one run. Lambdas that
    // capture by reference run only inside open(), so whatever they refer to must live until it
    // returns.
    void steps(std::vector<std::function<void()>> list) {
        dialog_steps(machine(), dialog, std::move(list));
    }
    // Only queues the key; the dialog acts on it after the current step has returned. Code that
    // needs the effect of a key belongs in the next step. A name the machine does not accept fails
    // the test and is printed.
    static void key(const char* name) { EXPECT_TRUE(machine().post_key(name)) << name; }

    short open_at_root(const char* filename = "") {
        return dialog.open(100, 50, 0, "Load Spells", "Load", filename, FILTERS, root.c_str());
    }

    // Members are built in this order and root is read from tree, so tree has to come first. The
    // dialog is last and is therefore destroyed before the tree it lists.
    FileTree tree;
    std::string root = tree.root();
    FILE_VGA dialog{def_colors};
};

// Checks the dialog twice: as the constructor leaves it, with the ids and the default title
// "Load", and then from inside a run, where the arguments of open() have replaced the title and
// filled the fields.
TEST_F(FileDialogTest, OpensCentredWithTheLayoutAndTexts) {
    EXPECT_EQ(dialog.type, GUI_TYPE_FILEDIAG);
    EXPECT_EQ((std::vector<short>{dialog.filename_id, dialog.path_list_id, dialog.file_list_id,
                                  dialog.filter_id, dialog.drive_list_id, dialog.ok_id,
                                  dialog.cancel_id}),
              (std::vector<short>{0, 1, 2, 3, 4, 5, 6}));
    EXPECT_STREQ(dialog.window->title, "Load");
    EXPECT_EQ(dialog.path_field->enabled, 0);

    // The starting values are ones that a real run does not give, so a step that was never run
    // makes the comparisons fail instead of passing by chance.
    struct Seen {
        short x = -1, y = -1;
        std::vector<short> offsets;
        std::string title, caption, name, path_text;
        int path_frame = -1, name_frame = -1;
    } seen;
    steps({[&] {
        const WINDOW_TYPE& w = *dialog.window;
        seen.x = w.x;
        seen.y = w.y;
        // The casts give the braced list one element type, which the loop needs because the
        // controls are of different classes. Positions are stored relative to the window, x before
        // y, so (295, 36) is the OK button and (295, 72) the cancel button wherever the window
        // stands.
        for (const BASE_GUI* c : {static_cast<BASE_GUI*>(dialog.filename_field.get()),
                                  static_cast<BASE_GUI*>(dialog.path_field.get()),
                                  static_cast<BASE_GUI*>(dialog.ok_button.get()),
                                  static_cast<BASE_GUI*>(dialog.cancel_button.get())}) {
            seen.offsets.push_back(static_cast<short>(c->x - w.x));
            seen.offsets.push_back(static_cast<short>(c->y - w.y));
        }
        seen.title = w.title;
        seen.caption = dialog.ok_button->text;
        seen.name = dialog.get_filename();
        seen.path_text = dialog.path_field->text;
        // Beside the right edge: the file-name field has its sunken frame,
        // the path field, drawn as a label, has none.
        const TEXT_FIELD& p = *dialog.path_field;
        const TEXT_FIELD& n = *dialog.filename_field;
        seen.path_frame = pixel(p.x + p.width + 1, p.y + 5);
        seen.name_frame = pixel(n.x + n.width + 1, n.y + 5);
        key("Esc");
    }});
    // A position of -1 asks for centring: a window 376 wide placed at x 131 leaves 133 of the 640
    // columns on its right. The file name carries a folder of its own, but only "SPELLS.STD"
    // reaches the name field, and the folder shown is the one from the last argument.
    EXPECT_EQ(dialog.open(-1, -1, 0, "Load Spells", "Load", "C:\\GAMES\\ARENA2\\SPELLS.STD",
                          FILTERS, root.c_str()),
              0);
    EXPECT_EQ(seen.x, 131);
    EXPECT_EQ(seen.y, 129);
    EXPECT_EQ(dialog.x, 131);
    EXPECT_EQ(seen.offsets, (std::vector<short>{24, 24, 24, 38, 295, 36, 295, 72}));
    EXPECT_EQ(seen.title, "Load Spells");
    EXPECT_EQ(seen.caption, "Load");
    EXPECT_EQ(seen.name, "SPELLS.STD");
    EXPECT_EQ(seen.path_text, label(root));
    EXPECT_EQ(seen.path_frame, def_colors.back_color);
    EXPECT_EQ(seen.name_frame, def_colors.shadow_color);
}

// Goes down into Zeta and back up through "..", recording after each move. Both lists and the
// label must agree on the folder each time, and the file list must hold the files of that folder
// that match the first filter, which leaves out readme.TXT in the root.
TEST_F(FileDialogTest, ParentAndSubdirectoryMoveBothLists) {
    std::vector<std::string> seen;
    // Appends three texts and then the listed files, so the expected vector reads as one group per
    // folder: four entries for Zeta, six for the root.
    auto record = [&] {
        seen.push_back(dialog.path_list->path);
        seen.push_back(dialog.file_list->path);
        seen.push_back(dialog.path_field->text);
        for (const std::string& e : entries(*dialog.file_list)) {
            seen.push_back(e);
        }
    };
    steps({[&] { double_click_row(*dialog.path_list, 2); }, // Zeta
           [&] {
               record();
               double_click_row(*dialog.path_list, 0); // ..
           },
           [&] {
               record();
               click_on(*dialog.cancel_button);
           }});
    EXPECT_EQ(open_at_root(), 0);
    const std::string zeta = root + "Zeta\\";
    EXPECT_EQ(seen, (std::vector<std::string>{zeta, zeta, label(zeta), "zeta.std", root, root,
                                              label(root), "Spells.STD", "other.std", "ro.std"}));
}

// A name with a wildcard is a filter and not a file: OK lists the matching files, leaves the
// pattern in the field and does not finish. The flag starts at 1 so that the 0 can only have come
// from the dialog.
TEST_F(FileDialogTest, ATypedPatternFiltersAndKeepsTheDialogOpen) {
    std::vector<std::string> listed;
    std::string field;
    boolean finished = 1;
    steps({[&] {
               click_on(*dialog.filename_field);
               machine().post_text("*.TXT");
           },
           [&] { click_on(*dialog.ok_button); },
           [&] {
               listed = entries(*dialog.file_list);
               field = dialog.get_filename();
               finished = dialog.finished;
               key("Esc");
           }});
    EXPECT_EQ(open_at_root(), 0);
    EXPECT_EQ(listed, std::vector<std::string>{"readme.TXT"});
    EXPECT_EQ(field, "*.TXT");
    EXPECT_EQ(finished, 0);
}

TEST_F(FileDialogTest, DoubleClickOnAFileAcceptsItsFullName) {
    // One step is enough, as the double click itself ends the loop. Row 1 of "Spells.STD",
    // "other.std", "ro.std" is "other.std", and it takes the place of the proposed name.
    steps({[&] { double_click_row(*dialog.file_list, 1); }});
    EXPECT_EQ(open_at_root("proposed.std"), 1);
    EXPECT_EQ(std::string(dialog.result_name), root + "other.std");
    EXPECT_EQ(std::string(dialog.get_path()), root);
    // Each run ends with the disk lists emptied.
    EXPECT_EQ(dialog.path_list->count(), 0);
    EXPECT_EQ(dialog.file_list->count(), 0);
    EXPECT_EQ(dialog.drive_list->count(), 0);
}

// Neither a name of 36 characters nor a deep folder may be cut in the result. The first folder is
// passed without a closing backslash, which the dialog has to add before the name. The deep one
// already ends in a backslash and must not get a second.
TEST_F(FileDialogTest, LongAndDeepNamesAreAcceptedWhole) {
    const std::string name = "a_rather_long_file_name_of_today.std";
    std::ofstream(tree.host + "/Alpha/" + name) << "x";
    const std::string alpha = root + "Alpha";
    steps({[&] { double_click_row(*dialog.file_list, 0); }});
    EXPECT_EQ(dialog.open(100, 50, 0, "Load Spells", "Load", "", FILTERS, alpha.c_str()), 1);
    EXPECT_EQ(std::string(dialog.result_name), alpha + "\\" + name);

    const std::string deep = tree.deep();
    steps({[&] { double_click_row(*dialog.file_list, 0); }});
    EXPECT_EQ(dialog.open(100, 50, 0, "Load Spells", "Load", "", FILTERS, deep.c_str()), 1);
    EXPECT_EQ(std::string(dialog.result_name), deep + "deepfile.std");
    EXPECT_EQ(std::string(dialog.get_path()), deep);
}

// Compares two runs by their pixels. The first opens with only the last 17 characters as the name
// and puts the cursor at the end; the second types all 36. The screens match only if the field has
// scrolled to the end of the long name, while get_filename() still returns the whole of it.
TEST_F(FileDialogTest, ALongNameScrollsInsideTheNameField) {
    const std::string name = "a_rather_long_file_name_of_today.std";
    // 17 characters and the cursor bar fit the field.
    const std::string tail = name.substr(name.size() - 17);
    // A blinking cursor would make equal fields differ. This step moves the clock on when the bar
    // is dark, and as a step of its own it lets the dialog redraw before the next one reads the
    // screen.
    auto lit_cursor = [] {
        if (cursor->blink_on == 0) {
            machine().advance_ticks(5);
        }
    };
    std::vector<std::uint8_t> expected;
    steps({[&] {
               click_on(*dialog.filename_field);
               key("End");
           },
           lit_cursor,
           [&] {
               expected = screen();
               key("Esc");
           }});
    EXPECT_EQ(open_at_root(tail.c_str()), 0);
    std::string kept;
    steps({[&] {
               click_on(*dialog.filename_field);
               machine().post_text(name);
           },
           lit_cursor,
           [&] {
               kept = dialog.get_filename();
               EXPECT_TRUE(screen_is(expected, "filediag-long-name"));
               key("Esc");
           }});
    EXPECT_EQ(open_at_root(), 0);
    EXPECT_EQ(kept, name);
}

// The first run makes the expected picture by writing the shortened deep path into the label by
// hand over the short folder. The second opens the deep folder and must draw the same. The length
// check comes first because a path of up to 25 characters would not be shortened at all.
TEST_F(FileDialogTest, ADeepPathShowsItsEndInTheLabel) {
    const std::string deep = tree.deep();
    ASSERT_GT(deep.size(), 25U);
    // A short directory that lists the same as the deep one.
    std::filesystem::create_directory(tree.host + "/short");
    std::ofstream(tree.host + "/short/deepfile.std") << "x";
    const std::string near = root + "short\\";
    std::vector<std::uint8_t> expected;
    steps({[&] {
        // The path is passed as an argument to "%s", so a percent sign in a folder name is not
        // read as a format.
        dialog.path_field->change_text("%s", label(deep).c_str());
        dialog.path_field->draw();
        expected = screen();
        key("Esc");
    }});
    EXPECT_EQ(dialog.open(100, 50, 0, "Load Spells", "Load", "", FILTERS, near.c_str()), 0);
    std::string shown;
    steps({[&] {
        shown = dialog.path_field->text;
        EXPECT_TRUE(screen_is(expected, "filediag-deep-label"));
        key("Esc");
    }});
    EXPECT_EQ(dialog.open(100, 50, 0, "Load Spells", "Load", "", FILTERS, deep.c_str()), 0);
    EXPECT_EQ(shown, "..." + deep.substr(deep.size() - 22));
}

// A typed name is taken from the folder shown, or as given with a drive or a
// leading backslash: a folder is shown in both lists (the working directory
// stays where it was), a file is accepted in its own folder.
TEST_F(FileDialogTest, TypedPathsAreTakenFromTheFolderShownOrAsGiven) {
    const std::string zeta = root + "Zeta\\";
    const std::string no_drive = root.substr(2); // "\\...\\": from the drive's root
    // Each case starts again at the root. In the third, "Alpha" is reached from the drive's root,
    // and then "..\\Zeta\\.\\zeta.std" goes up to the root, into Zeta, stays there for the dot and
    // names the file. Forward slashes work as separators too. The last case shows that a file is
    // accepted even when its folder does not exist.
    struct Case {
        std::vector<std::string> typed; // each over the last, with Enter
        std::vector<std::string> shown; // the folder after each but the last
        std::string result;             // "" when the dialog stays open
    } cases[] = {
        {{"Zeta", "inner", "..", "zeta.std"}, {zeta, zeta + "inner\\", zeta}, zeta + "zeta.std"},
        {{"Zeta\\new.std"}, {}, zeta + "new.std"},
        {{no_drive + "Alpha", "..\\Zeta\\.\\zeta.std"}, {root + "Alpha\\"}, zeta + "zeta.std"},
        {{zeta + "zeta.std"}, {}, zeta + "zeta.std"},
        {{"Zeta/inner/", "c.std"}, {zeta + "inner\\"}, zeta + "inner\\c.std"},
        {{no_drive + "nothere\\x.std"}, {}, root + "nothere\\x.std"},
    };
    const std::string cwd = std::filesystem::current_path().string();
    for (const Case& c : cases) {
        std::vector<std::string> shown;
        std::vector<std::function<void()>> run;
        for (std::size_t i = 0; i < c.typed.size(); ++i) {
            // The index is captured by value because the loop has ended by the time the step runs.
            // Step i checks the folder that name i - 1 led to and then types name i. The last name
            // ends the dialog, so its outcome is checked after open() instead.
            run.push_back([&, i] {
                if (i > 0) {
                    shown.push_back(dialog.file_list->path);
                    EXPECT_EQ(std::string(dialog.path_list->path), shown.back());
                    EXPECT_EQ(std::string(dialog.get_filename()), "") << "a folder clears the name";
                }
                click_on(*dialog.filename_field);
                key("End");
                // The length is read once, before the queued keys take effect, and gives one
                // Backspace for each character. An empty field gets none. End comes first so that
                // all the characters stand before the cursor.
                for (std::size_t n = std::strlen(dialog.get_filename()); n > 0; --n) {
                    key("Backspace");
                }
                machine().post_text(c.typed[i]);
                key("Enter");
            });
        }
        steps(run);
        EXPECT_EQ(open_at_root(), 1) << c.typed.front();
        EXPECT_EQ(shown, c.shown) << c.typed.front();
        EXPECT_EQ(std::string(dialog.result_name), c.result) << c.typed.front();
        // The folder part keeps its closing backslash, as get_path() does, hence the cut + 1.
        const std::size_t cut = c.result.find_last_of('\\');
        EXPECT_EQ(std::string(dialog.get_path()), c.result.substr(0, cut + 1));
        EXPECT_EQ(std::filesystem::current_path().string(), cwd);
    }
}

// Rows show names in code page 437, '?' for what it lacks, and each row stands
// for its own file, also beside another of the same form.
TEST_F(FileDialogTest, RowsShowCodePage437AndNameTheirOwnFiles) {
    // The host folder is named in UTF-8, while the dialog is given the same name in code page 437,
    // where "\xC3\xB6" becomes "\x94" and "\xC3\xA9" becomes "\x82". Going through fs_path() turns
    // the UTF-8 text into a path that the file system takes.
    const std::string folder = tree.host + "/Mods Fr\xC3\xB6st\xC3\xA9";
    std::filesystem::create_directory(platform::fs_path(folder));
    for (const char* name : {"\xD0\x94\xD0\xBE\xD0\xBC.std", "\xD0\x9C\xD0\xBE\xD0\xB4.std",
                             "Fr\xC3\xB6st\xC3\xA9.std"}) {
        std::ofstream(platform::fs_path(folder + "/" + name)) << name;
    }
    const std::string shown = root + "Mods Fr\x94st\x82\\";
    const struct {
        bool twice; // a double click, else a click and OK
        int row;
        const char* file;
    } cases[] = {
        {false, 1, "\xD0\x9C\xD0\xBE\xD0\xB4.std"}, {true, 0, "\xD0\x94\xD0\xBE\xD0\xBC.std"},
        {false, 0, "\xD0\x94\xD0\xBE\xD0\xBC.std"}, {true, 1, "\xD0\x9C\xD0\xBE\xD0\xB4.std"},
        {false, 2, "Fr\xC3\xB6st\xC3\xA9.std"},
    };
    for (const auto& c : cases) {
        std::vector<std::string> listed;
        std::string path_text;
        auto pick = [&] {
            listed = entries(*dialog.file_list);
            path_text = dialog.path_list->path;
            const LIST_TYPE& list = *dialog.file_list;
            const int py = list.y + c.row * list.row_height + list.row_height / 2;
            if (c.twice) {
                double_click(list.x + 30, py);
            } else {
                click(list.x + 30, py);
            }
        };
        if (c.twice) {
            steps({pick});
        } else {
            steps({pick, [&] { click_on(*dialog.ok_button); }});
        }
        EXPECT_EQ(dialog.open(100, 50, 0, "Load Spells", "Load", "", FILTERS, shown.c_str()), 1);
        EXPECT_EQ(listed, (std::vector<std::string>{"???.std", "???.std", "Fr\x94st\x82.std"}));
        EXPECT_EQ(path_text, shown);
        std::string host;
        ASSERT_TRUE(platform::host_path(dialog.result_name, host));
        EXPECT_EQ(platform::path_name(platform::fs_path(host).filename()), c.file) << c.row;
    }
}

// Down in the open filter list already refilters the files, before Enter confirms the choice: the
// three .std files become four with readme.TXT. The field's text is read one step after Enter,
// when the choice has been taken over.
TEST_F(FileDialogTest, TheSecondFilterShowsAllFiles) {
    std::vector<std::string> before, after;
    std::string shown;
    steps({[&] {
               before = entries(*dialog.file_list);
               click_on(*dialog.filter_list->button);
           },
           [&] { key("Down"); },
           [&] {
               after = entries(*dialog.file_list);
               key("Enter");
           },
           [&] {
               shown = dialog.filter_list->get_text();
               key("Esc");
           }});
    EXPECT_EQ(open_at_root(), 0);
    EXPECT_EQ(before, (std::vector<std::string>{"Spells.STD", "other.std", "ro.std"}));
    EXPECT_EQ(after, (std::vector<std::string>{"Spells.STD", "other.std", "readme.TXT", "ro.std"}));
    EXPECT_EQ(shown, "All Files (*.*)");
}

// The filter list closed by Esc keeps the filter it had: the list of files
// and the shown filter agree.
TEST_F(FileDialogTest, AFilterListClosedByEscKeepsTheFilter) {
    // Follows the file list through three states: three .std files, four while "All Files" is
    // marked, and three again after Esc. The first Esc goes to the open list, so the dialog needs
    // another to close.
    std::vector<std::string> moved, after;
    std::string shown;
    steps({[&] { click_on(*dialog.filter_list->button); }, [&] { key("Down"); },
           [&] {
               moved = entries(*dialog.file_list);
               key("Esc");
           },
           [&] {
               after = entries(*dialog.file_list);
               shown = dialog.filter_list->get_text();
               EXPECT_STREQ(dialog.get_filter(), "*.std");
               key("Esc");
           }});
    EXPECT_EQ(open_at_root(), 0);
    EXPECT_EQ(moved.size(), 4U) << "moving in the open list shows its filter";
    EXPECT_EQ(after, (std::vector<std::string>{"Spells.STD", "other.std", "ro.std"}));
    EXPECT_EQ(shown, "STD (*.std)");
}

// Another drive where the machine has one (Windows; under Wine C: and Z:),
// else C: again: both lists show its current directory, its root when it
// has none yet.
TEST_F(FileDialogTest, ChoosingADriveListsItsCurrentDirectoryInBothLists) {
    // The shown folder's drive is the current one, so that another is not.
    const std::filesystem::path saved = std::filesystem::current_path();
    std::filesystem::current_path(platform::fs_path(tree.host));
    std::string expected, chosen;
    std::vector<std::string> seen;
    steps({[&] {
               // Finds the row of the root's drive and the first row of any other drive. With no
               // other drive the target is the same row, so no arrow key is posted and Enter
               // confirms the drive already selected.
               int index = 0, from = 0, to = -1;
               for (const char* text = dialog.drive_list->get_head(); text != nullptr;
                    text = dialog.drive_list->next(), ++index) {
                   if (text[0] == root[0]) {
                       from = index;
                   } else if (to < 0) {
                       to = index;
                       chosen = text;
                   }
               }
               if (to < 0) {
                   to = from;
                   chosen = std::string(1, root[0]) + ": ";
               }
               expected = FileTree::drive_folder(chosen[0] - 'A');
               click_on(*dialog.drive_list->button);
               // One key for each row between the two: from row 0 to row 1 is a single Down, from
               // row 2 to row 0 two Ups.
               for (int i = from; i != to; i += to > from ? 1 : -1) {
                   key(to > from ? "Down" : "Up");
               }
           },
           [] { key("Enter"); },
           [&] {
               seen = {dialog.path_list->path, dialog.file_list->path, dialog.path_field->text,
                       dialog.drive_list->get_text()};
               key("Esc");
           }});
    EXPECT_EQ(open_at_root(), 0);
    // The working directory belongs to the whole process, so it is put back before anything is
    // compared and later tests start where they expect to.
    std::filesystem::current_path(saved);
    EXPECT_EQ(seen, (std::vector<std::string>{expected, expected, label(expected), chosen}));
}

TEST_F(FileDialogTest, CancelAndEscReturnZeroAndRestoreTheScreen) {
    boolean was_dropped = 0;
    bool still_open = false;
    struct Case {
        const char* name;
        std::vector<std::function<void()>> cancel;
    };
    // The third case needs a step between its two Esc keys to see that the list has closed while
    // the dialog is still running.
    const Case cases[] = {
        {"cancel", {[this] { click_on(*dialog.cancel_button); }}},
        {"esc", {[] { key("Esc"); }}},
        // Esc in an open drop-down closes only the list; the next one cancels.
        {"esc-open-dropdown",
         {[this] { click_on(*dialog.drive_list->button); },
          [&, this] {
              was_dropped = dialog.drive_list->dropped;
              key("Esc");
          },
          [&, this] {
              still_open = dialog.finished == 0 && dialog.drive_list->dropped == 0;
              key("Esc");
          }}},
    };
    for (const Case& c : cases) {
        pattern_screen();
        const auto before = screen();
        std::string shown;
        // A first step common to all cases reads the proposed name, and the steps of the case
        // follow it. The pattern drawn before each run makes any part of the screen that is not
        // restored show up.
        std::vector<std::function<void()>> run{[&] { shown = dialog.get_filename(); }};
        run.insert(run.end(), c.cancel.begin(), c.cancel.end());
        steps(run);
        EXPECT_EQ(open_at_root("spells.std"), 0) << c.name;
        EXPECT_EQ(shown, "spells.std") << c.name;
        EXPECT_EQ(dialog.drive_list->dropped, 0) << c.name;
        EXPECT_TRUE(screen_is(before, std::string("filediag-") + c.name)) << c.name;
    }
    EXPECT_EQ(was_dropped, 1);
    EXPECT_TRUE(still_open) << "Esc in the open drop-down closed the dialog";
}

// The dialog opens with the name field focused and its text selected: a
// typed name replaces it, End or an arrow keeps it.
TEST_F(FileDialogTest, OpensWithTheNameFocusedAndSelected) {
    struct Case {
        std::vector<const char*> keys;
        const char* name;
    };
    // The folder is dropped from the proposed name, which leaves "spells.std" selected. Left puts
    // the cursor before the text, giving "xspells.std"; Right puts it after the text, so Backspace
    // takes only the last letter.
    const Case cases[] = {
        {{"n", "e", "w"}, "new"},
        {{"End", "x"}, "spells.stdx"},
        {{"Left", "x"}, "xspells.std"},
        {{"Right", "Backspace"}, "spells.st"},
    };
    for (const Case& c : cases) {
        // Starts at -2, which is neither a control's id nor the -1 that stands for no focus.
        short focus = -2;
        bool selected = false;
        std::vector<std::function<void()>> run{[&, this] {
            focus = dialog.window->focus_id;
            selected = dialog.filename_field->has_selection();
            for (const char* k : c.keys) {
                key(k);
            }
        }};
        std::string typed;
        run.emplace_back([&, this] {
            typed = dialog.get_filename();
            key("Esc");
        });
        steps(run);
        EXPECT_EQ(open_at_root("C:\\GAMES\\spells.std"), 0);
        EXPECT_EQ(focus, dialog.filename_id);
        EXPECT_TRUE(selected);
        EXPECT_EQ(typed, c.name) << c.keys.front();
    }
}

TEST_F(FileDialogTest, FilterStringsArePairedAndCut) {
    // A description without a pattern after it makes no filter, so "Dangling" is dropped and one
    // entry remains.
    dialog.change_filters("Only one|*.one|Dangling");
    EXPECT_EQ(dialog.filter_list->count(), 1);
    EXPECT_STREQ(dialog.get_filter(), "*.one");
    EXPECT_STREQ(dialog.filter_list->get_text(), "Only one");

    // Descriptions are cut to 22 characters and patterns to 12. The empty pieces between doubled
    // bars are skipped, so this string gives two filters, the second with the pattern "*.b".
    dialog.change_filters("A description of thirty chars!|*.abcdefghijklm||B||*.b");
    EXPECT_EQ(dialog.filter_list->count(), 2);
    EXPECT_STREQ(dialog.filter_list->get_name(), "A description of thirt");
    EXPECT_STREQ(dialog.get_filter(), "*.abcdefghij");
    dialog.filter_list->change_selected(1);
    EXPECT_STREQ(dialog.get_filter(), "*.b");

    // With no filters at all the list is empty and get_filter() falls back to "*.*".
    dialog.change_filters(nullptr);
    EXPECT_EQ(dialog.filter_list->count(), 0);
    EXPECT_STREQ(dialog.get_filter(), "*.*");
}

// Calls the handlers directly, without a running dialog. They receive only a control and have to
// find the dialog from it, which is why a null pointer and a button outside any dialog are tried
// on every handler.
TEST_F(FileDialogTest, HandlersFollowTheirControlsAndIgnoreStrangers) {
    const std::string expected = FileTree::drive_folder(platform::DRIVE_C);
    std::string start = root;
    dialog.path_list->change_path(start.data());
    dialog.file_list->change_path(start.data());
    dialog.drive_list->drive = platform::DRIVE_C;
    FD_drivelist_event(dialog.drive_list.get());
    EXPECT_EQ(std::string(dialog.path_list->path), expected);
    EXPECT_EQ(std::string(dialog.file_list->path), expected);
    EXPECT_EQ(dialog.refresh, 1);

    // A control outside a dialog, or none at all, changes nothing.
    dialog.finished = 0;
    BUTTON_VGA stranger(10, 10, "x", nullptr, def_colors);
    for (GUI_HANDLER handler :
         {FD_dirlist_dblclick, FD_cancel_click, FD_ok_click, FD_filelist_dblclick,
          FD_filelist_change, FD_filterlist_change, FD_filterlist_dblclick, FD_drivelist_event}) {
        handler(nullptr);
        handler(&stranger);
    }
    EXPECT_EQ(dialog.finished, 0);

    // The base class has no screen form: open() returns 0 at once without running a loop, so no
    // steps are needed, and the filters passed to it are not kept.
    FILEDIAG_TYPE bare;
    EXPECT_EQ(bare.open(-1, -1, 0, "t", "b", "f", FILTERS, "C:\\"), 0);
    EXPECT_STREQ(bare.get_filter(), "*.*");
}

TEST_F(FileDialogTest, TheGlobalFileboxIsBuiltOnce) {
    start_guivga_filebox();
    FILE_VGA* first = &filebox;
    start_guivga_filebox();
    EXPECT_EQ(&filebox, first);
    EXPECT_EQ(filebox.type, GUI_TYPE_FILEDIAG);
    ASSERT_NE(filebox.window, nullptr);
    EXPECT_EQ(filebox.window->width, 376);
    EXPECT_EQ(filebox.window->height, 220);
}

// Enter in the name field accepts the name. The field's cursor goes with the
// dialog, and a field of the caller's that had the focus, here under the
// dialog, has its cursor back where it was.
TEST_F(FileDialogTest, NoCursorStaysBehindTheClosedDialog) {
    for (const bool caller_field : {false, true}) {
        pattern_screen();
        // The field is declared before the form, so the form is destroyed first, while its control
        // still exists.
        TEXT_FIELD_VGA name(10, nullptr, def_colors);
        WINDOW_VGA form(90, 60, 300, 100, "Form", def_colors);
        form.open(40, 40, &name);
        if (caller_field) {
            form.draw();
            form.change_focus(name.id);
        }
        // Taken before the dialog opens, with the caller's cursor present in the second round
        // only. The same blinking is expected afterwards, so a leftover cursor and a lost one both
        // fail.
        const auto before = blink_screens();
        steps({[&] {
            click_on(*dialog.filename_field);
            machine().post_text("new.std");
            key("Enter");
        }});
        EXPECT_EQ(open_at_root(), 1) << caller_field;
        EXPECT_EQ(std::string(dialog.result_name), root + "new.std") << caller_field;
        EXPECT_EQ(cursor->shown, caller_field ? 1 : 0);
        EXPECT_TRUE(
            blinks_like(before, caller_field ? "filediag-caller-cursor" : "filediag-cursor"))
            << caller_field;
        // Takes the focus from the field before it is destroyed at the end of the round, since the
        // cursor is shared and outlives it.
        form.change_focus(-1);
    }
}

// A folder that cannot be listed says why on the path line (its reason below
// when the line is too short for it), and a folder that can shows its path again.
TEST_F(FileDialogTest, AnUnreadableFolderSaysWhyOnThePathLine) {
    FileTree::lock_for_root();
    const std::string locked = root + "locked\\";
    std::string refused, shown_again;
    short line_height = 0, usual_height = 0;
    // The dialog opens straight in the locked folder, so the message is there by the first step.
    // The ".." row works even though the folder cannot be listed, and leads back to the root.
    steps({[&] {
               refused = dialog.path_field->text;
               line_height = dialog.path_field->height;
               snapshot("filediag-unreadable");
               double_click_row(*dialog.path_list, 0); // ".."
           },
           [&] {
               shown_again = dialog.path_field->text;
               usual_height = dialog.path_field->height;
               key("Esc");
           }});
    EXPECT_EQ(dialog.open(100, 50, 0, "Load Spells", "Load", "", FILTERS, locked.c_str()), 0);
    const std::string lead = "Cannot read ...";
    EXPECT_EQ(refused.substr(0, lead.size()), lead);
    // The reason stands after a line break, so the path line has to grow to two lines; the height
    // check below confirms that, and the label must be back to the plain path in the root.
    EXPECT_NE(refused.find("\\locked\\:\nPermission denied"), std::string::npos) << refused;
    EXPECT_GT(line_height, usual_height);
    EXPECT_EQ(shown_again, label(root));
}

// OK with no name asks for one on the path line and keeps the dialog open.
TEST_F(FileDialogTest, OkWithoutANameAsksForOne) {
    std::string asked;
    steps({[&] {
               click_on(*dialog.filename_field);
               key("End");
               // Twelve presses for the ten characters of "spells.std"; the two left over find an
               // empty field and change nothing.
               for (int i = 0; i < 12; ++i)
                   key("Backspace");
               key("Enter");
           },
           [&] {
               asked = dialog.path_field->text;
               // The first request came from Enter in the field; this one tries the OK button. The
               // next step can run only if the dialog has stayed open both times.
               click_on(*dialog.ok_button);
           },
           [&] {
               EXPECT_STREQ(dialog.path_field->text, "Type a file name");
               key("Esc");
           }});
    EXPECT_EQ(open_at_root("spells.std"), 0);
    EXPECT_EQ(asked, "Type a file name");
}
