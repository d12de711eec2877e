// spelltool's CSV and JSON import fuzz check on its corpora, and on texts
// that differ from an export by a little.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>

#include "fuzz_corpus.h"
#include "import_fuzz.h"

namespace fs = std::filesystem;

namespace {

std::string read_text(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

bool check(FUZZ_FORMAT format, const std::string& text, std::string& why) {
    return check_import_bytes(format, reinterpret_cast<const std::uint8_t*>(text.data()),
                              text.size(), why);
}

struct CORPUS {
    const char* name;
    FUZZ_FORMAT format;
};
const CORPUS corpora[] = {{"csv", FUZZ_FORMAT::csv}, {"json", FUZZ_FORMAT::json}};

TEST(ImportFuzzCorpus, EverySeedPassesTheCheck) {
    for (const CORPUS& corpus : corpora) {
        const auto check = [&](const std::uint8_t* data, std::size_t size, std::string& why) {
            return check_import_bytes(corpus.format, data, size, why);
        };
        EXPECT_GT(replay_fuzz_corpus(corpus.name, check), 0) << corpus.name;
    }
}

// Exports with a few bytes changed: each either imports and comes back
// whole, or is refused with its place.
TEST(ImportFuzzCorpus, AlteredExportsPassTheCheck) {
    std::mt19937 random(20261222);
    const std::string alphabet = "0123456789-+.,;\"'{}[]: \n\rabcXYZ\\\t\xff\x80";
    for (const CORPUS& corpus : corpora) {
        const fs::path dir = fs::path(MORVANE_SOURCE_DIR) / "fuzz" / "corpus" / corpus.name;
        for (const auto& entry : fs::directory_iterator(dir)) {
            const std::string text = read_text(entry.path());
            for (int round = 0; round < 40 && !text.empty(); ++round) {
                std::string altered = text;
                for (int n = 0; n < 3; ++n)
                    altered[random() % altered.size()] = alphabet[random() % alphabet.size()];
                std::string why;
                ASSERT_TRUE(check(corpus.format, altered, why))
                    << corpus.name << "/" << entry.path().filename().string() << ", round " << round
                    << ": " << why;
            }
        }
    }
}

} // namespace
