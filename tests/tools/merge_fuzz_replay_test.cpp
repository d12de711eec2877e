/*
 * Runs each regular file of the merge corpus through check_merge_bytes, so a stored seed that
 * breaks the check fails in an ordinary test run.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>

#include "merge_fuzz.h"
#include "tool_fixture.h"

namespace {

using namespace tool_test;

TEST(SpelltoolMergeFuzzCorpus, EverySeedPassesTheFuzzCheck) {
    const fs::path corpus = fs::path(MORVANE_SOURCE_DIR) / "fuzz" / "corpus" / "merge";
    ASSERT_TRUE(fs::is_directory(corpus)) << corpus;
    int seeds = 0;
    for (const auto& entry : fs::directory_iterator(corpus)) {
        if (!entry.is_regular_file()) {
            continue;
        }
        const Bytes bytes = read_all(entry.path());
        std::string why;
        EXPECT_TRUE(check_merge_bytes(reinterpret_cast<const std::uint8_t*>(bytes.data()),
                                      bytes.size(), why))
            << entry.path().filename() << ": " << why;
        ++seeds;
    }
    // Without a minimum, an empty directory would pass with nothing checked; at least five seeds
    // must be present.
    EXPECT_GT(seeds, 4);
}

} // namespace
