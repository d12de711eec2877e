// The committed fuzz corpora, replayed by the ordinary tests.
#pragma once

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>

// A fuzz target's check of one input; false with the reason in `why`.
using FUZZ_CHECK =
    std::function<bool(const std::uint8_t* data, std::size_t size, std::string& why)>;

// Runs every file of fuzz/corpus/<name> through `check`, each failure an
// expectation that names the file; gives the number of files run.
inline int replay_fuzz_corpus(const std::string& name, const FUZZ_CHECK& check) {
    const std::filesystem::path corpus =
        std::filesystem::path(MORVANE_SOURCE_DIR) / "fuzz" / "corpus" / name;
    EXPECT_TRUE(std::filesystem::is_directory(corpus)) << corpus;
    int seeds = 0;
    std::error_code unreadable; // no folder: no seeds, which the caller's count shows
    for (const auto& entry : std::filesystem::directory_iterator(corpus, unreadable)) {
        if (!entry.is_regular_file())
            continue;
        std::ifstream in(entry.path(), std::ios::binary);
        std::ostringstream read;
        read << in.rdbuf();
        const std::string bytes = read.str();
        EXPECT_EQ(bytes.size(), entry.file_size()) << entry.path();
        std::string why;
        EXPECT_TRUE(check(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size(), why))
            << name << "/" << entry.path().filename().string() << ": " << why;
        ++seeds;
    }
    return seeds;
}
