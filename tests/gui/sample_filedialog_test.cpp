// The file dialog open on a game directory made here, written as a PNG.
// MORVANE_UPDATE_DOCS=1 also writes it to docs/.
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "filedlg_support.h"
#include "gui/guivga_filediag.h"
#include "parked_pointer_fixture.h"

// Opens the file dialog on a temporary directory of mixed names, saves a picture of it and checks
// which names its filter lists. The dialog is busy inside open(), so the work on it is handed over
// first as two steps: one clicks a row, the next collects the names, saves the picture and presses
// Esc. Their results come back through local variables, which are checked once open() has
// returned. The directory lasts from SetUp to TearDown.
class SampleFileDialogTest : public ParkedPointerTest {
protected:
    void SetUp() override {
        ParkedPointerTest::SetUp();
        char pattern[] = "/tmp/gXXXXXX";
        // mkdtemp writes the name it picks into pattern, so that must be a writable array; base
        // keeps a copy that outlives SetUp.
        const char* made = ::mkdtemp(pattern);
        ASSERT_NE(made, nullptr);
        base = made;
        const std::string game = base + "/ARENA2";
        for (const char* dir : {"", "/SAVES", "/SOUND", "/Music", "/maps"}) {
            std::filesystem::create_directories(game + dir);
        }
        // Four names end in .STD or .std and must pass the filter whatever their case; the other
        // three must not be listed.
        for (const char* file : {"SPELLS.STD", "MAGIC.STD", "spells.bak", "Backup.std",
                                 "TEMPLATE.STD", "readme.txt", ".config"}) {
            std::ofstream(game + "/" + file) << "x";
        }
        path = FileTree::dos(game);
    }
    void TearDown() override {
        // With an error_code remove_all reports a failure instead of throwing, so the rest of
        // TearDown still runs.
        std::error_code ignored;
        std::filesystem::remove_all(base, ignored);
        ParkedPointerTest::TearDown();
    }

    std::string base;
    std::string path;
    FILE_VGA dialog{def_colors};
};

TEST_F(SampleFileDialogTest, WritesTheOpenDialog) {
    fill_screen(3);
    std::vector<std::string> files;
    bool saved = false;
    const FILELIST_TYPE& list = *dialog.file_list;
    dialog_steps(machine(), dialog,
                 {[&] {
                      machine().advance_ms(1000);
                      // The list's position is read when the step runs, after open() has been
                      // given the dialog's place.
                      machine().post_click(list.x + 30, list.y + 2 * list.row_height + 5);
                  },
                  [&] {
                      for (const char* e = dialog.file_list->get_head(); e != nullptr;
                           e = dialog.file_list->next()) {
                          files.emplace_back(e);
                      }
                      const std::string name = "sample-filedialog";
                      saved = machine().save_png(out_dir() + "/" + name + ".png");
                      if (const char* update = std::getenv("MORVANE_UPDATE_DOCS");
                          update != nullptr && std::string(update) == "1") {
                          EXPECT_TRUE(machine().save_png(std::string(MORVANE_SOURCE_DIR) +
                                                         "/docs/" + name + ".png"));
                      }
                      // Esc ends the dialog, and open() then returns 0.
                      EXPECT_TRUE(machine().post_key("Esc"));
                  }});
    EXPECT_EQ(dialog.open(100, 50, 0, "Load Spells", "Load", "C:\\ARENA2\\SPELLS.STD",
                          "STD (*.std)|*.std|All Files (*.*)|*.*", path.c_str()),
              0);
    EXPECT_TRUE(saved);
    EXPECT_EQ(files,
              (std::vector<std::string>{"Backup.std", "MAGIC.STD", "SPELLS.STD", "TEMPLATE.STD"}));
}
