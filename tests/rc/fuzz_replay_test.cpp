/*
 * Feeds byte strings to check_rc_bytes, the check function that is also handed to the corpus
 * replay, and expects it to accept them all. The inputs are the saved seeds, two files around the
 * size cap and 300 generated ones. One further test pins the set of controls in RC_FORM, so that
 * names used in inputs keep meeting controls of the expected types.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "fuzz_corpus.h"
#include "rc_fixture.h"
#include "rc_fuzz.h"

namespace rc_test {
namespace {

bool check(const std::string& bytes, std::string& why) {
    return check_rc_bytes(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size(), why);
}

TEST_F(RcTest, EveryCorpusSeedParses) {
    EXPECT_GT(replay_fuzz_corpus("rc", check_rc_bytes), 0);
}

TEST_F(RcTest, TheHarnessKnowsTheFileCap) {
    std::string why;
    // The first input fills the cap exactly with one unbroken line; the second is one byte over
    // it. Both must pass, so a refusal for size counts as correct behaviour and not as a failure.
    EXPECT_TRUE(check(std::string(RCDEF_FILE_LIMIT, 'x'), why)) << why;
    EXPECT_TRUE(check(std::string(RCDEF_FILE_LIMIT + 1, '\n'), why)) << why;
}

TEST_F(RcTest, TheFuzzFormHasTheEditorsControls) {
    RC_FORM form;
    ASSERT_EQ(form.controls.size(), 73u);
    EXPECT_EQ(form.controls.front().first, "next_button");
    EXPECT_EQ(form.controls[7].first, "main_window");
    EXPECT_EQ(form.controls.back().first, "file_label");
    const struct {
        const char* name;
        short type;
    } kinds[] = {{"spell_mag53", GUI_TYPE_TEXT_FIELD}, {"mag_label3", GUI_TYPE_LABEL},
                 {"spell_list2", GUI_TYPE_DRAGLIST},   {"frame3", GUI_TYPE_FRAME},
                 {"help_menu", GUI_TYPE_MENU},         {"main_window", GUI_TYPE_WINDOW},
                 {"del_button", GUI_TYPE_BUTTON},      {"target_list", GUI_TYPE_DRAGLIST}};
    for (const auto& k : kinds) {
        // The fatal assertion stops the test on an unknown name, since the next line dereferences
        // the same lookup.
        ASSERT_NE(form.get(k.name), nullptr) << k.name;
        EXPECT_EQ(form.get(k.name)->type, k.type) << k.name;
    }
}

// Random bytes, and random lines built from the file's own words.
TEST_F(RcTest, RandomFilesNeverBreakTheParser) {
    static const char* const words[] = {
        "control ",
        "end control",
        "CONTROL main_window",
        "control exit_button",
        "control spell_list1",
        "control file_menu",
        "control frame1",
        "open_in = ",
        "main_window",
        "frame1",
        "exit_button",
        ", ",
        ",",
        "\"",
        "=",
        "#",
        " ",
        "\t",
        "width = ",
        "x = ",
        "title = ",
        "text = ",
        "add_menu = ",
        "max_length = ",
        "-1",
        "0x7fff",
        "99999999999",
        "NULL",
        "list_height = ",
        "user_click = ",
        "exit_click",
        "bg_print",
        "text_color = ",
        "white",
        "\n",
        "\r\n",
        "\n\n",
    };
    // A fixed seed gives the same inputs on each run, so the round number in a failure message is
    // enough to reproduce it.
    std::mt19937 random(20261222);
    for (int round = 0; round < 300; ++round) {
        std::string bytes;
        const int size = static_cast<int>(random() % 2000);
        // Every third round is raw bytes, zeros included. The others chain words, which get past
        // the keyword matching far more often than noise does.
        if (round % 3 == 0) {
            for (int i = 0; i < size; ++i) {
                bytes.push_back(static_cast<char>(random() & 0xFF));
            }
        } else {
            // The last word is added whole, so the input may end a few bytes above size.
            while (static_cast<int>(bytes.size()) < size) {
                bytes += words[random() % std::size(words)];
            }
        }
        std::string why;
        ASSERT_TRUE(check(bytes, why)) << "round " << round << ": " << why;
    }
}

} // namespace
} // namespace rc_test
