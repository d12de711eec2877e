#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "spells_fuzz.h"

namespace fs = std::filesystem;

namespace {

TEST(SpellsFuzzCorpusTest, EverySeedPassesTheFuzzCheck) {
    const fs::path corpus = fs::path(MORVANE_SOURCE_DIR) / "fuzz" / "corpus" / "spells";
    ASSERT_TRUE(fs::is_directory(corpus)) << corpus;
    int seeds = 0;
    for (const auto& entry : fs::directory_iterator(corpus)) {
        if (!entry.is_regular_file()) {
            continue;
        }
        std::vector<char> bytes(static_cast<size_t>(entry.file_size()));
        std::ifstream in(entry.path(), std::ios::binary);
        in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        ASSERT_TRUE(in || bytes.empty()) << entry.path();
        std::string why;
        EXPECT_TRUE(check_spell_bytes(reinterpret_cast<const std::uint8_t*>(bytes.data()),
                                      bytes.size(), why))
            << entry.path().filename() << ": " << why;
        ++seeds;
    }
    EXPECT_GT(seeds, 0);
}

} // namespace
