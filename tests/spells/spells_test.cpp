/*
 * Checks the global table spells_std against files of 89-byte records, mostly by loading bytes,
 * changing the table, saving it and comparing the saved bytes with those expected. The fixture
 * gives each test a directory of its own and empties the table first, because the table, err_code
 * and the safe save's state outlive a single test. A refused load must return 0, set err_code and
 * leave the table as it was, which a later save to another name proves byte by byte.
 */
#include "spells/spells.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <set>
#include <stdexcept>
#include <string>
#include <unistd.h>

#include "../foundation/found_support.h"
#include "foundation/fileutil.h"
#include "foundation/generr.h"
#include "foundation/safesave.h"

namespace fs = std::filesystem;

namespace {

using Bytes = std::string;
using found_test::read_text;
using found_test::write_bytes;

// The seed fixes the bytes, so a failing case gives the same file on the next run. Each byte is
// the low 8 bits of one draw.
Bytes random_bytes(size_t size, unsigned seed) {
    std::mt19937 random(seed);
    Bytes bytes(size, '\0');
    for (char& b : bytes) {
        b = static_cast<char>(random() & 0xFF);
    }
    return bytes;
}

class SpellsTest : public ::testing::Test {
protected:
    void SetUp() override {
        start_generr();
        start_spells();
        safesave.new_run();
        // mkdtemp writes the final name over the X's in place, so the pattern has to be a string
        // that can be changed.
        std::string pattern = (fs::temp_directory_path() / "spells-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        dir = pattern;
        spells_std.destroy();
    }
    void TearDown() override { fs::remove_all(dir); }

    // Loads `bytes` as a spell file of the global table.
    boolean load_bytes(const Bytes& bytes, const char* name = "spells.std") {
        // A second call with the same name overwrites the file of the first; tests that need the
        // earlier file pass another name.
        write_bytes(dir / name, bytes);
        return spells_std.load((dir / name).string().c_str());
    }

    fs::path dir;
};

// Byte i holds i + 1, so an expected value gives away its offset: icon 73 lies at offset 72. The
// file groups the effects' fields by kind: three type and subtype pairs, then the durations from
// 14, the chances from 23 and the magnitudes from 32.
TEST_F(SpellsTest, RecordLayoutByteForByte) {
    Bytes file(89, '\0');
    for (int i = 0; i < 89; ++i) {
        file[i] = static_cast<char>(i + 1);
    }
    file[0] = '\xFF';                 // E1 type -1
    file[6] = static_cast<char>(200); // element, widened without sign
    file[8] = '\xFB';                 // cost FB FF = -5
    file[9] = '\xFF';
    ASSERT_EQ(load_bytes(file), 1);
    ASSERT_EQ(spells_std.num_spells, 1);
    const SPELLS_STD_RECORD& r = spells_std.records[0];
    EXPECT_EQ(r.effects[0].type, -1);
    EXPECT_EQ(r.effects[0].subtype, 2);
    EXPECT_EQ(r.effects[1].type, 3);
    EXPECT_EQ(r.effects[2].subtype, 6);
    EXPECT_EQ(r.element, 200);
    EXPECT_EQ(r.target, 8);
    EXPECT_EQ(r.cost, -5);
    // Words are stored low byte first: offset 10 holds 0x0B and offset 11 holds 0x0C, which read
    // as 0x0C0B.
    EXPECT_EQ(r.extra_word1, 0x0C0B);
    EXPECT_EQ(r.extra_word2, 0x0E0D);
    EXPECT_EQ(r.effects[0].duration[0], 15);
    EXPECT_EQ(r.effects[1].duration[0], 18);
    EXPECT_EQ(r.effects[2].duration[2], 23);
    EXPECT_EQ(r.effects[0].chance[0], 24);
    EXPECT_EQ(r.effects[2].chance[2], 32);
    EXPECT_EQ(r.effects[0].magnitude[0], 33);
    EXPECT_EQ(r.effects[1].magnitude[0], 38);
    // Five magnitude bytes per effect: the last one is at 32 + 2 * 5 + 4 = 46 and so holds 47. The
    // 25 name bytes follow at 47.
    EXPECT_EQ(r.effects[2].magnitude[4], 47);
    EXPECT_EQ(r.name[0], 48);
    EXPECT_EQ(r.name[24], 72);
    EXPECT_EQ(r.icon, 73);
    EXPECT_EQ(r.index, 74);
    EXPECT_EQ(r.extra_word3, 0x4C4B);
    EXPECT_EQ(r.extra_long[0], 0x504F4E4Du);
    EXPECT_EQ(r.extra_long[1], 0x54535251u);
    EXPECT_EQ(r.extra_long[2], 0x58575655u);
    EXPECT_EQ(r.extra_byte, 89);

    // Saving must give back the extra fields too, not just those with a meaning to the editor.
    ASSERT_EQ(spells_std.save((dir / "out.std").string().c_str()), 1);
    EXPECT_EQ(read_text(dir / "out.std"), file);
}

TEST_F(SpellsTest, RandomRecordsRoundTripByteIdentical) {
    // Both ends of the table are covered: no records at all, and 199 and 200 around the last slot.
    // Random bytes also show that odd field values are neither corrected nor refused on the way
    // through.
    for (int records : {0, 1, 2, 57, 199, 200}) {
        SCOPED_TRACE(records);
        const Bytes file = random_bytes(static_cast<size_t>(records) * 89, 1000u + records);
        ASSERT_EQ(load_bytes(file), 1);
        EXPECT_EQ(spells_std.num_spells, records);
        ASSERT_EQ(spells_std.save((dir / "copy.std").string().c_str()), 1);
        EXPECT_EQ(read_text(dir / "copy.std"), file);
    }
}

TEST_F(SpellsTest, SizesDecideRecordCount) {
    struct Case {
        size_t size;
        short records;
    };
    // 183 is 2 * 89 + 5, so two records and 5 bytes over. 17800 is 200 * 89, and 17888 is the
    // largest size still taken: one byte more would make a 201st record.
    for (const Case& c : {Case{0, 0}, Case{88, 0}, Case{89, 1}, Case{183, 2}, Case{17711, 199},
                          Case{17800, 200}, Case{17803, 200}, Case{17888, 200}}) {
        SCOPED_TRACE(c.size);
        const Bytes file = random_bytes(c.size, static_cast<unsigned>(c.size));
        // A value no load here is expected to set, so the 0 afterwards shows that a successful
        // load clears err_code.
        err_code = 99;
        ASSERT_EQ(load_bytes(file), 1);
        EXPECT_EQ(err_code, 0);
        EXPECT_EQ(spells_std.num_spells, c.records);
        ASSERT_EQ(spells_std.save((dir / "saved.std").string().c_str()), 1);
        // A trailing partial record is written back, also after 200 records.
        EXPECT_EQ(read_text(dir / "saved.std"), file);
    }
}

// A save killed at its cut (a file of two names is written in place) is
// finished by the next load, by either name.
TEST_F(SpellsTest, LoadFinishesASaveKilledHalfway) {
#if defined(_WIN32)
    GTEST_SKIP() << "the killed save's files stay open, and Windows removes no open file "
                    "(the safe save's journal tests run there)";
#else
    const Bytes old = random_bytes(5 * 89, 3);
    ASSERT_EQ(load_bytes(old), 1);
    // The second name for the same file is what makes the save write in place instead of replacing
    // it.
    fs::create_hard_link(dir / "spells.std", dir / "other.std");
    spells_std.num_spells = 2;
    spells_std.records[0].cost = 1234;
    // The cost 1234 is 0x04D2, stored as D2 04 at offsets 8 and 9. With 8 bytes before it and 168
    // after it, the expected file is 178 bytes, two records.
    const Bytes fresh = old.substr(0, 8) + "\xd2\x04" + old.substr(10, 2 * 89 - 10);
    struct Kill {
        // The exception leaves save at the point where it would cut the file to its new length, so
        // the steps after the cut don't run.
        static int truncate(int, unsigned long) { throw std::runtime_error("killed"); }
    };
    // A copy of the system's operations, so that truncate alone differs and the writes before it
    // are real.
    SAFESAVE_OPS killing = system_safesave_ops;
    killing.truncate = Kill::truncate;
    safesave.ops = &killing;
    EXPECT_THROW(spells_std.save((dir / "spells.std").string().c_str()), std::runtime_error);
    // Put back before the load, which needs a working truncate to finish the save, and before
    // killing goes out of scope.
    safesave.ops = &system_safesave_ops;
    const Bytes left = read_text(dir / "spells.std");
    ASSERT_EQ(left.size(), old.size()); // the new records, then the old ones' tail
    EXPECT_NE(left, old);

    // Emptied so that the two records and the cost checked below can come from the file alone.
    spells_std.destroy();
    ASSERT_EQ(spells_std.load((dir / "other.std").string().c_str()), 1);
    EXPECT_EQ(spells_std.num_spells, 2);
    EXPECT_EQ(spells_std.records[0].cost, 1234);
    // Loaded by one name and read by the other: the shared file itself was finished, down to its
    // shorter length.
    EXPECT_EQ(read_text(dir / "spells.std"), fresh);
#endif
}

TEST_F(SpellsTest, TooManyRecordsRefusedAndTableKept) {
    const Bytes kept = random_bytes(3 * 89, 7);
    ASSERT_EQ(load_bytes(kept), 1);
    // 201 * 89 = 17889 is the smallest size refused; the second size adds a partial record, which
    // must not change the answer.
    for (size_t size : {size_t{201 * 89}, size_t{201 * 89 + 40}, size_t{300 * 89}}) {
        SCOPED_TRACE(size);
        // Cleared in each round, so the code and reason checked come from this load and not from
        // the round before.
        err_code = 0;
        errno = 0;
        EXPECT_EQ(load_bytes(random_bytes(size, 8), "big.std"), 0);
        EXPECT_EQ(err_code, 112);
        EXPECT_EQ(errno, FILE_TOO_LARGE);
        EXPECT_EQ(spells_std.num_spells, 3);
        ASSERT_EQ(spells_std.save((dir / "after.std").string().c_str()), 1);
        EXPECT_EQ(read_text(dir / "after.std"), kept);
    }
}

TEST_F(SpellsTest, LoadFailuresKeepTable) {
    const Bytes kept = random_bytes(2 * 89, 9);
    ASSERT_EQ(load_bytes(kept), 1);
    fs::create_directory(dir / "folder");
    // code is the expected err_code and reason the expected errno. The path cases share code 1, so
    // errno is what tells them apart.
    struct Case {
        const char* name;
        std::string path;
        unsigned short code;
        int reason;
    };
    std::vector<Case> cases = {
        {"missing file", (dir / "none.std").string(), 1, ENOENT},
        {"directory", (dir / "folder").string(), 1, EISDIR},
        {"missing directory", (dir / "no" / "spells.std").string(), 1, ENOENT},
    };
#if defined(_WIN32)
    cases.push_back({"device", "NUL", 1, FILE_NOT_REGULAR});
#else
    // Neither waits for a writer nor reads without end: both are refused at once.
    ASSERT_EQ(::mkfifo((dir / "fifo.std").string().c_str(), 0600), 0);
    cases.push_back({"fifo", (dir / "fifo.std").string(), 1, FILE_NOT_REGULAR});
    cases.push_back({"endless device", "/dev/zero", 1, FILE_NOT_REGULAR});
#endif
    for (const Case& c : cases) {
        err_code = 0;
        errno = 0;
        EXPECT_EQ(spells_std.load(c.path.c_str()), 0) << c.name;
        EXPECT_EQ(err_code, c.code) << c.name;
        EXPECT_EQ(errno, c.reason) << c.name;
        EXPECT_EQ(spells_std.num_spells, 2) << c.name;
    }
    // A null path has a code of its own, 8, for load and save alike, and leaves the table's count
    // alone.
    err_code = 0;
    EXPECT_EQ(spells_std.load(nullptr), 0);
    EXPECT_EQ(err_code, 8);
    EXPECT_EQ(spells_std.save(nullptr), 0);
    EXPECT_EQ(err_code, 8);
    EXPECT_EQ(spells_std.num_spells, 2);
    ASSERT_EQ(spells_std.save((dir / "after.std").string().c_str()), 1);
    EXPECT_EQ(read_text(dir / "after.std"), kept);
}

// The file has two bytes for the cost, so a larger value comes back changed: 0x70 is written
// first, then 0x11, and the load reads 0x1170.
TEST_F(SpellsTest, CostKeepsLowSixteenBits) {
    ASSERT_EQ(load_bytes(random_bytes(89, 3)), 1);
    spells_std.records[0].cost = 70000; // 70000 - 65536 = 4464 = 0x1170
    ASSERT_EQ(spells_std.save((dir / "cost.std").string().c_str()), 1);
    const Bytes saved = read_text(dir / "cost.std");
    EXPECT_EQ(static_cast<unsigned char>(saved[8]), 0x70);
    EXPECT_EQ(static_cast<unsigned char>(saved[9]), 0x11);
    ASSERT_EQ(spells_std.load((dir / "cost.std").string().c_str()), 1);
    EXPECT_EQ(spells_std.records[0].cost, 4464);
}

// Saving no records is not refused: it leaves a file of 0 bytes, and the two records it replaced
// survive in the .bak file.
TEST_F(SpellsTest, EmptyTableSavesEmptyFile) {
    write_bytes(dir / "old.std", random_bytes(2 * 89, 4));
    spells_std.destroy();
    ASSERT_EQ(spells_std.save((dir / "old.std").string().c_str()), 1);
    EXPECT_EQ(read_text(dir / "old.std"), "");
    EXPECT_EQ(read_text(dir / "old.std.bak").size(), 2u * 89);
}

TEST_F(SpellsTest, DosNamesFindFilesWhateverTheirCase) {
    fs::create_directory(dir / "Arena2");
    const Bytes file = random_bytes(4 * 89, 5);
    write_bytes(dir / "Arena2" / "SPELLS.STD", file);
#if defined(_WIN32)
    std::string dos = dir.string(); // the drive is the real one
#else
    // The path turns into a DOS one with a drive letter and backslashes, and its last two parts
    // are given in lower case although the disk has Arena2 and SPELLS.STD. Load and save must both
    // find the real entry.
    std::string dos = "C:" + dir.string();
#endif
    for (char& ch : dos) {
        ch = ch == '/' ? '\\' : ch;
    }
    const std::string name = dos + "\\arena2\\spells.std";
    ASSERT_EQ(spells_std.load(name.c_str()), 1);
    EXPECT_EQ(spells_std.num_spells, 4);

    spells_std.records[1].icon = 42;
    ASSERT_EQ(spells_std.save(name.c_str()), 1);
    // The existing file is replaced; no second file of another case appears.
    EXPECT_EQ(std::set<std::string>({"SPELLS.STD", "SPELLS.STD.bak"}), [&] {
        // A set sorts the names, so the order in which the directory lists them does not matter.
        std::set<std::string> names;
        for (const auto& e : fs::directory_iterator(dir / "Arena2")) {
            names.insert(e.path().filename().string());
        }
        return names;
    }());
    Bytes expected = file;
    // Record 1 starts at 89 and the icon is 72 bytes into a record, so one byte, at 161, may
    // differ from the loaded file.
    expected[89 + 72] = 42;
    EXPECT_EQ(read_text(dir / "Arena2" / "SPELLS.STD"), expected);
    EXPECT_EQ(read_text(dir / "Arena2" / "SPELLS.STD.bak"), file);
}

// The save reports code 1 and does not create the missing directory on its way.
TEST_F(SpellsTest, SaveIntoMissingDirectoryFails) {
    ASSERT_EQ(load_bytes(random_bytes(89, 6)), 1);
    err_code = 0;
    EXPECT_EQ(spells_std.save((dir / "gone" / "spells.std").string().c_str()), 0);
    EXPECT_EQ(err_code, 1);
    EXPECT_FALSE(fs::exists(dir / "gone"));
}

TEST_F(SpellsTest, SaveLogsItsOpenAndLeavesTheReasonInErrno) {
    found_test::start_foundation();
    const fs::path log = dir / "morvane.log";
    open_log_file(log.string().c_str());
    ASSERT_EQ(load_bytes(random_bytes(2 * 89, 7)), 1);
    const std::string name = (dir / "spells.std").string();
    EXPECT_EQ(spells_std.save(name.c_str()), 1);
    fs::create_directory(dir / "folder");
    // A reason that the failure below does not have, so finding EISDIR afterwards proves that save
    // set errno itself.
    errno = EINVAL;
    err_code = 0;
    EXPECT_EQ(spells_std.save((dir / "folder").string().c_str()), 0);
    // Copied at once, since closing the log may change errno.
    const int error = errno;
    EXPECT_EQ(err_code, 1);
    close_log_file();
    EXPECT_EQ(error, EISDIR) << std::strerror(error);

    const auto lines = found_test::log_messages(log);
    const auto open = std::find(lines.begin(), lines.end(),
                                "Attempting to open file '" + name + "' in mode 'wb'");
    ASSERT_NE(open, lines.end());
    // The search starts at the open line, so the saved line must come after it. 178 is 2 * 89.
    EXPECT_NE(std::find(open, lines.end(), "Saved file " + name + " (178 bytes)"), lines.end());
}

TEST_F(SpellsTest, SlotsBeyondCountKeepContents) {
    ASSERT_EQ(load_bytes(random_bytes(3 * 89, 10)), 1);
    // Taken by value, because a reference would follow the slot through the next load and the
    // comparison would prove nothing.
    const SPELLS_STD_RECORD third = spells_std.records[2];
    ASSERT_EQ(load_bytes(random_bytes(1 * 89, 11)), 1);
    EXPECT_EQ(spells_std.num_spells, 1);
    unsigned char before[89], after[89];
    // Encoding both compares the fields as the file holds them and keeps padding inside the struct
    // out of it.
    encode_spell(third, before);
    encode_spell(spells_std.records[2], after);
    EXPECT_EQ(Bytes(before, before + 89), Bytes(after, after + 89));
}

TEST(SpellTypeTest, NewSlotIsEmpty) {
    SPELLS_STD_RECORD record;
    for (const SPELL_TYPE& effect : record.effects) {
        EXPECT_EQ(effect.type, -1);
        EXPECT_EQ(effect.subtype, -1);
        // The cast turns subtype -1 into 255, and the pair must still give -1, the value for no
        // effect.
        EXPECT_EQ(effect_value(effect.type, static_cast<unsigned char>(effect.subtype)), -1);
    }
}

} // namespace
