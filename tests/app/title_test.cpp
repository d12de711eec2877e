// The host window's title and the file label of a file whose name code page
// 437 cannot hold, beside another of the same form, on the running editor.
// The editor starts once per process, so this file holds one test.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "app/editor.h"
#include "app/form_controls.h"
#include "app/startup.h"
#include "file_bytes.h"
#include "headless_fixture.h"
#include "platform/dosdir.h"
#include "platform/hostfs.h"

namespace {

namespace fs = std::filesystem;

fs::path utf8_path(const std::string& text) {
    return fs::path(std::u8string(text.begin(), text.end()));
}

TEST(Title, NamesTheFileByItsRealNameAndSavesIt) {
    std::string pattern = (fs::temp_directory_path() / "morvane-title-XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    const fs::path dir = pattern;
    const fs::path folder = dir / utf8_path("Моды");
    fs::create_directory(folder);
    const fs::path file = folder / utf8_path("Мод.std");
    const fs::path twin = folder / utf8_path("Дом.std"); // "???.std" too, and sorts first
    fs::copy_file(fs::path(MORVANE_SOURCE_DIR) / "examples" / "spells.std", file);
    { std::ofstream(twin, std::ios::binary) << std::string(89, 'T'); }
    ASSERT_EQ(::chdir(dir.string().c_str()), 0);

    morvane_startup();
    platform::HeadlessBackend host;
    std::string title, label, count;
    bool seen = false;
    host.set_idle_hook([&] {
        if (seen)
            return;
        seen = true;
        title = host.window_title();
        label = file_label.text;
        count = count_label.text;
        save_menu(nullptr);
        platform::request_close();
    });
    platform::set_backend(&host);
    EXPECT_EQ(morvane_main(MORVANE_BINARY_DIR, platform::path_name(file)), 0);
    platform::set_backend(nullptr);

    std::string dos_dir;
    ASSERT_TRUE(platform::dos_path(platform::path_name(dir), dos_dir));
    EXPECT_EQ(title, "Morvane - Мод.std");
    EXPECT_EQ(label, dos_dir + "\\????\\???.std");
    EXPECT_EQ(count, "Spell   1 of  12");
    // The Save went to the file loaded, not to its twin.
    EXPECT_TRUE(fs::exists(folder / utf8_path("Мод.std.bak")));
    EXPECT_FALSE(fs::exists(folder / utf8_path("Дом.std.bak")));
    EXPECT_EQ(test_support::file_bytes(twin), std::string(89, 'T'));
    EXPECT_EQ(test_support::file_bytes(file),
              test_support::file_bytes(fs::path(MORVANE_SOURCE_DIR) / "examples" / "spells.std"));
    std::error_code error;
    fs::remove_all(dir, error);
}

} // namespace
