/*
 * Replays the merge fuzz check on its corpus and runs the merge property check on 400 fixed seeds.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>

#include "fuzz_corpus.h"
#include "merge_fuzz.h"
#include "spelltool_fixture.h"

namespace {

using namespace tool_test;

TEST(SpelltoolMergeFuzzCorpus, EverySeedPassesTheFuzzCheck) {
    EXPECT_GT(replay_fuzz_corpus("merge", check_merge_bytes), 4);
}

} // namespace

namespace {

TEST(SpelltoolMergeProperty, MergesMadeToOrderGiveTheFileExpected) {
    // EXPECT lets the loop go on, so one run names each failing seed.
    for (std::uint32_t seed = 1; seed <= 400; ++seed) {
        std::string why;
        EXPECT_TRUE(check_merge_property(seed, why)) << why;
    }
}

} // namespace
