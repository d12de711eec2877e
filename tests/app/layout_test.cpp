// The shipped layout, checked on the running editor: every control placed in
// the main window, on the screen, nothing overlapping, open lists over
// nothing that takes the mouse, everything drawn inside the window and the
// frame it lies in, the Debug window's parts inside it, and the form filled
// from the spell file. The editor starts once per process, so this file holds
// one test.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "app/about_debug.h"
#include "app/editor.h"
#include "app/finddialog.h"
#include "app/form_controls.h"
#include "app/startup.h"
#include "app/statusline.h"
#include "gui/gen_gui_draglist.h"
#include "gui/gen_gui_frame.h"
#include "headless_fixture.h"
#include "platform/graphics.h"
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

// The pixels a drawing call changes, found on two screens of different fills.
struct Extent {
    int x1 = 640, y1 = 480, x2 = -1, y2 = -1; // inclusive; empty when x2 < x1
    bool empty() const { return x2 < x1; }
    bool within(const Extent& o) const {
        return x1 >= o.x1 && y1 >= o.y1 && x2 <= o.x2 && y2 <= o.y2;
    }
    bool meets(const Extent& o) const {
        return !empty() && !o.empty() && x1 <= o.x2 && o.x1 <= x2 && y1 <= o.y2 && o.y1 <= y2;
    }
    std::string text() const {
        return "(" + std::to_string(x1) + "," + std::to_string(y1) + ")-(" + std::to_string(x2) +
               "," + std::to_string(y2) + ")";
    }
};

void fill_screen(int colour) {
    platform::setfillstyle(platform::SOLID_FILL, colour);
    platform::bar(0, 0, platform::screen_width - 1, platform::screen_height - 1);
}

int pixel(int x, int y) {
    return platform::framebuffer()[y * platform::screen_width + x];
}

template <class Draw>
Extent drawn(Draw draw) {
    Extent e;
    for (const int fill : {5, 13}) {
        fill_screen(fill);
        draw();
        for (int y = 0; y < platform::screen_height; ++y)
            for (int x = 0; x < platform::screen_width; ++x)
                if (pixel(x, y) != fill) {
                    e.x1 = std::min(e.x1, x);
                    e.y1 = std::min(e.y1, y);
                    e.x2 = std::max(e.x2, x);
                    e.y2 = std::max(e.y2, y);
                }
    }
    return e;
}

// The area of colour around (x, y) that its outline closes off, as drawn by draw.
template <class Draw>
Extent enclosed(Draw draw, int x, int y, int colour) {
    fill_screen(colour);
    draw();
    Extent e{x, y, x, y};
    while (e.x1 > 0 && pixel(e.x1 - 1, y) == colour)
        --e.x1;
    while (e.x2 < platform::screen_width - 1 && pixel(e.x2 + 1, y) == colour)
        ++e.x2;
    while (e.y1 > 0 && pixel(x, e.y1 - 1) == colour)
        --e.y1;
    while (e.y2 < platform::screen_height - 1 && pixel(x, e.y2 + 1) == colour)
        ++e.y2;
    return e;
}

// What the controls of window draw stays inside its inner area and, where it
// meets a frame, inside that frame and clear of its title.
void check_window_contents(WINDOW_TYPE& window, const std::string& name,
                           std::vector<std::string>& problems) {
    const Extent inner = enclosed([&] { window.draw_window(); }, window.x + window.width / 2,
                                  window.y + window.height / 2, window.back_color);
    struct Frame {
        FRAME_TYPE* frame;
        Extent outline, inside, title;
    };
    std::vector<Frame> frames;
    std::vector<std::pair<BASE_GUI*, Extent>> controls;
    for (BASE_GUI* control = window.head; control != nullptr; control = control->next) {
        const Extent extent = drawn([&] { control->draw(); });
        if (extent.empty())
            continue;
        const std::string which = name + " control " + std::to_string(control->id);
        if (!extent.within(inner))
            problems.push_back(which + " at " + extent.text() + " leaves the inner area " +
                               inner.text());
        if (auto* frame = dynamic_cast<FRAME_TYPE*>(control); frame != nullptr) {
            const Extent inside = enclosed([&] { frame->draw(); }, frame->x + frame->width / 2,
                                           frame->y + frame->height / 2, 5);
            const Extent title =
                frame->label != nullptr ? drawn([&] { frame->label->draw(); }) : Extent{};
            frames.push_back({frame, extent, inside, title});
        } else {
            controls.emplace_back(control, extent);
        }
    }
    for (const Frame& f : frames)
        for (const auto& [control, extent] : controls)
            if (extent.meets(f.outline) && (!extent.within(f.inside) || extent.meets(f.title)))
                problems.push_back(name + " control " + std::to_string(control->id) + " at " +
                                   extent.text() + " leaves frame " + std::to_string(f.frame->id) +
                                   " inside " + f.inside.text());
    for (std::size_t a = 0; a < frames.size(); ++a)
        for (std::size_t b = a + 1; b < frames.size(); ++b)
            if (frames[a].outline.meets(frames[b].outline))
                problems.push_back(name + " frames " + std::to_string(frames[a].frame->id) +
                                   " and " + std::to_string(frames[b].frame->id) + " meet");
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
    ASSERT_EQ(::chdir(dir.string().c_str()), 0);

    morvane_startup();
    platform::HeadlessBackend host;
    std::vector<std::string> problems;
    bool checked = false;
    std::string title_shown, title_modified;
    host.set_idle_hook([&] {
        if (checked)
            return;
        checked = true;
        std::vector<BASE_GUI*> placed;
        std::vector<std::pair<BASE_GUI*, std::string>> in_main;
        for (int i = 0; i < num_form_controls; ++i)
            in_main.emplace_back(form_control(i), form_control_names[i]);
        for (const NAMED_CONTROL& added : added_controls())
            if (added.control == &status_label)
                in_main.emplace_back(added.control, added.name);
        for (const auto& [control, name] : in_main) {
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
        check_window_contents(main_window, "main_window", problems);
        fit_debug_window();
        check_window_contents(debug_window, "debug_window", problems);
        for (BASE_GUI* part :
             {static_cast<BASE_GUI*>(&find_field), static_cast<BASE_GUI*>(&find_label),
              static_cast<BASE_GUI*>(&find_list)})
            if (part->parent != &find_window)
                problems.push_back("a part of the Find dialog is not in find_window");
        check_window_contents(find_window, "find_window", problems);
        // The host window's title names the file, and marks it while modified.
        title_shown = host.window_title();
        const std::string name = spell_name.text;
        spell_name.change_text("%s", "Edited");
        show_modified_state();
        title_modified = host.window_title();
        spell_name.change_text("%s", name.c_str());
        platform::request_close();
    });
    platform::set_backend(&host);
    EXPECT_EQ(morvane_main(MORVANE_BINARY_DIR), 0);
    platform::set_backend(nullptr);

    EXPECT_TRUE(checked);
    EXPECT_EQ(title_shown, "Morvane - spells.std");
    EXPECT_EQ(title_modified, "Morvane - spells.std *");
    EXPECT_EQ(problems, std::vector<std::string>{});
    EXPECT_EQ(main_window.count, num_form_controls); // the form and the status line
    EXPECT_STREQ(count_label.text, "Spell   1 of  12");
    EXPECT_STREQ(spell_name.text, "Ember Dart");
    EXPECT_EQ(spell_list[0].count(), num_effect_names);
    EXPECT_STREQ(spell_list[0].get_text(), "Damage Health");
    EXPECT_EQ(spell_name.max_length, 25);                // 24 characters of a name
    EXPECT_EQ(spell_list[0].text_field->max_length, 21); // 20 of an effect name
    std::error_code error;
    fs::remove_all(dir, error);
}

} // namespace
