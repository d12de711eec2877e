// When the running editor shows its screen: the first frame is the drawn
// form, and a typed key is shown as two small areas, not their bounding box.
// The editor starts once per process, so this file holds one test.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "app/editor.h"
#include "app/form_controls.h"
#include "app/startup.h"
#include "headless_fixture.h"
#include "platform/graphics.h"
#include "platform/hostfs.h"

namespace {

namespace fs = std::filesystem;

std::vector<std::uint8_t> screen() {
    const std::uint8_t* fb = platform::framebuffer();
    return {fb, fb + platform::screen_width * platform::screen_height};
}

TEST(FirstFrame, IsTheFormAndAKeyShowsOnlyWhatItChanged) {
    std::string pattern = (fs::temp_directory_path() / "morvane-frame-XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    const fs::path dir = pattern;
    fs::copy_file(fs::path(MORVANE_SOURCE_DIR) / "examples" / "spells.std", dir / "spells.std");
    ASSERT_EQ(::chdir(dir.string().c_str()), 0);

    morvane_startup();
    platform::HeadlessBackend host;
    std::vector<std::vector<std::uint8_t>> frames;
    host.set_present_hook([&] { frames.push_back(screen()); });
    std::vector<std::uint8_t> drawn;
    std::size_t frames_at_idle = 0;
    int step = 0;
    std::vector<platform::AreaList> key_areas;
    std::string name;
    host.set_idle_hook([&] {
        switch (step++) {
            case 0:
                drawn = screen();
                frames_at_idle = frames.size();
                host.post_click(100, 45); // into the Name field
                break;
            case 1:
                platform::take_dirty_areas();
                host.post_key("End");
                host.post_text("q"); // the first change: the name, and the file label's " *"
                break;
            case 2:
                key_areas.push_back(platform::take_dirty_areas());
                name = spell_name.text;
                host.post_key("Ctrl+z"); // nothing left to ask about at the close
                break;
            default:
                platform::request_close();
                break;
        }
    });
    platform::set_backend(&host);
    EXPECT_EQ(morvane_main(MORVANE_BINARY_DIR, platform::path_name(dir / "spells.std")), 0);
    platform::set_backend(nullptr);

    ASSERT_GE(frames_at_idle, 1u);
    EXPECT_EQ(frames.front(), drawn) << "the first frame shown is the form the editor waits on";
    EXPECT_EQ(frames_at_idle, 1u) << "nothing shown before it";
    EXPECT_TRUE(std::any_of(drawn.begin(), drawn.end(), [](std::uint8_t c) { return c != 0; }));

    ASSERT_EQ(key_areas.size(), 1u);
    EXPECT_EQ(name, "Ember Dartq");
    const platform::AreaList& areas = key_areas.front();
    ASSERT_GE(areas.size(), 2u) << "the Name field and the file label far below it";
    std::int64_t pixels = 0;
    for (std::size_t i = 0; i < areas.size(); ++i)
        pixels +=
            std::int64_t{areas[i].right - areas[i].left + 1} * (areas[i].bottom - areas[i].top + 1);
    const platform::ScreenArea box = areas.bounds();
    const std::int64_t box_pixels =
        std::int64_t{box.right - box.left + 1} * (box.bottom - box.top + 1);
    EXPECT_LT(pixels * 4, box_pixels) << "the areas hold a small part of their bounding box";
    std::error_code error;
    fs::remove_all(dir, error);
}

} // namespace
