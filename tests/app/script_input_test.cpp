// What a modder types and turns on the editor, through morvane-script.
#include <string>
#include <vector>

#include "editor_fixture.h"

namespace editor_test {
namespace {

using ScriptInputTest = EditorTest;

// The Name field takes the letters of code page 437 as their bytes, shows them
// with the font's glyphs and saves them; a character outside it types nothing.
TEST_F(ScriptInputTest, AccentedLettersAreTypedShownAndSavedAsCodePageBytes) {
    write_spells(dir / "spells.std", {"Alpha", "Beta"});
    const RunResult result = run("click spell_name\n"
                                 "key End\n"
                                 "key Backspace\nkey Backspace\nkey Backspace\nkey Backspace\n"
                                 "key Backspace\n"
                                 "type Fr\xC3\xB6st\xC3\xA9 \xE2\x82\xAC\xC3\x91\n"
                                 "snapshot typed.png\n"
                                 "choose file_menu Save\n");
    ASSERT_EQ(result.status, 0) << result.errors;
    EXPECT_TRUE(shows(shot("typed.png"), "Fr\x94st\x82 \xA5"));
    const auto records = read_spells(dir / "spells.std");
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(std::string(records[0].name), "Fr\x94st\x82 \xA5");
    EXPECT_EQ(std::string(records[1].name), "Beta");
}

// The open effect list (nine rows from "Damage Health") scrolls three rows a
// notch under the pointer; letters typed into it select "Drain Agility".
TEST_F(ScriptInputTest, TheOpenEffectListScrollsAndSelectsByTypedLetters) {
    write_spells(dir / "spells.std", {"Alpha", "Beta"});
    const RunResult result = run("click spell_list1\n"
                                 "move 100 280\n"
                                 "snapshot open.png\n"
                                 "wheel 1\n"
                                 "snapshot scrolled.png\n"
                                 "wheel -1\n"
                                 "snapshot back.png\n"
                                 "type drain a\n"
                                 "snapshot typed.png\n"
                                 "key Enter\n"
                                 "click next_button\n"
                                 "choose file_menu Save\n");
    ASSERT_EQ(result.status, 0) << result.errors;
    const Screen open = shot("open.png");
    EXPECT_TRUE(shows(open, "Damage Stamina"));
    EXPECT_FALSE(shows(open, "Drain Willpower"));
    const Screen scrolled = shot("scrolled.png");
    EXPECT_FALSE(shows(scrolled, "Damage Stamina"));
    EXPECT_TRUE(shows(scrolled, "Drain Willpower"));
    EXPECT_TRUE(shows(scrolled, "Spell   1 of   2")) << "the wheel over the list steps no spell";
    EXPECT_EQ(shot("back.png"), open);
    EXPECT_TRUE(shows(shot("typed.png"), "Drain Agility", white)) << "selected";
    const auto records = read_spells(dir / "spells.std");
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[0].effects[0].type, 7);
    EXPECT_EQ(records[0].effects[0].subtype, 3);
}

} // namespace
} // namespace editor_test
