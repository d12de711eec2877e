#include "platform/backend.h"

#include "platform/cp437.h"
#include "platform/graphics.h"
#include "platform/mousedrv.h"
#include "platform/timertick.h"

#include <algorithm>
#include <optional>
#include <utility>

namespace platform {

namespace {

Backend* host = nullptr;
PollStats stats;
bool in_poll = false;

// Presenting.
std::uint64_t shown_generation = ~std::uint64_t{0};
bool overlay_changed = true;
std::uint64_t last_present_us = 0;
// Nothing is shown before the program first waits (or flushes): the first frame is what it drew.
bool presented_once = false;
// The next frame follows input or a tick after an idle wait: shown at once, not paced.
bool unpaced = true;
// Ticks the poll chose to sleep through; they are owed, never dropped as a stall's.
std::uint64_t slept_to_tick = 0;

// Idle passes: the query at which the caller's loop starts over, whether anything
// happened since it was last seen, and how many polls went by without it.
Query anchor = Query::other;
bool anchored = false;
bool activity = true;
std::uint64_t seen_generation = 0;
int polls_off_anchor = 0;
constexpr int re_anchor_after = 24;
// A pass asks for press and release data once per button, so neither marks
// where it starts over, unless a loop asks for nothing else this long.
constexpr int per_button_anchor_after = 4 * re_anchor_after;

bool per_button(Query query) {
    return query == Query::mouse_press || query == Query::mouse_release;
}

// Host input taken in the middle of a mouse poll could report a release before
// its press, or a release while the status still shows the button held: the
// release data asked right after the press data, and the button data asked
// after a status that showed a button held, answer for that earlier moment.
Query previous = Query::other;
bool held_at_status = false;

bool same_moment(Query query) {
    return per_button(query) &&
           (held_at_status || (previous == Query::mouse_press && query == Query::mouse_release));
}

// Longest idle wait: the next due timer task or host input ends it sooner.
constexpr std::uint64_t max_idle_wait_us = 1'000'000;

bool closing = false;
bool close_unnoticed = false;
bool focus_gained = false; // since the program last took the note
std::function<void()> close_handler;

bool screen_changed() {
    return framebuffer_generation() != shown_generation || overlay_changed;
}

void do_present() {
    shown_generation = framebuffer_generation();
    overlay_changed = false;
    last_present_us = host->now_us();
    presented_once = true;
    unpaced = false;
    ++stats.presents;
    host->present();
}

// Presents a changed screen: the first frame after an idle wait at once, the
// frames of a busy loop after them once a frame's time has passed since the last.
void present_if_due(std::uint64_t now) {
    if (!presented_once || !host->screen_open() || !screen_changed())
        return;
    if (unpaced || now >= last_present_us + host->frame_interval_us())
        do_present();
}

// When the idle poll must wake: the next tick that does work (the next timer
// task), or the longest wait.
std::uint64_t wake_time(std::uint64_t now) {
    const std::uint64_t ticks = ticks_until_due_work();
    const std::uint64_t longest = now + max_idle_wait_us;
    return ticks == 0 ? longest : std::min(tick_time_us(ticks_delivered() + ticks), longest);
}

void notice_close() {
    if (!close_unnoticed)
        return;
    close_unnoticed = false;
    if (close_handler) {
        auto handler = close_handler;
        handler();
    }
}

} // namespace

void set_backend(Backend* backend) {
    if (backend != host && graphics_open())
        closegraph();
    host = backend;
    previous = Query::other;
    held_at_status = false;
    anchored = false;
    polls_off_anchor = 0;
    activity = true;
    presented_once = false;
    unpaced = true;
    overlay_changed = true;
    slept_to_tick = 0;
    if (host != nullptr)
        tick_clock_reset(host->now_us());
}

Backend* backend() {
    return host;
}

std::uint32_t run_due_ticks() {
    if (host == nullptr)
        return 0;
    const std::uint64_t due = ticks_at(host->now_us());
    std::uint64_t done = ticks_delivered();
    if (due <= done)
        return 0;
    // A clock far ahead of the ticks (the process stopped) drops all but limit of
    // the ticks beyond those the poll slept through on purpose.
    const std::uint32_t limit = host->max_catch_up_ticks();
    const std::uint64_t owed = std::min(due, std::max(done, slept_to_tick));
    if (limit != 0 && due - owed > limit) {
        done += due - owed - limit;
        set_ticks_delivered(done);
    }
    std::uint32_t ran = 0;
    while (ticks_delivered() < due) {
        deliver_tick();
        ++ran;
    }
    activity = true;
    return ran;
}

void poll(Query query) {
    ++stats.polls;
    if (host == nullptr || in_poll)
        return;
    struct Guard {
        Guard() { in_poll = true; }
        ~Guard() { in_poll = false; }
        Guard(const Guard&) = delete;
        Guard& operator=(const Guard&) = delete;
    };
    std::optional<Guard> guard(std::in_place);
    const bool take_input = !same_moment(query);
    bool moved = take_input && host->pump();
    if (run_due_ticks() != 0)
        moved = true;
    if (framebuffer_generation() != seen_generation) {
        seen_generation = framebuffer_generation();
        moved = true;
    }
    if (moved)
        activity = true;
    std::uint64_t now = host->now_us();
    present_if_due(now);

    if (!anchored) {
        if (!per_button(query) || ++polls_off_anchor > per_button_anchor_after) {
            anchor = query;
            anchored = true;
            polls_off_anchor = 0;
        }
    } else if (query == anchor) {
        ++stats.passes;
        polls_off_anchor = 0;
        if (!activity) {
            // The loop has done all it had: what it drew is shown before it waits.
            if (host->screen_open() && screen_changed())
                do_present();
            const std::uint64_t deadline = wake_time(now);
            if (deadline > now) {
                ++stats.waits;
                slept_to_tick = std::max(slept_to_tick, ticks_at(deadline));
                host->idle_wait(deadline);
                unpaced = true;
                if (take_input && host->pump())
                    activity = true;
                if (run_due_ticks() != 0)
                    activity = true;
                present_if_due(host->now_us());
                // What the ticks drew is shown; the rest of this pass is the
                // program's look at what they did, so the next pass may wait.
                seen_generation = framebuffer_generation();
            }
        }
        activity = false;
    } else if (++polls_off_anchor > re_anchor_after &&
               (!per_button(query) || polls_off_anchor > per_button_anchor_after)) {
        anchor = query;
        polls_off_anchor = 0;
    }
    if (query == Query::mouse_status)
        held_at_status = mouse_driver_state().button_bits != 0;
    else if (!per_button(query))
        held_at_status = false;
    previous = query;
    guard.reset();
    notice_close();
}

void flush_screen() {
    if (host != nullptr && host->screen_open() && screen_changed())
        do_present();
}

void mark_overlay_changed() {
    overlay_changed = true;
}

void note_activity() {
    activity = true;
}

void delay(unsigned ms) {
    if (host == nullptr)
        return;
    flush_screen();
    const std::uint64_t end = host->now_us() + std::uint64_t{ms} * 1000;
    for (;;) {
        host->pump();
        run_due_ticks();
        const std::uint64_t now = host->now_us();
        present_if_due(now);
        if (now >= end)
            break;
        std::uint64_t wake = std::min(end, tick_time_us(ticks_delivered() + 1));
        if (presented_once && host->screen_open() && screen_changed())
            wake = std::min(wake, last_present_us + host->frame_interval_us());
        host->sleep_until(std::max(wake, now + 1));
    }
    activity = true;
}

void set_window_title(const char* title) {
    if (host != nullptr)
        host->set_title(cp437_to_utf8(title != nullptr ? title : ""));
}

void set_window_title_utf8(std::string_view title) {
    if (host != nullptr)
        host->set_title(title);
}

void set_close_handler(std::function<void()> handler) {
    close_handler = std::move(handler);
}

void request_close() {
    if (!closing)
        close_unnoticed = true;
    closing = true;
}

bool close_requested() {
    return closing;
}

void clear_close_request() {
    closing = false;
    close_unnoticed = false;
}

void note_focus_gained() {
    focus_gained = true;
}

bool take_focus_gained() {
    return std::exchange(focus_gained, false);
}

const PollStats& poll_stats() {
    return stats;
}

void reset_poll_stats() {
    stats = {};
}

} // namespace platform
