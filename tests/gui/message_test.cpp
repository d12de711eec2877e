// The message, prompt, input and question boxes: sizing, placing, answers and the screen.
#include <cstring>
#include <functional>
#include <string>

#include "gui/guivga_button.h"
#include "gui/guivga_message.h"
#include "gui/guivga_question.h"
#include "gui/guivga_text.h"
#include "gui/guivga_window.h"
#include "parked_pointer_fixture.h"
#include "platform/font8x8.h"

namespace {

// Opens the message, prompt, input and question boxes and checks their places, their answers and
// that the screen under them comes back. A box's open returns only after the box is answered, so
// each test first queues its steps with script and then opens the box; the steps run while it is
// up. Steps that need to look at the open box copy its numbers into the test's local variables,
// which are compared after it has closed. For boxes opened out of a control's handler, file-level
// functions carry the test's own steps into that handler.
struct Place {
    short x = -1, y = -1, width = -1, height = -1;
};

// Copies the numbers, so a test can compare them later, whatever happens to the window when its
// box closes or opens again.
Place place_of(const WINDOW_TYPE& window) {
    return {window.x, window.y, window.width, window.height};
}

int opened = 0;
// Run by the handler just before its box opens, so a test can queue the box's keys at that moment
// and not during the click that leads there. Calling an empty std::function throws, hence the
// check before the call.
std::function<void()> before_open;
void open_error(BASE_GUI*) {
    ++opened;
    if (before_open) {
        before_open();
    }
    errorbox.open(-1, -1, "Warning", "The limit of %d spells has been reached!", 200);
}

} // namespace

class BoxTest : public ParkedPointerTest {
protected:
    // Both start calls come before any box is used, and the pattern is saved with no window on it.
    // Most tests expect exactly this screen once their box has closed.
    void SetUp() override {
        ParkedPointerTest::SetUp();
        start_guivga_boxes();
        start_guivga_questionbox();
        pattern_screen();
        before = screen();
    }
    // A step that looks at the open box, then answers it with a key.
    std::function<void()> look_then_key(std::function<void()> look, const char* key) {
        // Looks first and posts the key afterwards, since the key closes the box. The function and
        // the key are copied into the step, because the step runs after this helper has returned.
        return [look, key] {
            look();
            machine().post_key(key);
        };
    }
    std::vector<std::uint8_t> before;
};

// The message has 41 letters, 41 * 8 = 328, and 64 more make the width of 392. A position of -1
// centres the box: (639 - 392) / 2 = 123 and (479 - 104) / 2 = 187. "Ok" is centred in it at 123 +
// (392 - 48) / 2 = 295.
TEST_F(BoxTest, ErrorBoxOfTheSpellLimit) {
    Place window, ok, label;
    std::string text;
    int title_bar = -1;
    bool ok_caption = false;
    script({look_then_key(
        [&] {
            window = place_of(*errorbox.window);
            ok = {errorbox.ok_button->x, errorbox.ok_button->y, errorbox.ok_button->width,
                  errorbox.ok_button->height};
            label = {errorbox.label->x, errorbox.label->y, errorbox.label->width,
                     errorbox.label->height};
            text = errorbox.label->text;
            title_bar = pixel(130, 194);
            // The caption is 16 by 8 in a button of 48 by 18, so it starts 16 pixels in and 5
            // down.
            ok_caption = glyph_at(295 + 16, 255 + 5, 'O', 4) && glyph_at(295 + 24, 255 + 5, 'k', 4);
        },
        "enter")});
    errorbox.open(-1, -1, "Warning", "The limit of %d spells has been reached!", 200);
    EXPECT_EQ(text, "The limit of 200 spells has been reached!");
    EXPECT_EQ(window.x, 123);
    EXPECT_EQ(window.y, 187);
    EXPECT_EQ(window.width, 392);
    EXPECT_EQ(window.height, 104);
    EXPECT_EQ(ok.x, 295);
    EXPECT_EQ(ok.y, 255);
    EXPECT_EQ(ok.width, 48);
    EXPECT_EQ(ok.height, 18);
    EXPECT_EQ(label.x, 147);
    EXPECT_EQ(label.y, 225);
    EXPECT_EQ(title_bar, 4) << "the error scheme's title bar";
    EXPECT_TRUE(ok_caption) << "the focused \"Ok\" in the error scheme's focus colour";
    EXPECT_TRUE(screen_is(before, "errorbox-closed"));
}

TEST_F(BoxTest, MessageBoxClosesByOkEscapeOrEnter) {
    struct Case {
        const char* name;
        std::function<void()> answer;
    };
    // The click goes to the middle of "Ok": 295 + 24 = 319 and 255 + 9 = 264. The message is the
    // same as in the test above, so the button is in the same place.
    const Case cases[] = {
        {"enter", press("enter")},
        {"esc", press("esc")},
        {"click", click(319, 264)},
    };
    for (const Case& c : cases) {
        script({c.answer});
        EXPECT_NO_THROW(
            msgbox.open(-1, -1, "Warning", "The limit of %d spells has been reached!", 200))
            << c.name;
        EXPECT_TRUE(screen_is(before, std::string("msgbox-") + c.name)) << c.name;
        // Input left over would mean that the box closed before it had taken the whole answer.
        EXPECT_TRUE(machine().input_used_up()) << c.name;
    }
}

TEST_F(BoxTest, ClosingKeyDoesNotReachTheCallersControl) {
    BUTTON_VGA add(64, 20, "Add", open_error, def_colors);
    WINDOW_VGA main_window(20, 20, 200, 100, "Main", def_colors);
    // The button lands at (40, 60) on the screen and is 64 by 20, so the click at (60, 70) hits it
    // and gives it the focus. An Enter passed on to it would click it again and open a second box.
    main_window.open(20, 40, &add);
    main_window.draw();
    const auto under = screen();
    opened = 0;
    // Enter closes the box; the key typed after it stays for the caller.
    before_open = [this] {
        script({[] {
            machine().post_key("enter");
            machine().post_text("x");
        }});
    };
    EXPECT_NO_THROW(click_pass(main_window, 60, 70));
    EXPECT_EQ(opened, 1) << "the focused button must not see the closing Enter";
    const auto now = screen();
    // Compares only the area of the box, 392 by 104 at (123, 187). The click itself may change how
    // the button looks, and the main window lies above this area.
    int changed = 0;
    for (int py = 187; py < 187 + 104; ++py) {
        for (int px = 123; px < 123 + 392; ++px) {
            changed += now[py * 640 + px] != under[py * 640 + px] ? 1 : 0;
        }
    }
    EXPECT_EQ(changed, 0) << "the screen under the box is back";
    // Reads the next key by hand: the "x" typed behind the Enter must still be waiting for the
    // caller.
    keyboard.check();
    EXPECT_EQ(keyboard.key_char, 'x');
    main_window.change_focus(-1);
    // The function holds this test's pointer, so it must not stay behind in a file-level variable.
    before_open = nullptr;
}

TEST_F(BoxTest, OtherKeysAndClicksBesideOkKeepItOpen) {
    int looks = 0;
    // "Still here" makes a box 144 wide at x 247, so the click at x 200 falls to the left of it.
    // The look comes after the three inputs that must not close the box, and Escape then ends it.
    script({press("a"), click(200, 240), press("down"),
            look_then_key([&] { looks = errorbox.window->visible; }, "esc")});
    errorbox.open(-1, -1, "Note", "Still here");
    EXPECT_EQ(looks, 1);
    EXPECT_TRUE(screen_is(before, "msgbox-kept-open"));
}

TEST_F(BoxTest, SizesToTheMessage) {
    struct Case {
        short ox, oy;
        const char* title;
        const char* format;
        int value;
        const char* text;
        short x, y, width, height;
    };
    // The width is the widest line or the title, at 8 pixels a letter, plus 64, but at least 112.
    // "far right1" gives 80 + 64 = 144, and the title of 29 letters gives 232 + 64 = 296. A second
    // line adds 10 to the height. At x 700 the box would not fit on the screen and goes to 0.
    const Case cases[] = {
        {-1, -1, "T", "%d%%", 50, "50%", 263, 187, 112, 104},            // Ok's 48 is the minimum
        {-1, -1, "T", "one\ntwo%d", 3, "one\ntwo3", 263, 182, 112, 114}, // a second line
        {700, 10, "T", "far right%d", 1, "far right1", 0, 10, 144, 104},
        {10, -1, "A much longer title than text", "x%d", 1, "x1", 10, 187, 296, 104},
    };
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
    for (const Case& c : cases) {
        Place window;
        std::string text;
        script({look_then_key(
            [&] {
                window = place_of(*msgbox.window);
                text = msgbox.label->text;
            },
            "esc")});
        // The format comes from the table and is not a literal, which is why the warning is
        // switched off around this loop.
        msgbox.open(c.ox, c.oy, c.title, c.format, c.value);
        EXPECT_EQ(text, c.text) << c.format;
        EXPECT_EQ(window.x, c.x) << c.format;
        EXPECT_EQ(window.y, c.y) << c.format;
        EXPECT_EQ(window.width, c.width) << c.format;
        EXPECT_EQ(window.height, c.height) << c.format;
        EXPECT_TRUE(screen_is(before, "msgbox-size"));
    }
#pragma GCC diagnostic pop
}

// The screen differs between the two openings. A box that kept the background saved the first time
// would put the pattern back over the plain colour.
TEST_F(BoxTest, ReopeningRestoresTheScreenOfEachOpening) {
    script({press("enter")});
    msgbox.open(40, 40, "First", "Hello");
    EXPECT_TRUE(screen_is(before, "reopen-first"));
    fill_screen(5);
    const auto second = screen();
    script({press("enter")});
    msgbox.open(40, 40, "First", "Hello");
    EXPECT_TRUE(screen_is(second, "reopen-second"));
}

TEST_F(BoxTest, DraggedBoxStillRestoresTheScreen) {
    // Window at (123, 187); its title bar from y 193.
    script({[] {
                // The press lands on the title bar, and the pointer then travels 100 right and 104
                // down in two moves. Both the place the box left and the place it ends in have to
                // be restored.
                machine().post_mouse_move(200, 196);
                machine().post_mouse_button(0, true);
                machine().post_mouse_move(260, 240);
                machine().post_mouse_move(300, 300);
                machine().post_mouse_button(0, false);
            },
            press("esc")});
    msgbox.open(-1, -1, "Drag me", "The limit of %d spells has been reached!", 200);
    EXPECT_TRUE(screen_is(before, "msgbox-dragged"));
}

TEST_F(BoxTest, PromptAnswersByKeyOrButton) {
    struct Case {
        const char* name;
        std::function<void()> answer;
        short result;
    };
    // "Yes" at (x + (w - 144) / 2, ...): for "Save?" the box is 224 wide at (207, 187).
    const Case cases[] = {
        {"Y", [] { machine().post_text("Y"); }, 1}, {"y", [] { machine().post_text("y"); }, 1},
        {"N", [] { machine().post_text("N"); }, 0}, {"n", [] { machine().post_text("n"); }, 0},
        {"enter on yes", press("enter"), 1},        {"click no", click(247 + 96 + 24, 255 + 9), 0},
        {"click yes", click(247 + 24, 255 + 9), 1},
    };
    for (const Case& c : cases) {
        // Escape and "q" come first and must not answer the prompt; if one did, the result would
        // not follow the case's own answer.
        script({press("esc"), press("q"), c.answer});
        EXPECT_EQ(promptbox.open(-1, -1, 0, "Question", "Save?"), c.result) << c.name;
        EXPECT_TRUE(screen_is(before, std::string("prompt-") + c.name)) << c.name;
        EXPECT_EQ(keyboard.key_char, 0) << "the answering key stays with the box: " << c.name;
    }
    script({[] { machine().post_text("Y"); }});
    promptbox.open(-1, -1, 0, "Question", "Save?");
    // The window and buttons can still be read after the box has closed and keep the places of the
    // last opening.
    EXPECT_EQ(promptbox.window->x, 207);
    EXPECT_EQ(promptbox.window->width, 224);
    EXPECT_EQ(promptbox.yes_button->x, 247);
    EXPECT_EQ(promptbox.no_button->x, 343);
}

TEST_F(BoxTest, InputAcceptsOrCancels) {
    // Room for the 20 letters the box accepts and the terminating zero.
    char buffer[21] = "old";
    Place field;
    script({look_then_key(
                [&] {
                    field = {inputbox.field->x, inputbox.field->y, inputbox.field->width,
                             inputbox.field->height};
                },
                "end"),
            press("backspace"), [] { machine().post_text("new%d"); }, press("enter")});
    EXPECT_EQ(inputbox.open(-1, -1, 20, buffer, "Name", "Enter a name:"), 1);
    // "old" loses its last letter to Backspace and gains the typed text. The "%d" comes back
    // unchanged, so typed text is not treated as a format.
    EXPECT_STREQ(buffer, "olnew%d");
    // 20 letters of 8 pixels plus 16.
    EXPECT_EQ(field.width, 176);
    EXPECT_EQ(field.height, 12);
    EXPECT_EQ(inputbox.window->width, 272);
    EXPECT_EQ(field.x, inputbox.window->x + (272 - 176) / 2);
    EXPECT_EQ(field.y, inputbox.label->y + 18);
    EXPECT_TRUE(screen_is(before, "input-accepted"));
    EXPECT_EQ(cursor->shown, 0) << "the field's cursor is gone with the box";

    // "Cancel" lies 128 pixels right of "Ok".
    const short cancel_x = static_cast<short>(inputbox.ok_button->x + 128 + 32);
    // Taken from the box that has just closed; the next opening uses the same arguments and so
    // comes up in the same place.
    const short cancel_y = static_cast<short>(inputbox.ok_button->y + 9);
    script({[] { machine().post_text("zzz"); }, press("esc"), click(cancel_x, cancel_y)});
    EXPECT_EQ(inputbox.open(-1, -1, 20, buffer, "Name", "Enter a name:"), 0);
    // The buffer still holds the text accepted before: cancelling drops the typed "zzz".
    EXPECT_STREQ(buffer, "olnew%d");
    EXPECT_TRUE(screen_is(before, "input-cancelled"));
}

namespace {
void open_prompt(BASE_GUI*) {
    ++opened;
    if (before_open) {
        before_open();
    }
    promptbox.open(-1, -1, 0, "Question", "Save?");
}
} // namespace

TEST_F(BoxTest, ClosingEnterOfThePromptDoesNotClickItsButtonAgain) {
    // Starts without a handler, so that the first click shows how the form looks when no box
    // opens. The handler is attached afterwards, and the second click must leave the same screen.
    BUTTON_VGA save(64, 20, "Save", nullptr, def_colors);
    WINDOW_VGA main_window(20, 20, 200, 100, "Main", def_colors);
    main_window.open(20, 40, &save);
    main_window.draw();
    // The form as a click that opens nothing leaves it: the button focused.
    click_pass(main_window, 60, 70);
    const auto clicked = screen();
    // Takes the pointer off the button and then drops the focus, so the second click starts from
    // an untouched form.
    move_pass(main_window, 600, 460);
    main_window.change_focus(-1);
    save.user_click = open_prompt;
    opened = 0;
    before_open = [this] { script({press("enter")}); };
    EXPECT_NO_THROW(click_pass(main_window, 60, 70));
    EXPECT_EQ(opened, 1) << "the focused button must not see the closing Enter";
    EXPECT_EQ(keyboard.key_code, 0);
    EXPECT_TRUE(screen_is(clicked, "prompt-enter-closed"));
    main_window.change_focus(-1);
    before_open = nullptr;
}

namespace {
// The box the field's handler opens, changed for each case. While it is empty the handler does
// nothing.
std::function<void()> open_box;
void run_box(BASE_GUI*) {
    if (open_box) {
        open_box();
    }
}
} // namespace

// Enter in a field opens a box over it; once the box has closed, the field
// still has the focus and its cursor blinks where it did.
TEST_F(BoxTest, TheCallersFieldHasItsCursorBackAfterABox) {
    TEXT_FIELD_VGA name(10, nullptr, def_colors);
    WINDOW_VGA main_window(200, 200, 240, 80, "Main", def_colors);
    main_window.open(80, 30, &name); // at (280, 230), under every box
    name.change_text("%s", "Ash");
    name.user_event = run_box;
    main_window.draw();
    click_pass(main_window, 320, 235);
    ASSERT_EQ(main_window.focus_id, name.id);
    // Taken before any box opens; after each box the field has to blink just like this.
    const auto focused = blink_screens();
    // A window drawn over the form and closed by putting the screen back, as
    // the Debug window is, with the cursor lit or dark when it opens.
    auto plain_window = [this](boolean lit) {
        // The phase is captured by value, because the returned function runs long after this call
        // has ended.
        return [this, lit] {
            cursor_phase(lit);
            WINDOW_VGA debug(150, 150, 300, 150, "Debug", def_colors);
            debug.draw();
            script({press("enter")});
            // Makes a pass before looking at the keyboard, because it was an Enter that led here
            // and the loop must wait for the one queued above.
            do {
                pass(debug);
            } while (keyboard.get_enter_state() == 0);
            debug.put_back();
        };
    };
    struct Case {
        const char* name;
        std::function<void()> open;
    };
    const Case cases[] = {
        {"message",
         [this] {
             script({press("enter")});
             msgbox.open(-1, -1, "Note", "Hello");
         }},
        {"prompt",
         [this] {
             script({[] { machine().post_text("y"); }});
             promptbox.open(-1, -1, 0, "Question", "Save?");
         }},
        {"question",
         [this] {
             script({press("tab"), press("enter")});
             questionbox.open(-1, -1, "Exit", "Save", "Don't Save", "Cancel", "Save?");
         }},
        {"input",
         [this] {
             char buffer[11] = "abc";
             script({press("enter")});
             inputbox.open(-1, -1, 10, buffer, "Name", "Enter a name:");
         }},
        {"plain window, cursor lit", plain_window(1)},
        {"plain window, cursor dark", plain_window(0)},
    };
    for (const Case& c : cases) {
        // The Enter in the field calls run_box, so key_pass returns only after the case's box has
        // opened and closed again.
        open_box = c.open;
        EXPECT_NO_THROW(key_pass(main_window, "enter")) << c.name;
        EXPECT_EQ(main_window.focus_id, name.id) << c.name;
        EXPECT_TRUE(blinks_like(focused, std::string("cursor-back-") + c.name)) << c.name;
    }
    // The stored function refers to this test's fixture and is emptied before the test ends.
    open_box = nullptr;
    main_window.change_focus(-1);
}
