// The question box: its look, its answers by click and key, and the window's close.
#include <functional>
#include <string>
#include <vector>

#include "gui/guivga_button.h"
#include "gui/guivga_label.h"
#include "gui/guivga_question.h"
#include "gui/guivga_window.h"
#include "parked_pointer_fixture.h"
#include "platform/backend.h"
#include "platform/conkbd.h"
#include "platform/mousedrv.h"

namespace {

// What the box should show, drawn from its parts at the places worked out by hand.
struct LOOK {
    short x, y, width, height;
    const char* title;
    const char* text;
    short button_width;
    std::vector<const char*> captions; // left to right, 16 pixels apart
    short focused;                     // index into captions
};

} // namespace

class QuestionTest : public ParkedPointerTest {
protected:
    void SetUp() override {
        ParkedPointerTest::SetUp();
        start_guivga_questionbox();
        pattern_screen();
        before = screen();
    }
    void TearDown() override {
        platform::set_close_handler(nullptr);
        platform::clear_close_request();
        ParkedPointerTest::TearDown();
    }

    // The screen with look drawn over the stripes; the stripes come back after.
    std::vector<std::uint8_t> expected(const LOOK& look) {
        WINDOW_VGA window(look.x, look.y, look.width, look.height, look.title, def_colors);
        window.draw_window();
        const short row = static_cast<short>(look.captions.size() * (look.button_width + 16) - 16);
        const short bx = static_cast<short>(look.x + (look.width - row) / 2);
        const short by = static_cast<short>(look.y + look.height - 18 - 18);
        for (std::size_t i = 0; i < look.captions.size(); ++i) {
            BUTTON_VGA button(look.button_width, 18, look.captions[i], nullptr, def_colors);
            button.move(static_cast<short>(bx + i * (look.button_width + 16)), by);
            button.has_focus = i == static_cast<std::size_t>(look.focused) ? 1 : 0;
            button.draw();
        }
        LABEL_VGA label(look.text, def_colors);
        label.move(static_cast<short>(look.x + 24), static_cast<short>(look.y + 38));
        label.draw();
        cursor->unfreeze();
        auto shot = screen();
        pattern_screen();
        return shot;
    }

    std::vector<std::uint8_t> before;
};

// "Save changes to SPELLS.STD?" is 216 pixels; three 96-pixel buttons 16 apart
// make a row of 320, so the box is 400 x 104 at (119, 187) with the buttons at
// x 159, 271 and 383, y 255.
TEST_F(QuestionTest, LooksLikeItsPartsAndRestoresTheScreen) {
    struct Case {
        const char* name;
        const char* first;
        const char* second;
        const char* third;
        LOOK look;
    };
    const Case cases[] = {
        {"three",
         "Save",
         "Don't Save",
         "Cancel",
         {119,
          187,
          400,
          104,
          "Exit",
          "Save changes to SPELLS.STD?",
          96,
          {"Save", "Don't Save", "Cancel"},
          0}},
        // Two buttons of the minimum 48, 64 apart: a row of 112 in a box of 192.
        {"two", "Yes", "No", nullptr, {223, 187, 192, 104, "Q", "Replace?", 48, {"Yes", "No"}, 0}},
        // Without the first caption the focus starts on the second.
        {"no first",
         nullptr,
         "Ok",
         "Cancel",
         {207, 187, 224, 104, "Q", "Replace?", 64, {"Ok", "Cancel"}, 0}},
    };
    for (const Case& c : cases) {
        const auto shown = expected(c.look);
        ::testing::AssertionResult look = ::testing::AssertionFailure() << "never looked";
        script({[&] {
            look = screen_is(shown, std::string("question-") + c.name);
            snapshot(std::string("question-open-") + c.name);
            machine().post_key("esc");
        }});
        const short answer =
            questionbox.open(-1, -1, c.look.title, c.first, c.second, c.third, "%s", c.look.text);
        EXPECT_TRUE(look) << c.name;
        EXPECT_EQ(answer, c.third != nullptr ? 2 : 1) << "Esc is the last button: " << c.name;
        EXPECT_TRUE(screen_is(before, std::string("question-closed-") + c.name)) << c.name;
    }
}

TEST_F(QuestionTest, AnswersByTheButtonClickedOrChosenWithEnter) {
    struct Case {
        const char* name;
        std::vector<std::function<void()>> steps;
        short answer;
    };
    const Case cases[] = {
        {"enter", {press("enter")}, 0},
        {"tab enter", {press("tab"), press("enter")}, 1},
        {"tab tab enter", {press("tab"), press("tab"), press("enter")}, 2},
        {"shift+tab enter", {press("shift+tab"), press("enter")}, 2},
        {"esc", {press("esc")}, 2},
        {"esc after tab", {press("tab"), press("esc")}, 2},
        {"click save", {click(159 + 48, 264)}, 0},
        {"click don't save", {click(271 + 48, 264)}, 1},
        {"click cancel", {click(383 + 48, 264)}, 2},
        // Letters answer nothing, unlike the prompt's y and n.
        {"letters",
         {[] { machine().post_text("sdnyc"); }, click(100, 100), click(159 + 48, 240),
          press("down"), press("right"), press("esc")},
         2},
    };
    for (const Case& c : cases) {
        script(c.steps);
        EXPECT_EQ(questionbox.open(-1, -1, "Exit", "Save", "Don't Save", "Cancel",
                                   "Save changes to %s?", "SPELLS.STD"),
                  c.answer)
            << c.name;
        EXPECT_TRUE(machine().input_used_up()) << c.name;
        EXPECT_EQ(keyboard.key_code, 0) << "the closing key stays with the box: " << c.name;
        EXPECT_EQ(keyboard.key_char, 0) << c.name;
        EXPECT_TRUE(screen_is(before, std::string("question-") + c.name)) << c.name;
    }
}

TEST_F(QuestionTest, WithoutACaptionItShowsNothing) {
    machine().post_key("enter");
    EXPECT_EQ(questionbox.open(-1, -1, "Exit", nullptr, nullptr, nullptr, "Quit?"), -1);
    EXPECT_TRUE(screen_is(before, "question-none"));
    keyboard.check();
    EXPECT_EQ(keyboard.get_enter_state(), 1) << "the key is still the caller's";
}

// The editor turns the window's close into an Esc fed at every poll and lets
// go of held buttons; the box ends as Cancel, also with a button held down on
// "Save" when the window closes.
TEST_F(QuestionTest, ClosingTheWindowIsCancel) {
    platform::set_close_handler([] {
        if (platform::keys_waiting() == 0) {
            platform::key_feed({27, 1});
        }
        const int held = platform::mouse_driver_state().button_bits;
        for (int button = 0; button < 3; ++button) {
            if ((held & (1 << button)) != 0) {
                platform::mouse_feed_button(button, false);
            }
        }
        platform::clear_close_request();
        platform::request_close();
    });
    struct Case {
        const char* name;
        std::vector<std::function<void()>> steps;
    };
    const Case cases[] = {
        {"closed", {[] { platform::request_close(); }}},
        {"closed while pressing save",
         {[] {
              machine().post_mouse_move(159 + 48, 264);
              machine().post_mouse_button(0, true);
          },
          [] {
              EXPECT_EQ(questionbox.buttons[0]->pressed, 1);
              platform::request_close();
          }}},
    };
    for (const Case& c : cases) {
        script(c.steps);
        EXPECT_EQ(questionbox.open(-1, -1, "Exit", "Save", "Don't Save", "Cancel", "Save?"), 2)
            << c.name;
        platform::clear_close_request();
        machine().clear_input();
        EXPECT_TRUE(screen_is(before, std::string("question-") + c.name)) << c.name;
    }
    platform::set_close_handler(nullptr);
}
