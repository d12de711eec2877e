/*
 * Keeps a mouse driver's state in one record that the feed functions write and the program's
 * queries read. The queries for status, buttons and wheel call poll first, then answer from the
 * record and use up what they report: the motion mark, a button's count or the wheel's notches.
 * What is still unused shows in mouse_input_unread. Changes that can alter the drawn pointer are
 * announced through mark_overlay_changed.
 */
#include "platform/mousedrv.h"

#include "platform/backend.h"

#include <algorithm>

namespace platform {

namespace {

MouseDriverState st;

inline bool valid_button(int button) {
    return button >= 0 && button < 3;
}

// std::clamp needs its low bound not above its high one, which the inner std::max ensures.
void clamp_position() {
    st.x = std::clamp(st.x, st.min_x, std::max(st.min_x, st.max_x));
    st.y = std::clamp(st.y, st.min_y, std::max(st.min_y, st.max_y));
}

} // namespace

// The position is kept and only pulled into the full range, and buttons held down stay held. The
// pointer is hidden until the next mouse_show.
MouseReset mouse_reset() {
    poll(Query::other);
    if (!st.present)
        return {};
    for (int b = 0; b < 3; ++b) {
        st.press_count[b] = st.release_count[b] = 0;
        st.press_x[b] = st.press_y[b] = st.release_x[b] = st.release_y[b] = 0;
    }
    st.min_x = 0;
    st.max_x = 639;
    st.min_y = 0;
    st.max_y = 479;
    st.h_ratio = 8;
    st.v_ratio = 16;
    st.show_counter = -1;
    st.wheel = 0;
    clamp_position();
    mark_overlay_changed();
    return {true, st.buttons_reported};
}

// The counter stops at 0, so extra shows are not saved up, while hides nest: two hides from 0 give
// -2, and two shows are needed to see the pointer again.
void mouse_show() {
    if (st.show_counter < 0 && ++st.show_counter == 0)
        mark_overlay_changed();
}

void mouse_hide() {
    if (st.show_counter-- == 0)
        mark_overlay_changed();
}

bool mouse_visible() {
    return st.present && st.show_counter == 0;
}

MouseStatus mouse_status() {
    poll(Query::mouse_status);
    st.motion_unread = false;
    return {st.x, st.y, st.button_bits};
}

// Leaves motion_unread alone, since a move made by the program is not input.
void mouse_set_position(int x, int y) {
    st.x = x;
    st.y = y;
    clamp_position();
    mark_overlay_changed();
}

namespace {

// The presses or releases of one button counted since the last ask, and the
// place of the last one; the count starts again from 0.
MouseButtonData take_button_data(Query query, int button, int (&count)[3], const int (&x)[3],
                                 const int (&y)[3]) {
    poll(query);
    if (!valid_button(button))
        return {st.button_bits, 0, 0, 0};
    const auto b = static_cast<std::size_t>(button);
    // Copied before the reset below, because count refers to the driver's own array.
    MouseButtonData data{st.button_bits, count[b], x[b], y[b]};
    if (data.count != 0)
        note_activity();
    count[b] = 0;
    return data;
}

} // namespace

MouseButtonData mouse_press_data(int button) {
    return take_button_data(Query::mouse_press, button, st.press_count, st.press_x, st.press_y);
}

MouseButtonData mouse_release_data(int button) {
    return take_button_data(Query::mouse_release, button, st.release_count, st.release_x,
                            st.release_y);
}

// The limits may come in either order and are cut to the screen: 700 and 100 give 100 to 639.
void mouse_set_hrange(int min_x, int max_x) {
    st.min_x = std::clamp(std::min(min_x, max_x), 0, 639);
    st.max_x = std::clamp(std::max(min_x, max_x), 0, 639);
    clamp_position();
    mark_overlay_changed();
}

void mouse_set_vrange(int min_y, int max_y) {
    st.min_y = std::clamp(std::min(min_y, max_y), 0, 479);
    st.max_y = std::clamp(std::max(min_y, max_y), 0, 479);
    clamp_position();
    mark_overlay_changed();
}

void mouse_set_ratio(int h_mickeys, int v_mickeys) {
    if (h_mickeys > 0)
        st.h_ratio = h_mickeys;
    if (v_mickeys > 0)
        st.v_ratio = v_mickeys;
}

int mouse_wheel_motion() {
    poll(Query::other);
    const int notches = st.wheel;
    st.wheel = 0;
    if (notches != 0)
        note_activity();
    return notches;
}

const MouseDriverState& mouse_driver_state() {
    return st;
}

void mouse_feed_present(bool present, int buttons) {
    st.present = present;
    st.buttons_reported = std::clamp(buttons, 0, 3);
}

void mouse_feed_motion(int x, int y) {
    const int old_x = st.x;
    const int old_y = st.y;
    st.x = x;
    st.y = y;
    clamp_position();
    // Compared after clamping, so pushing against the edge is no motion: at 639, a feed of 700
    // changes nothing.
    if (st.x != old_x || st.y != old_y) {
        st.motion_unread = true;
        if (st.show_counter == 0)
            mark_overlay_changed();
    }
}

void mouse_feed_button(int button, bool down) {
    // Button 0 is accepted even when no buttons are reported; with two reported, button 2 is
    // ignored.
    if (!valid_button(button) || button >= std::max(st.buttons_reported, 1))
        return;
    const auto b = static_cast<std::size_t>(button);
    const int bit = 1 << button;
    // A repeated press or release without a change is dropped, so it is not counted twice.
    if (down == ((st.button_bits & bit) != 0))
        return;
    if (down) {
        st.button_bits |= bit;
        ++st.press_count[b];
        st.press_x[b] = st.x;
        st.press_y[b] = st.y;
    } else {
        st.button_bits &= ~bit;
        ++st.release_count[b];
        st.release_x[b] = st.x;
        st.release_y[b] = st.y;
    }
}

void mouse_feed_wheel(int notches) {
    // A counter that cannot wrap, however long nobody asks.
    constexpr int limit = 1 << 20;
    // Clamping notches first keeps the sum within 2097152 either way, so the addition cannot
    // overflow.
    st.wheel = std::clamp(st.wheel + std::clamp(notches, -limit, limit), -limit, limit);
}

bool mouse_input_unread() {
    if (st.motion_unread || st.wheel != 0)
        return true;
    for (int b = 0; b < 3; ++b)
        if (st.press_count[b] != 0 || st.release_count[b] != 0)
            return true;
    return false;
}

// Unlike mouse_reset, this also returns presence, held buttons and position to their defaults.
void mouse_driver_clear() {
    st = MouseDriverState{};
    mark_overlay_changed();
}

} // namespace platform
