// The morvane-script parser's fuzz check on its corpus, on lines that test
// the way back from a step to its line, and on random scripts.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <random>
#include <string>

#include "fuzz_corpus.h"
#include "script_fuzz.h"

namespace {

// Adapts a string to the byte pointer and length the check takes. The length is passed on, so zero
// bytes inside random scripts count too.
bool check(const std::string& text, std::string& why) {
    return check_script_bytes(reinterpret_cast<const std::uint8_t*>(text.data()), text.size(), why);
}

// Requires more than 0 replayed seeds, so a missing or empty corpus fails instead of passing
// unnoticed.
TEST(ScriptFuzzCorpus, EverySeedPassesTheCheck) {
    EXPECT_GT(replay_fuzz_corpus("script", check_script_bytes), 0);
}

// These lines have details that writing a step back could lose: double or trailing blanks, a hash
// inside text or a file name, CRLF endings, numbers at their limits.
TEST(ScriptFuzzCorpus, StepsWrittenBackParseToThemselves) {
    for (const char* script : {
             "type  two  blanks # and a hash\n",
             "type \n",
             "click 5\n",
             "click 0 10000\n",
             "dblclick spell_list1 # a comment\n",
             "snapshot shot.png   \n",
             "snapshot /abs/shot#1.png\n",
             "choose file_menu   Save  As  \n",
             "press middle\r\nrelease   right\n",
             "wait 1000000\n",
             "\n\n# only comments\n\n",
             "key Ctrl+Shift+Home\nkey +\n",
         }) {
        std::string why;
        EXPECT_TRUE(check(script, why)) << script << why;
    }
}

TEST(ScriptFuzzCorpus, RandomScriptsPassTheCheck) {
    static const char* const words[] = {
        "click ", "dblclick ", "move ", "press", "release", "key ",        "type ",     "choose ",
        "wait ",  "snapshot ", "close", "left",  "right",   "next_button", "file_menu", "Save As",
        "Esc",    "Shift+",    "Ctrl+", "F11",   "10",      "-3",          "99999",     " ",
        "  ",     "\t",        "#",     "\n",    "\r\n",    "x",
    };
    // The fixed seed gives the same scripts on every run, so a failing round can be repeated.
    std::mt19937 random(20261222);
    for (int round = 0; round < 500; ++round) {
        std::string text;
        const int size = static_cast<int>(random() % 200);
        // Rounds 0, 4, 8 and so on use raw bytes, 125 of the 500. The others join pieces of
        // commands, which get further into the parser.
        if (round % 4 == 0) {
            for (int i = 0; i < size; ++i)
                text.push_back(static_cast<char>(random() & 0xFF));
        } else {
            // The last piece may run past size: 198 characters plus next_button make 209. A size
            // of 0 leaves an empty script.
            while (static_cast<int>(text.size()) < size)
                text += words[random() % std::size(words)];
        }
        std::string why;
        ASSERT_TRUE(check(text, why)) << "round " << round << ": " << why;
    }
}

} // namespace
