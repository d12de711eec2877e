/*
 * Replays the committed spell seeds through check_spell_bytes and requires at least one.
 */
#include <gtest/gtest.h>

#include "fuzz_corpus.h"
#include "spells_fuzz.h"

namespace {

TEST(SpellsFuzzCorpusTest, EverySeedPassesTheFuzzCheck) {
    EXPECT_GT(replay_fuzz_corpus("spells", check_spell_bytes), 0);
}

} // namespace
