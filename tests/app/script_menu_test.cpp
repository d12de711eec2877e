// morvane-script's "choose" names a menu item by its label, the shortcut shown
// beside it left out.
#include <fstream>
#include <string>

#include "editor_fixture.h"

namespace editor_test {
namespace {

// The shipped layout, which shows Save's shortcut, with one after Exit too.
void write_with_shortcuts(std::string layout, const fs::path& file) {
    ASSERT_NE(layout.find("add_menu = \"Save\\tCtrl+S\","), std::string::npos);
    const std::string from = "\"Exit\",";
    const std::size_t at = layout.find("add_menu = " + from);
    ASSERT_NE(at, std::string::npos) << from;
    layout.replace(at + 11, from.size(), "\"Exit\\tAlt+X\",");
    std::ofstream(file) << layout;
}

TEST_F(EditorTest, ChooseFindsAnItemByItsLabel) {
    write_spells(dir / "spells.std", {"Alpha", "Beta"});
    write_with_shortcuts(read_file(fs::path(MORVANE_SOURCE_DIR) / "data" / "morvane.rc"),
                         dir / "morvane.rc");
    const std::string before = read_file(dir / "spells.std");

    const RunResult refused = run("choose file_menu Ctrl+S\n");
    EXPECT_EQ(refused.status, 2);
    EXPECT_NE(refused.errors.find("line 1: menu 'file_menu' has no item 'Ctrl+S'"),
              std::string::npos)
        << refused.errors;

    const RunResult saved = run("click spell_name\nkey End\ntype Z\nchoose file_menu Save\n"
                                "choose file_menu Exit\n");
    ASSERT_EQ(saved.status, 0) << saved.errors;
    EXPECT_NE(read_file(dir / "spells.std"), before);
    EXPECT_EQ(read_spells(dir / "spells.std").at(0).name, std::string("AlphaZ"));
    EXPECT_TRUE(fs::exists(dir / "spells.std.bak"));
}

} // namespace
} // namespace editor_test
