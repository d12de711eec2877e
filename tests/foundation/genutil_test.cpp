/*
 * Checks the module registry, a set of small character and number helpers, and objects that are
 * built on demand and destroyed at exit. The registry tests mostly use a local REG_TYPE, so they
 * can fill, empty or damage it without touching the global registry that the started modules
 * share. Refusals are read from err_code, warnings from a log opened by the fixture, and the
 * printed list from a temporary file. Destruction at exit can be seen only once a process ends, so
 * that test runs in a child and compares its output.
 */
#include "foundation/genutil.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "found_support.h"

namespace {

using found_test::ScratchTest;

// Returns what fwrite_modules writes, by way of an anonymous temporary file that disappears when
// it is closed.
std::string written_modules(REG_TYPE& reg, short flags) {
    std::FILE* file = std::tmpfile();
    reg.fwrite_modules(file, flags);
    // After writing, the file position equals the number of bytes written, so the string must be
    // sized before the rewind.
    std::string text(static_cast<std::size_t>(std::ftell(file)), '\0');
    std::rewind(file);
    EXPECT_EQ(std::fread(text.data(), 1, text.size(), file), text.size());
    std::fclose(file);
    return text;
}

void expect_program(REG_TYPE& reg, unsigned short index, const char* name, const char* version,
                    const char* date) {
    const REG_PROGRAM* program = reg.get_program(index);
    // A failed ASSERT leaves this helper and not the calling test; it is here to keep the lines
    // below from reading through a null pointer.
    ASSERT_NE(program, nullptr) << index;
    EXPECT_STREQ(program->name, name);
    EXPECT_STREQ(program->version, version);
    EXPECT_STREQ(program->author, "Vornick");
    EXPECT_STREQ(program->date, date);
}

TEST(Registry, RegistersItselfFirst) {
    REG_TYPE reg;
    EXPECT_EQ(reg.initialized, 1);
    EXPECT_EQ(reg.count_programs(), 1);
    expect_program(reg, 0, "GENUTIL", "1.0", "19 May 1998");
    reg.setup(); // a second set-up changes nothing
    EXPECT_EQ(reg.count_programs(), 1);
}

TEST(Registry, EarlyRegistrationKeepsGenutilFirst) {
    // Zeroed storage whose set-up has not run yet, as before start_genutil().
    REG_TYPE reg{REG_TYPE::zeroed};
    EXPECT_EQ(reg.initialized, 0);
    EXPECT_EQ(reg.count_programs(), 0);
    // Accepted although set-up has not run. Once it has, the registry's own entry must stand at
    // index 0 and this one at 1, whatever the order of the calls.
    ASSERT_EQ(reg.add_program("DBLLIST", "1.0", "Vornick", "20 May 1998"), 1);
    reg.setup(); // the registry's own start-up, coming later
    ASSERT_EQ(reg.count_programs(), 2);
    expect_program(reg, 0, "GENUTIL", "1.0", "19 May 1998");
    expect_program(reg, 1, "DBLLIST", "1.0", "20 May 1998");
}

TEST(Registry, GlobalRegistryListsTheStartedModules) {
    found_test::start_foundation();
    // A lower bound, GENUTIL and the three names below, so further modules may register without
    // breaking the test.
    ASSERT_GE(registry.count_programs(), 4);
    expect_program(registry, 0, "GENUTIL", "1.0", "19 May 1998");
    std::vector<std::string> names;
    for (unsigned short i = 0; i < registry.count_programs(); ++i)
        names.emplace_back(registry.get_program(i)->name);
    for (const char* name : {"GENMEM", "GENERR", "FILEUTIL"})
        EXPECT_EQ(std::count(names.begin(), names.end(), name), 1) << name;
    found_test::start_foundation(); // starting again registers nothing more
    // names was filled before the second start, so its size is the earlier count.
    EXPECT_EQ(registry.count_programs(), names.size());
}

TEST(Registry, TwentyModulesAtMost) {
    REG_TYPE reg;
    // The constructor has already used slot 0 for the registry itself, so 19 more entries, MOD1 to
    // MOD19, fill all 20 slots.
    for (int i = 1; i < 20; ++i) {
        const std::string name = "MOD" + std::to_string(i);
        ASSERT_EQ(reg.add_program(name.c_str(), "1", "Vornick", "today"), 1);
    }
    err_code = 0;
    EXPECT_EQ(reg.add_program("MOD20", "1", "Vornick", "today"), 0);
    EXPECT_EQ(err_code, 7);
    EXPECT_EQ(reg.count_programs(), 20);
    // The refused entry must not have overwritten the last slot.
    EXPECT_STREQ(reg.get_program(19)->name, "MOD19");
}

TEST(Registry, GetProgramChecksTheIndex) {
    REG_TYPE reg;
    reg.add_program("DBLLIST", "1.0", "Vornick", "20 May 1998");
    // Preset to something other than 0, to show that a successful lookup clears the code.
    err_code = 3;
    EXPECT_NE(reg.get_program(1), nullptr);
    EXPECT_EQ(err_code, 0);
    // With two programs the valid indexes are 0 and 1, so 2 is the first one refused, with code 5.
    EXPECT_EQ(reg.get_program(2), nullptr);
    EXPECT_EQ(err_code, 5);
    EXPECT_EQ(reg.get_program(65535), nullptr);
    reg.destroy();
    EXPECT_EQ(reg.count_programs(), 0);
    // destroy() empties the registry but leaves it marked as set up, so the state differs from the
    // zeroed one, where both values are 0.
    EXPECT_EQ(reg.initialized, 1);
    EXPECT_EQ(reg.programs[0], nullptr);
}

// The flags choose the lines under each number: 3 gives program and version, 12 gives date and
// creator, 15 gives all four, and 0 leaves just the heading with the count.
TEST(Registry, WritesTheModuleList) {
    REG_TYPE reg;
    reg.add_program("DBLLIST", "1.0", "Vornick", "20 May 1998");
    EXPECT_EQ(written_modules(reg, 15), "2 Modules currently in use.\n"
                                        "     1) Program: GENUTIL\n"
                                        "         Version: 1.0\n"
                                        "         Date: 19 May 1998\n"
                                        "         Created By: Vornick\n"
                                        "     2) Program: DBLLIST\n"
                                        "         Version: 1.0\n"
                                        "         Date: 20 May 1998\n"
                                        "         Created By: Vornick\n");
    EXPECT_EQ(written_modules(reg, 0), "2 Modules currently in use.\n");
    // Without the program line the first chosen line follows the number directly and keeps its own
    // indent, hence the wide gap after "1)".
    EXPECT_EQ(written_modules(reg, 4 | 8), "2 Modules currently in use.\n"
                                           "     1)          Date: 19 May 1998\n"
                                           "         Created By: Vornick\n"
                                           "     2)          Date: 20 May 1998\n"
                                           "         Created By: Vornick\n");
    reg.add_program(nullptr, "2", nullptr, nullptr);
    // The entry belongs to the registry, so it is deleted before its slot is cleared; clearing
    // alone would leak it. The emptied slot still counts as one of the three modules and gets its
    // own notice.
    delete reg.programs[1];
    reg.programs[1] = nullptr;
    EXPECT_EQ(written_modules(reg, 3), "3 Modules currently in use.\n"
                                       "     1) Program: GENUTIL\n"
                                       "         Version: 1.0\n"
                                       "     2) Pointer = NULL!\n"
                                       "     3) Program: NULL\n"
                                       "         Version: 2\n");
    err_code = 0;
    reg.fwrite_modules(nullptr, 15);
    EXPECT_EQ(err_code, 8);
}

class RegistryLog : public ScratchTest {};

TEST_F(RegistryLog, AnOccupiedSlotIsReplacedWithAWarning) {
    open_log();
    REG_TYPE reg;
    reg.add_program("OLD", "1", "Vornick", "then");
    // Lowering the count without clearing the slot makes the next add_program land on a pointer
    // that is still set.
    reg.num_programs = 1; // slot 1 still holds OLD
    ASSERT_EQ(reg.add_program("NEW", "2", "Vornick", "now"), 1);
    EXPECT_TRUE(logged_line("Warning: REG_TYPE::*programs[1] already exists!"));
    EXPECT_EQ(reg.count_programs(), 2);
    EXPECT_STREQ(reg.get_program(1)->name, "NEW");
    EXPECT_STREQ(reg.get_program(1)->date, "now");
}

TEST(Utilities, CharacterClasses) {
    struct Case {
        // An int, so that codes above 127 can be written in the table without a narrowing error.
        int ch;
        bool comment, printable, punctuation, extpunct;
    } cases[] = {
        {';', true, true, false, true},     {'#', true, true, false, false},
        {' ', false, true, true, true},     {'-', false, true, true, true},
        {'/', false, true, true, false},    {'\\', false, true, true, false},
        {'a', false, true, false, false},   {'~', false, true, false, false},
        {'!', false, true, false, true},    {'"', false, true, false, true},
        {'\'', false, true, false, true},   {'(', false, true, false, true},
        {')', false, true, false, true},    {',', false, true, false, true},
        {'.', false, true, false, true},    {':', false, true, false, true},
        {'?', false, true, false, true},    {'[', false, true, false, true},
        {']', false, true, false, true},    {'`', false, true, false, true},
        {'\t', false, false, false, false}, {31, false, false, false, false},
        {127, false, false, false, false},  {128, false, false, false, false},
        {251, false, false, false, false},  {252, false, false, false, true},
        {255, false, false, false, true},   {0, false, false, false, false},
    };
    for (const Case& c : cases) {
        // Where char is signed, 252 turns into -4, so the helpers must cope with negative
        // characters; 251 and 252 lie on either side of a limit of isextpunct.
        const char ch = static_cast<char>(c.ch);
        // The helpers are held to exactly 1 or 0, not just to any nonzero value.
        EXPECT_EQ(iscomment(ch), c.comment ? 1 : 0) << c.ch;
        EXPECT_EQ(isprintable(ch), c.printable ? 1 : 0) << c.ch;
        EXPECT_EQ(ispunctuation(ch), c.punctuation ? 1 : 0) << c.ch;
        EXPECT_EQ(isextpunct(ch), c.extpunct ? 1 : 0) << c.ch;
    }
}

TEST(Utilities, PowersSignsAndSwap) {
    struct Power {
        short n;
        unsigned short pow2;
        // An exponent that is negative or too large for the result type gives 0: 2 to the 16th is
        // 65536, too big for pow2 but fine for powl2, which in turn stops after 31.
        unsigned long powl2;
    } powers[] = {{-1, 0, 0},         {0, 1, 1},      {1, 2, 2},
                  {15, 32768, 32768}, {16, 0, 65536}, {31, 0, 2147483648UL},
                  {32, 0, 0},         {-32768, 0, 0}};
    for (const Power& p : powers) {
        EXPECT_EQ(pow2(p.n), p.pow2) << p.n;
        EXPECT_EQ(powl2(p.n), p.powl2) << p.n;
    }
    EXPECT_EQ(sign(-7), -1);
    EXPECT_EQ(sign(0), 0);
    EXPECT_EQ(sign(32767), 1);
    EXPECT_EQ(sign(-32768), -1);

    short a = 5, b = -300;
    swap(a, b);
    EXPECT_EQ(a, -300);
    EXPECT_EQ(b, 5);
    // Swapping a variable with itself must keep its value; an exclusive-or swap would turn it into
    // 0.
    swap(a, a);
    EXPECT_EQ(a, -300);
}

// At namespace scope, so that a lambda without captures can count in it.
int autorun_calls = 0;

TEST(Utilities, AutorunCallsItsFunction) {
    autorun_calls = 0;
    AUTORUN_TYPE run([] { ++autorun_calls; });
    EXPECT_EQ(autorun_calls, 1);
    // A null function is skipped, so the count stays at 1.
    AUTORUN_TYPE none(nullptr);
    EXPECT_EQ(autorun_calls, 1);
}

struct Noisy {
    explicit Noisy(const char* text) : name(text) { std::printf("build %s\n", name); }
    ~Noisy() { std::printf("destroy %s\n", name); }
    const char* name;
};

// constinit demands constant initialisation, so the holder is usable before any dynamic
// initialiser runs; the Noisy inside is not built until construct() is called.
constinit module_object<Noisy> first_object;
constinit module_object<Noisy> second_object;

TEST(ModuleObjects, BuiltOnceAndDestroyedInReverseAfterLaterExitRoutines) {
    const auto result = found_test::run_child([] {
        EXPECT_FALSE(first_object.constructed());
        first_object.construct("first");
        // The second call must return false and keep the object already there, which is why the
        // output later says "using first".
        if (first_object.construct("again"))
            std::puts("built twice");
        second_object.construct("second");
        // Exit routines run in reverse order of registration. This one is registered last and so
        // prints before second and then first are destroyed.
        std::atexit([] { std::puts("exit routine"); });
        std::printf("using %s\n", first_object.object().name);
        // Ends the child by way of its exit routines; std::_Exit would skip them and no "destroy"
        // line would appear.
        std::exit(0);
    });
    EXPECT_EQ(result.exit_code, 0);
    EXPECT_EQ(result.out, "build first\nbuild second\nusing first\n"
                          "exit routine\ndestroy second\ndestroy first\n");
}

} // namespace
