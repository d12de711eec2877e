// The recovery copy is hidden as the system marks hidden files: a leading
// dot everywhere, and on Windows the hidden attribute too, also after it is
// written again.
#include <gtest/gtest.h>
#include <unistd.h>
#if defined(_WIN32)
#include <windows.h>
#endif

#include <cstring>
#include <filesystem>
#include <memory>
#include <string>

#include "app/recovery.h"
#include "foundation/fileutil.h"
#include "foundation/generr.h"
#include "foundation/genutil.h"
#include "foundation/safesave.h"
#include "platform/hostfs.h"

namespace {

namespace fs = std::filesystem;

// Looks only at the last path component, so a dotted parent directory does not count. Outside
// Windows just the name is tested, not the disk.
bool marked_hidden(const std::string& file) {
#if defined(_WIN32)
    const DWORD attributes = GetFileAttributesW(platform::wide_name(file).c_str());
    // The failure value has every bit set, so the hidden bit alone would pass for a file that
    // cannot be queried.
    if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_HIDDEN) == 0)
        return false;
#endif
    return platform::path_name(platform::fs_path(file).filename()).starts_with(".");
}

TEST(RecoveryCopy, IsHiddenAndStaysHidden) {
    start_genutil();
    start_generr();
    start_fileutil();
    start_safesave();
    std::string pattern = (fs::temp_directory_path() / "morvane-hidden-XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    // Copied only now, because mkdtemp writes the real name over the X's in place.
    const fs::path root = pattern;
    auto table = std::make_unique<SPELLS_STD_TYPE>();
    table->num_spells = 1;
    std::strncpy(table->records[0].name, "Bolt", 24);
    RECOVERY_INFO info;
    info.host_path = platform::path_name(root / "spells.std");
    info.spell_name = "spells.std";
    // The host path stays the same, so the second pass writes "Frost" where the copy holding
    // "Bolt" already exists.
    for (const char* name : {"Bolt", "Frost"}) {
        std::strncpy(table->records[0].name, name, 24);
        const std::string written = write_recovery(info, *table);
        ASSERT_FALSE(written.empty()) << name;
        EXPECT_TRUE(marked_hidden(written)) << name;
        // Fresh objects each pass, so a matching name must come from this read.
        auto back = std::make_unique<SPELLS_STD_TYPE>();
        RECOVERY_INFO read;
        std::string why;
        ASSERT_EQ(read_recovery(info.host_path, read, *back, why), RECOVERY_STATE::found) << why;
        EXPECT_STREQ(back->records[0].name, name);
    }
    // With an error code, a failed removal does not throw.
    std::error_code error;
    fs::remove_all(root, error);
}

} // namespace
