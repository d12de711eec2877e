/*
 * Checks the blinking bar cursor by comparing whole screens with a saved background, with or
 * without the bar painted into it. The tests place the cursor with goto_xy, switch it with show,
 * hide, freeze and unfreeze, and let host ticks run the task that flips its blink phase.
 * Throughout, the pixels under the bar must come back unchanged whenever it goes dark, moves or
 * disappears.
 */
#include "display/vga_disp.h"

#include "vga_fixture.h"

namespace {

using morvane_test::Area;
using morvane_test::read_screen;
using morvane_test::screen_matches;

class CursorTest : public morvane_test::VgaTest {
protected:
    void SetUp() override {
        VgaTest::SetUp();
        ASSERT_NE(cursor, nullptr);
        // A background in which every pixel differs from its neighbours.
        for (short y = 0; y < 200; ++y)
            for (short x = 0; x < 200; ++x)
                platform::putpixel(x, y, (x * 3 + y * 5) % 15 + 1);
        // The copy is taken while the cursor is still hidden. The pattern uses colours 1 to 15 and
        // leaves out 0, so the black bar differs from each pixel it covers there; at (50, 60) the
        // colour is 450 % 15 + 1 = 1.
        background = read_screen();
    }

    // The background with the 2 x 10 black bar at (x, y).
    Area with_bar(int x, int y) const {
        Area expected = background;
        // Both corners belong to the painted area, so x + 1 and y + 9 give 2 by 10 pixels.
        morvane_test::paint(expected, x, y, x + 1, y + 9, 0);
        return expected;
    }

    // Runs ticks until the blink phase has flipped once.
    void next_phase() { host.advance_ticks(5); }

    Area background;
};

TEST_F(CursorTest, StartsHiddenWithItsBarSize) {
    EXPECT_EQ(cursor->shown, 0);
    EXPECT_EQ(cursor->frozen, 0);
    EXPECT_EQ(cursor->blink_on, 1);
    EXPECT_EQ(cursor->width, 2);
    EXPECT_EQ(cursor->height, 10);
    EXPECT_EQ(cursor->color, 0);
    EXPECT_EQ(cursor->display_type, 1);
    EXPECT_EQ(create_vga_cursor(), 1);
    EXPECT_EQ(num_tasks, 1) << "a second create keeps the one cursor";
}

TEST_F(CursorTest, ShowDrawsTheBarAndHideErasesItWithoutATrace) {
    cursor->goto_xy(50, 60);
    EXPECT_TRUE(screen_matches(background, "moved-hidden"));
    cursor->show();
    EXPECT_TRUE(screen_matches(with_bar(50, 60), "shown"));
    cursor->hide();
    EXPECT_TRUE(screen_matches(background, "hidden"));
}

TEST_F(CursorTest, BlinksEveryFiveTicks) {
    cursor->goto_xy(50, 60);
    cursor->show();
    host.advance_ticks(4);
    EXPECT_TRUE(screen_matches(with_bar(50, 60), "tick4"));
    host.advance_ticks(1);
    EXPECT_EQ(cursor->blink_on, 0);
    EXPECT_TRUE(screen_matches(background, "dark"));
    next_phase();
    EXPECT_EQ(cursor->blink_on, 1);
    EXPECT_TRUE(screen_matches(with_bar(50, 60), "lit-again"));
    // The bar is already erased in the dark phase, and hiding the cursor then must not change the
    // screen.
    next_phase();
    cursor->hide();
    EXPECT_TRUE(screen_matches(background, "hidden-in-dark"));
}

TEST_F(CursorTest, HiddenCursorFlipsItsPhaseButDrawsNothing) {
    cursor->goto_xy(50, 60);
    next_phase();
    EXPECT_EQ(cursor->blink_on, 0);
    next_phase();
    EXPECT_EQ(cursor->blink_on, 1);
    EXPECT_TRUE(screen_matches(background));
}

TEST_F(CursorTest, FrozenCursorLeavesTheAreaToItsOwner) {
    cursor->goto_xy(50, 60);
    cursor->show();
    EXPECT_EQ(cursor->freeze(), 1);
    EXPECT_TRUE(screen_matches(background, "frozen"));

    // The owner draws under the bar while it is frozen; blinking stays off.
    display.draw_bar(45, 55, 60, 75, 14, 0);
    Area owner = read_screen();
    // Ten ticks are two phase flips. A blink that still drew would end with the bar lit on the
    // owner's picture.
    host.advance_ticks(10);
    EXPECT_TRUE(screen_matches(owner, "frozen-ticks"));

    // Unfreezing must save the area anew before it draws the bar. With the copy from before the
    // freeze, hide() would put old pattern pixels into the owner's bar.
    cursor->unfreeze();
    EXPECT_EQ(cursor->frozen, 0);
    Area lit = owner;
    morvane_test::paint(lit, 50, 60, 51, 69, 0);
    EXPECT_TRUE(screen_matches(lit, "unfrozen"));
    cursor->hide();
    EXPECT_TRUE(screen_matches(owner, "hidden")) << "the background saved at unfreeze comes back";
}

TEST_F(CursorTest, ShowAndHideOnAFrozenCursorDoNothing) {
    cursor->goto_xy(50, 60);
    cursor->freeze();
    cursor->show();
    // Calls on a frozen cursor are dropped, not kept for later: unfreeze() brings back the state
    // from before the freeze.
    EXPECT_EQ(cursor->shown, 0);
    cursor->unfreeze();
    EXPECT_TRUE(screen_matches(background, "stays-hidden"));

    cursor->show();
    cursor->freeze();
    cursor->hide();
    EXPECT_EQ(cursor->shown, 1);
    cursor->unfreeze();
    EXPECT_TRUE(screen_matches(with_bar(50, 60), "comes-back"));
}

TEST_F(CursorTest, FreezeDoesNotNest) {
    cursor->goto_xy(50, 60);
    cursor->show();
    EXPECT_EQ(cursor->freeze(), 1);
    // The 0 tells a second caller that the freeze is not its own. It must not unfreeze then, since
    // a single unfreeze() ends the freeze for both.
    EXPECT_EQ(cursor->freeze(), 0);
    cursor->unfreeze();
    EXPECT_EQ(cursor->frozen, 0);
    EXPECT_TRUE(screen_matches(with_bar(50, 60)));
}

TEST_F(CursorTest, GotoOffTheScreenIsIgnored) {
    cursor->goto_xy(50, 60);
    cursor->show();
    // Each pair has one value just outside 0 to 639 or 0 to 479. The move is refused as a whole,
    // so the valid value of the pair is not taken either.
    const short moves[][2] = {{640, 10}, {-1, 10}, {10, 480}, {10, -1}};
    for (const auto& m : moves) {
        cursor->goto_xy(m[0], m[1]);
        EXPECT_EQ(cursor->x, 50);
        EXPECT_EQ(cursor->y, 60);
    }
    EXPECT_TRUE(screen_matches(with_bar(50, 60)));
}

TEST_F(CursorTest, MovingALitCursorRestoresTheOldPlace) {
    cursor->goto_xy(50, 60);
    cursor->show();
    // The two places share column 51 in rows 65 to 69. The old bar must be erased before the new
    // area is saved, or its black pixels would be kept as background and show up at the next
    // erase.
    cursor->goto_xy(51, 65);
    EXPECT_TRUE(screen_matches(with_bar(51, 65), "overlapping-move"));
    cursor->goto_xy(120, 30);
    EXPECT_TRUE(screen_matches(with_bar(120, 30), "far-move"));
    cursor->hide();
    EXPECT_TRUE(screen_matches(background, "hidden"));
}

TEST_F(CursorTest, MovingInTheDarkPhaseOnlySavesTheNewPlace) {
    cursor->goto_xy(50, 60);
    cursor->show();
    next_phase();
    cursor->goto_xy(120, 30);
    EXPECT_TRUE(screen_matches(background, "dark-move"));
    next_phase();
    EXPECT_TRUE(screen_matches(with_bar(120, 30), "lit-at-new-place"));
}

TEST_F(CursorTest, DestroyErasesTheBarAndRemovesTheTask) {
    cursor->goto_xy(50, 60);
    cursor->show();
    ASSERT_EQ(num_tasks, 1);
    cursor->destroy();
    EXPECT_TRUE(screen_matches(background));
    EXPECT_EQ(num_tasks, 0);
    EXPECT_EQ(cursor->task_id, -1);
    EXPECT_EQ(cursor->back_image, nullptr);
    // A task left in the list would still run on these ticks, after back_image is gone.
    host.advance_ticks(10);
    EXPECT_TRUE(screen_matches(background, "after-ticks"));
}

TEST_F(CursorTest, BlinkingHidesTheMousePointerOnlyWhileDrawing) {
    mouse->show();
    cursor->goto_xy(50, 60);
    cursor->show();
    next_phase();
    EXPECT_TRUE(platform::mouse_visible());
    // Each hide around a drawing step needs its own show; otherwise the driver's counter would
    // drift away from 0 with every blink.
    EXPECT_EQ(platform::mouse_driver_state().show_counter, 0);
}

TEST(BaseCursor, DoesNothing) {
    BASE_CURSOR_TYPE base;
    EXPECT_EQ(base.width, 1);
    EXPECT_EQ(base.height, 1);
    EXPECT_EQ(base.task_id, -1);
    EXPECT_EQ(base.blink_on, 1);
    base.show();
    base.goto_xy(10, 10);
    EXPECT_EQ(base.shown, 0);
    EXPECT_EQ(base.x, 0);
    EXPECT_EQ(base.freeze(), 0);
    EXPECT_EQ(base.frozen, 0);
}

} // namespace
