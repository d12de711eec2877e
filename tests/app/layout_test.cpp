// The shipped layout, checked on the running editor: every control placed in
// the main window, on the screen, nothing overlapping, open lists over
// nothing that takes the mouse, and the form filled from the spell file.
// The editor starts once per process, so this file holds one test.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "app/morvane.h"
#include "app/startup.h"
#include "gui/gen_gui_draglist.h"
#include "headless_fixture.h"
#include "spells/spells.h"

namespace {

namespace fs = std::filesystem;

struct Box {
    int x1, y1, x2, y2; // inclusive
    bool overlaps(const Box& o) const {
        return x1 <= o.x2 && o.x1 <= x2 && y1 <= o.y2 && o.y1 <= y2;
    }
};

// What a control covers on the form: a text field with its title to the left.
Box covered(BASE_GUI* control) {
    Box box{control->x, control->y, control->x + control->width - 1,
            control->y + control->height - 1};
    if (auto* field = dynamic_cast<TEXT_FIELD*>(control); field != nullptr && field->title)
        box.x1 -= 3 + 8 * static_cast<int>(std::strlen(field->title));
    return box;
}

bool takes_mouse(BASE_GUI* control) {
    return control->enabled != 0 && control->type != GUI_TYPE_FRAME &&
           control->type != GUI_TYPE_LABEL;
}

TEST(Layout, TheShippedLayoutPlacesTheWholeFormTidily) {
    std::string pattern = (fs::temp_directory_path() / "morvane-layout-XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    const fs::path dir = pattern;
    fs::copy_file(fs::path(MORVANE_SOURCE_DIR) / "examples" / "spells.std", dir / "spells.std");
    ASSERT_EQ(::chdir(dir.c_str()), 0);

    morvane_startup();
    platform::HeadlessBackend host;
    std::vector<std::string> problems;
    bool checked = false;
    host.set_idle_hook([&] {
        if (checked)
            return;
        checked = true;
        std::vector<BASE_GUI*> placed;
        for (int i = 0; i < num_form_controls; ++i) {
            BASE_GUI* control = form_control(i);
            const std::string name = form_control_names[i];
            if (control == &main_window)
                continue;
            if (control->parent != &main_window) {
                problems.push_back(name + " is not in main_window");
                continue;
            }
            const Box box = covered(control);
            if (box.x1 < 0 || box.y1 < 0 || box.x2 > 639 || box.y2 > 479)
                problems.push_back(name + " leaves the screen");
            placed.push_back(control);
        }
        for (std::size_t a = 0; a < placed.size(); ++a)
            for (std::size_t b = a + 1; b < placed.size(); ++b) {
                if (placed[a]->type == GUI_TYPE_FRAME || placed[b]->type == GUI_TYPE_FRAME)
                    continue;
                if (covered(placed[a]).overlaps(covered(placed[b])))
                    problems.push_back("controls " + std::to_string(placed[a]->id) + " and " +
                                       std::to_string(placed[b]->id) + " overlap");
            }
        // An open list must stay on the screen and lie over no newer control
        // that takes the mouse, so that a click on it reaches the list.
        for (BASE_GUI* control : placed) {
            auto* drop = dynamic_cast<DRAGLIST_TYPE*>(control);
            if (drop == nullptr || drop->list == nullptr || drop->text_field == nullptr)
                continue;
            const Box list{drop->x, drop->text_field->y + drop->text_field->height,
                           drop->x + drop->list->width - 1,
                           drop->text_field->y + drop->text_field->height + drop->list->height};
            if (list.x2 > 639 || list.y2 > 479)
                problems.push_back("the list of control " + std::to_string(drop->id) +
                                   " leaves the screen");
            for (BASE_GUI* other : placed)
                if (other->id > drop->id && takes_mouse(other) && list.overlaps(covered(other)))
                    problems.push_back("the list of control " + std::to_string(drop->id) +
                                       " lies over control " + std::to_string(other->id));
        }
        platform::request_close();
    });
    platform::set_backend(&host);
    EXPECT_EQ(morvane_main(MORVANE_BINARY_DIR), 0);
    platform::set_backend(nullptr);

    EXPECT_TRUE(checked);
    EXPECT_EQ(problems, std::vector<std::string>{});
    EXPECT_EQ(main_window.count, num_form_controls - 1);
    EXPECT_STREQ(count_label.text, "Spell   1 of  12");
    EXPECT_STREQ(spell_name.text, "Ember Dart");
    EXPECT_EQ(spell_list1.count(), num_effect_names);
    EXPECT_STREQ(spell_list1.get_text(), "Damage Health");
    EXPECT_EQ(spell_name.max_length, 25);              // 24 characters of a name
    EXPECT_EQ(spell_list1.text_field->max_length, 22); // 21 of an effect name
    std::error_code error;
    fs::remove_all(dir, error);
}

} // namespace
